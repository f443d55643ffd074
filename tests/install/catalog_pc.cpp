/*
 * Builds a virtual Windows PC for the installation tests and reads back what the CLI leaves on it.
 * SetUp runs dbtool to make the sample catalog for `profile_` and to build a drivers database from
 * it. It then adds the catalog's registry values and two unreachable hosts to the profile, creates
 * the TempMachine, copies the database into the program's work folder and runs a first scan. The
 * other helpers share that state: `expected_` describes the catalog's cases,
 * `work_`/`work_windows_` are one folder in host and Windows form, and `pc_` gives the root every
 * CLI run uses.
 */
#include "tests/install/catalog_pc.h"

#include <stdlib.h>

#include <filesystem>

#include "core/ini_file.h"
#include "core/text_utils.h"
#include "devices/device_properties.h"
#include "install/installer_wait_times.h"
#include "matching/package_key.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"

namespace tav::testing {

namespace fs = std::filesystem;
using nlohmann::json;

void CatalogPcTest::SetUp() {
  // The installer programs' waits of tavrolin-cli, shortened.
  setenv(kInstallerWaitDivisorVariable, "20", 1);
  catalog_ = folder_.path() + "/catalog";
  const auto made = RunDbtool({"catalog", "--profile", Profile(), "--out", catalog_});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  // Parsed before the build because Is64Bit and the `--os` argument both read `expected_`.
  expected_ = json::parse(ReadHost(catalog_ + "/expected.json"));
  const std::string db = folder_.path() + "/drivers.db";
  const auto built = RunDbtool(
      {"build", "--catalog", catalog_, "--out", db, "--arch", Is64Bit() ? "64" : "32", "--os",
       std::to_string(expected_["database"]["os"].get<int>()), "--date", "2020-01-15"});
  ASSERT_EQ(built.exit_code, 0) << built.err;
  json profile = json::parse(ReadHost(Profile()));
  // The catalog's registry values go into the profile before TempMachine is made, so they exist on
  // the PC from its start.
  for (const json& value : json::parse(ReadHost(catalog_ + "/registry.json")))
    profile["registry"].push_back(value);
  json hosts = {{"key", "HKCU\\SOFTWARE\\Tavrolin"}, {"values", json::array()}};
  // Both hosts point to loopback port 9, which Scan relies on answering nothing.
  for (const char* name : {"ServiceHost", "DownloadHost"})
    hosts["values"].push_back({{"name", name}, {"type", "REG_SZ"}, {"data", "127.0.0.1:9"}});
  profile["registry"].push_back(hosts);
  pc_ = std::make_unique<TempMachine>(profile);
  std::string app_data, documents;
  ASSERT_TRUE(platform::GetShellFolder(platform::csidl::kAppData, &app_data));
  ASSERT_TRUE(platform::GetShellFolder(platform::csidl::kPersonal, &documents));
  // `work_windows_` keeps the Windows form with a trailing backslash for TMemIniFile reads;
  // `work_` is the same folder as a host path, used with ReadHost and WriteHost.
  work_windows_ = app_data + "\\Tavrolin\\";
  work_ = pc_->Host(app_data + "\\Tavrolin") + "/";
  downloads_ = pc_->Host(documents + "\\Tavrolin\\Drivers") + "/";
  // The file name follows the architecture: Drivers64.db on a 64-bit PC, Drivers32.db otherwise.
  WriteHost(work_ + (Is64Bit() ? "Drivers64.db" : "Drivers32.db"), ReadHost(db));
  // Scan runs last, so every test starts with a Scan.ini already written.
  Scan();
}

std::string CatalogPcTest::Profile() const {
  return std::string(TAVROLIN_SOURCE_DIR) + "/data/machines/" + profile_ + ".json";
}

void CatalogPcTest::Scan() {
  const auto scan = RunProgram("tavrolin-cli", {"scan"}, pc_->root());
  // An ASSERT in a void helper returns only from Scan, so a caller such as a test rescanning keeps
  // running after this failure.
  ASSERT_EQ(scan.exit_code, 3) << scan.out << scan.err;
}

std::map<std::string, std::string> CatalogPcTest::Offered() const {
  std::map<std::string, std::string> offered;
  const TMemIniFile scan(work_windows_ + "Scan.ini");
  // Sections without FName are skipped; if two sections name the same file, the later section's
  // EnumKey wins.
  for (const std::string& section : scan.ReadSections()) {
    const std::string name = scan.ReadString(section, "FName", "");
    if (!name.empty())
      offered[name] = scan.ReadString(section, "EnumKey", "");
  }
  return offered;
}

void CatalogPcTest::Download(const std::string& file_name) {
  fs::create_directories(downloads_);
  // The copy lands under PackageKey(file_name) and overwrites an earlier copy, so a package can be
  // downloaded again.
  fs::copy_file(catalog_ + "/" + file_name, downloads_ + PackageKey(file_name),
                fs::copy_options::overwrite_existing);
}

ToolResult CatalogPcTest::Install(const std::vector<std::string>& args, const char* answer) {
  std::vector<std::string> all = {"install"};
  all.insert(all.end(), args.begin(), args.end());
  // The answer flag always comes after the caller's arguments.
  all.push_back(answer);
  return RunProgram("tavrolin-cli", all, pc_->root());
}

std::string CatalogPcTest::Status(const std::string& file_name, const char* key) const {
  // A missing status file, section or key gives "".
  return TMemIniFile(work_windows_ + PackageKey(file_name) + ".status")
      .ReadString("Settings", key, "");
}

const json& CatalogPcTest::Case(const std::string& name) const {
  // The static empty object keeps the returned reference valid on a miss; ADD_FAILURE records the
  // failure but lets the test go on.
  static const json none = json::object();
  for (const json& c : expected_["cases"]) {
    if (c["case"] == name)
      return c;
  }
  ADD_FAILURE() << "no case " << name << " in the catalog";
  return none;
}

std::string CatalogPcTest::PackageOf(const std::string& case_name) const {
  const json& c = Case(case_name);
  // Empty when the case has no "packages" or lists more than one; a case with two packages gives
  // "".
  return c.contains("packages") && c["packages"].size() == 1 ? c["packages"][0].get<std::string>()
                                                             : std::string();
}

std::string CatalogPcTest::InstallLog(const std::string& file_name) const {
  const std::string dul = ReadHost(work_ + PackageKey(file_name) + ".dul");
  const size_t begin = dul.find("[Logs]\r\n");
  const size_t end = dul.find("[ProgramLogs]", begin);
  // The slice runs from "[Logs]\r\n" up to just before "[ProgramLogs]"; with no "[ProgramLogs]",
  // end is npos and substr keeps the rest of the file.
  return begin == std::string::npos ? std::string() : dul.substr(begin, end - begin);
}

std::string CatalogPcTest::ProgramLog() const {
  // UTF-16LE, as the program writes its log.
  const std::string bytes = ReadHost(work_ + "program.log");
  std::u16string text;
  // A leading FF FE mark is skipped, and byte pairs are read low byte first: bytes 41 00 give 'A'.
  // An odd last byte is dropped.
  for (size_t i = StartsWith(bytes, "\xFF\xFE") ? 2 : 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return Utf16ToUtf8(text);
}

std::string CatalogPcTest::SetupLog() const {
  // Windows XP keeps one setup log in the Windows folder.
  if (expected_["database"]["os"] == 5)
    return ReadHost(pc_->Host("C:\\WINDOWS\\setupapi.log"));
  return ReadHost(pc_->Host("C:\\Windows\\inf\\setupapi.dev.log"));
}

std::string CatalogPcTest::Stored(const std::string& instance_id, const std::string& name) const {
  platform::RegistryKey key;
  platform::RegValue value;
  // The storage key is kDeviceStorageKey followed by the instance ID under HKLM; a failed open or
  // query gives "".
  if (key.Open(platform::RegRoot::kLocalMachine, std::string(kDeviceStorageKey) + instance_id,
               platform::RegAccess::kRead) != 0 ||
      key.QueryValue(name, &value) != 0) {
    return {};
  }
  return value.AsString();
}

std::string CatalogPcTest::DriverValue(const std::string& instance_id,
                                       const std::string& name) const {
  platform::RegistryKey device;
  platform::RegValue value;
  // Two steps: the device's Enum key holds a "Driver" value that names its subkey under
  // Control\Class, and `value` is reused for both reads.
  if (device.Open(platform::RegRoot::kLocalMachine,
                  "SYSTEM\\CurrentControlSet\\Enum\\" + instance_id,
                  platform::RegAccess::kRead) != 0 ||
      device.QueryValue("Driver", &value) != 0) {
    return {};
  }
  platform::RegistryKey driver;
  if (driver.Open(platform::RegRoot::kLocalMachine,
                  "SYSTEM\\CurrentControlSet\\Control\\Class\\" + value.AsString(),
                  platform::RegAccess::kRead) != 0 ||
      driver.QueryValue(name, &value) != 0) {
    return {};
  }
  return value.AsString();
}

std::string CatalogPcTest::NativeDriverFile(const std::string& name) const {
  if (!Is64Bit())
    return pc_->Host("C:\\WINDOWS\\system32\\drivers\\" + name);
  // On a 64-bit PC the host path is built from the root directly instead of through Host.
  return pc_->root() + "/drives/C/Windows/System32/drivers/" + name;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  // Matches may overlap because the search resumes one past the last hit: "aa" occurs 3 times in
  // "aaaa". An empty part counts size + 1.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

}  // namespace tav::testing
