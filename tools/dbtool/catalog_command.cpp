// tavrolin-dbtool catalog: a sample catalog for a virtual PC profile, with
// the scan outcome expected for each of its devices.
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/md5.h"
#include "tools/dbtool/arguments.h"
#include "tools/dbtool/catalog_device.h"
#include "tools/dbtool/catalog_plan.h"
#include "tools/dbtool/commands.h"
#include "tools/dbtool/host_files.h"
#include "tools/dbtool/package_archive.h"
#include "tools/dbtool/vendor_ids.h"

namespace tav::dbtool {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A device's stored state lives under this key followed by its instance ID; the trailing backslash
// separates the two.
constexpr const char* kStorageKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\DriverSettings\\";

// ReadVendorIds' result is ignored, so a missing or unreadable ids file gives a map of whatever it
// read, possibly none, rather than an error.
std::map<std::string, std::string> VendorMap(const std::string& path) {
  std::vector<VendorCode> codes;
  ReadVendorIds(path, &codes);
  std::map<std::string, std::string> map;
  for (const VendorCode& c : codes)
    map[c.code] = c.vendor;
  return map;
}

// Writes the package zip and reads it back, so the MD5 is taken from the bytes actually on disk.
// It then writes the X.json sidecar with the description and, when set, the installer. The MD5
// becomes InstalledVersion in the registry output.
bool WritePackage(const fs::path& out,
                  const SamplePackage& p,
                  std::string* md5,
                  std::string* error) {
  const fs::path path = out / p.file_name;
  if (!WriteArchive(path.string(), ArchiveFormat::kZip, PackageItems(p), error))
    return false;
  std::string bytes;
  if (!ReadHostFile(path.string(), &bytes)) {
    *error = "cannot read it back";
    return false;
  }
  *md5 = MD5DigestToHex(MD5Bytes(bytes));
  fs::path meta = path;
  meta.replace_extension(".json");
  json fields = {{"description", p.description}};
  if (!p.installer.empty())
    fields["installer"] = p.installer;
  // The comma expression sets error and yields false only when writing the sidecar fails.
  return WriteHostFile(meta.string(), fields.dump(2) + "\n") ||
         (*error = "cannot write " + meta.string(), false);
}

// Every device of the profile appears under devices. Those the plan did not cover get a null
// outcome and package, and empty package or install texts become JSON null.
json Expected(const fs::path& profile_path,
              const CatalogPc& pc,
              const std::vector<CatalogDevice>& devices,
              const CatalogPlan& plan) {
  json expected = {{"profile", profile_path.filename().string()},
                   {"database", {{"arch", pc.is_64bit ? 64 : 32}, {"os", pc.os_code}}},
                   {"devices", json::object()},
                   {"cases", json::array()},
                   {"unassigned", plan.unassigned}};
  // Devices are keyed by instance ID, so a second device with the same ID overwrites the first
  // entry.
  for (const CatalogDevice& d : devices) {
    const auto it = plan.expected.find(d.instance_id);
    if (it == plan.expected.end()) {
      expected["devices"][d.instance_id] = {{"outcome", nullptr}, {"package", nullptr}};
      continue;
    }
    const DeviceExpectation& e = it->second;
    expected["devices"][d.instance_id] = {
        {"outcome", e.outcome},
        {"package", e.package.empty() ? json() : json(e.package)},
        {"case", e.case_name},
        {"install", e.install.empty() ? json() : json(e.install)}};
  }
  for (const PlannedCase& c : plan.cases) {
    json entry = {{"case", c.name},
                  {"why", c.why},
                  {"devices", c.devices},
                  {"packages", c.packages},
                  {"install", c.install.empty() ? json() : json(c.install)}};
    if (!c.install_why.empty())
      entry["install_why"] = c.install_why;
    expected["cases"].push_back(std::move(entry));
  }
  return expected;
}

// Each installed device gets two REG_SZ values under kStorageKey plus its instance ID. Every
// package named in plan.installed needs an entry in md5s, or at throws std::out_of_range.
json RegistryValues(const CatalogPlan& plan, const std::map<std::string, std::string>& md5s) {
  json list = json::array();
  for (const auto& [instance, package] : plan.installed) {
    list.push_back(
        {{"key", kStorageKey + instance},
         {"values",
          {{{"name", "InstalledVersion"}, {"type", "REG_SZ"}, {"data", md5s.at(package)}},
           {{"name", "InstalledStatus"}, {"type", "REG_SZ"}, {"data", "1"}}}}});
  }
  return list;
}

// A text in a registry file's double quotes.
std::string RegQuoted(const std::string& text) {
  // A backslash or double quote gets a leading backslash, so a\b becomes "a\\b".
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"')
      quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The same keys as a registry file that "tavrolin-vpc reg import" (and
// Windows' reg.exe) takes; the values are texts.
std::string RegistryFile(const json& list) {
  // Lines end in CRLF. Each key opens a bracketed section after a blank line, followed by one
  // quoted name=data line per value.
  std::string text = "Windows Registry Editor Version 5.00\r\n";
  for (const json& key : list) {
    text += "\r\n[" + key["key"].get<std::string>() + "]\r\n";
    for (const json& value : key["values"])
      text += RegQuoted(value["name"]) + "=" + RegQuoted(value["data"]) + "\r\n";
  }
  return text;
}

}  // namespace

// Reads the JSON profile and plans the catalog. It writes each sample package with its sidecar
// into out, then expected.json, registry.json and registry.reg. Returns 0 or a Fail or PrintUsage
// code.
int RunCatalogCommand(const Args& args) {
  Arguments a;
  std::string error;
  if (!a.Parse(args, {"--profile", "--out", "--hwdata"}, {}, &error)) {
    Fail(2, "catalog: " + error);
    return PrintUsage(false);
  }
  if (!a.Has("--profile") || !a.Has("--out")) {
    Fail(2, "catalog needs --profile and --out");
    return PrintUsage(false);
  }
  const fs::path profile_path = a.Get("--profile"), out = a.Get("--out");
  const std::string hwdata = a.Has("--hwdata") ? a.Get("--hwdata") : "/usr/share/hwdata";
  std::string text;
  if (!ReadHostFile(profile_path.string(), &text))
    return Fail(1, profile_path.string() + ": cannot read");
  // With exceptions off, bad JSON yields a discarded value, which is_object rejects just like a
  // top level that is not an object.
  const json profile = json::parse(text, nullptr, false);
  if (!profile.is_object())
    return Fail(1, profile_path.string() + ": not a JSON profile");
  CatalogPc pc;
  std::vector<CatalogDevice> devices;
  // A profile field of the wrong type is bad input, not a crash.
  try {
    pc = ReadCatalogPc(profile);
    devices = ReadCatalogDevices(profile, pc, VendorMap(hwdata + "/pci.ids"),
                                 VendorMap(hwdata + "/usb.ids"));
  } catch (const std::exception& e) {
    return Fail(1, profile_path.string() + ": " + e.what());
  }
  // The plan decides the packages, the expected outcome per device and the installed states that
  // the rest of this function writes out.
  const CatalogPlan plan = PlanCatalog(devices, pc);

  std::error_code ec;
  // Errors from create_directories are ignored; the folder check below decides, and it also
  // accepts a folder that already exists.
  fs::create_directories(out, ec);
  if (!fs::is_directory(out))
    return Fail(1, out.string() + ": cannot create the folder");
  std::map<std::string, std::string> md5s;
  for (const SamplePackage& p : plan.packages) {
    // md5s[p.file_name] creates the entry that WritePackage fills. RegistryValues later looks
    // packages up by this file name.
    if (!WritePackage(out, p, &md5s[p.file_name], &error))
      return Fail(1, p.file_name + ": " + error);
  }
  const json expected = Expected(profile_path, pc, devices, plan);
  const json registry = RegistryValues(plan, md5s);
  // The writes stop at the first failure; registry.reg carries the same keys and values as
  // registry.json, in the text form.
  if (!WriteHostFile((out / "expected.json").string(), expected.dump(2) + "\n") ||
      !WriteHostFile((out / "registry.json").string(), registry.dump(2) + "\n") ||
      !WriteHostFile((out / "registry.reg").string(), RegistryFile(registry))) {
    return Fail(1, out.string() + ": cannot write expected.json and registry.json");
  }
  std::printf("%s: %zu packages for %zu of %zu devices, %zu cases", out.string().c_str(),
              plan.packages.size(), plan.expected.size(), devices.size(), plan.cases.size());
  if (!plan.unassigned.empty())
    std::printf(" (%zu without a device)", plan.unassigned.size());
  std::printf("\n");
  return 0;
}

}  // namespace tav::dbtool
