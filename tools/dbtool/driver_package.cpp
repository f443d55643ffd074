/*
 * Reads a driver package archive from the host and turns it into catalog rows, one per ID of every
 * model line of every INF, repeated for each OS code of the build target. ReadDriverPackage reads
 * the bytes for the MD5 and size, lists the archive items sorted by path, and parses the optional
 * JSON metadata. AddInfs then walks the INFs and AddInfRows fills the per-ID fields. The
 * package-wide fields (stored file name, hash, size, description, installer) are stamped onto
 * every row last, once all rows exist. Metadata "installer" and "description" strings take
 * precedence over the setup program found by name and the description derived from an INF.
 */
#include "tools/dbtool/driver_package.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include <nlohmann/json.hpp>

#include "core/md5.h"
#include "core/text_utils.h"
#include "devices/hardware_ids.h"
#include "devices/vendor_names.h"
#include "inf/inf_file.h"
#include "matching/digit_swap.h"
#include "tools/dbtool/host_files.h"
#include "tools/dbtool/package_archive.h"

namespace tav::dbtool {

namespace {

// INFs without a BOM are taken as written on Western Windows.
constexpr uint32_t kInfCodePage = 1252;

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsSetupProgram(const std::string& path) {
  const std::string name = ToLowerAscii(BaseName(path));
  return name == "setup.exe" || name == "install.exe";
}

// The shallowest setup program, by name within a depth.
std::string FindSetupProgram(const std::vector<ArchiveItem>& items) {
  std::string best;
  // Depth is the count of "/" separators, so "setup.exe" at the root (0) beats "disk1/setup.exe"
  // (1). At equal depth the path that sorts first wins, so the result does not depend on item
  // order. The result is empty when no item is named setup.exe or install.exe in any letter case.
  auto depth = [](const std::string& p) { return std::count(p.begin(), p.end(), '/'); };
  for (const ArchiveItem& item : items) {
    if (!IsSetupProgram(item.path))
      continue;
    if (best.empty() || depth(item.path) < depth(best) ||
        (depth(item.path) == depth(best) && item.path < best)) {
      best = item.path;
    }
  }
  return best;
}

std::string StoredFullId(const std::string& id) {
  return TransformHardwareId(PrepareSqlText(ToUpperAscii(id)));
}

std::string StoredReducedId(const std::string& id) {
  return TransformHardwareId(ReduceHardwareId(id));
}

// The fallback is used both when the key is absent and when its value is not a string, e.g. a
// number.
std::string MetaText(const nlohmann::json& meta, const char* key, const std::string& fallback) {
  const auto it = meta.find(key);
  return it != meta.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Example: provider "Acme", class "Net", DriverVer version "1.2" gives "Acme Net driver 1.2". Trim
// drops the joining space when one part is empty. With both parts empty and no version the result
// is just "Driver".
std::string DerivedDescription(const InfFile& inf) {
  std::string text = Trim(inf.Provider() + " " + inf.Value("Version", "Class"));
  text = text.empty() ? "Driver" : text + " driver";
  const std::string version = inf.DriverVer().version;
  return version.empty() ? text : text + " " + version;
}

// The rows of one INF of the package.
void AddInfRows(const InfFile& inf,
                const std::string& inf_path,
                const BuildTarget& target,
                DriverPackage* package) {
  const InfDriverVer driver_ver = inf.DriverVer();
  const std::string provider = inf.Provider();
  // Rows multiply: OS codes × manufacturers × models × IDs, so one model line with three IDs and
  // two OS codes gives six rows.
  for (int os : target.os_codes) {
    const InfTarget platform = *InfTargetForOsCode(os, target.is_64bit);
    for (const InfManufacturer& m : inf.Manufacturers()) {
      const std::string vendor = ChooseVendor(m.name, provider);
      for (const InfModel& model : inf.Models(m, platform)) {
        for (size_t k = 0; k < model.ids.size(); ++k) {
          DriverRow row;
          row.full_id = StoredFullId(model.ids[k]);
          row.reduced_id = StoredReducedId(model.ids[k]);
          // The ID's position in its model line, 0 for the first (the hardware ID).
          row.index_in_line = static_cast<int64_t>(k);
          row.date = driver_ver.date;
          row.version = driver_ver.version;
          row.vendor = vendor;
          row.installer = inf_path;
          row.device_description = model.description;
          row.os = os;
          package->rows.push_back(std::move(row));
        }
      }
    }
  }
}

void AddInfs(const std::vector<ArchiveItem>& items,
             const BuildTarget& target,
             DriverPackage* package,
             std::string* derived_description) {
  for (const ArchiveItem& item : items) {
    if (ToLowerAscii(ExtractFileExt(item.path)) != ".inf")
      continue;
    const InfFile inf = InfFile::FromBytes(item.bytes, kInfCodePage);
    if (!inf.HasSection("Version")) {
      package->warnings.push_back(item.path + ": no [Version] section, skipped");
      continue;
    }
    if (inf.DriverVer().date.empty()) {
      package->warnings.push_back(item.path + ": no valid DriverVer date, skipped");
      continue;
    }
    // Comparing the row count finds INFs that have no model line for the target platform. Only the
    // first INF that adds rows, by sorted path, sets the derived description.
    const size_t before = package->rows.size();
    AddInfRows(inf, item.path, target, package);
    if (package->rows.size() == before) {
      package->warnings.push_back(item.path + ": no model line for the target platform");
    } else if (derived_description->empty()) {
      *derived_description = DerivedDescription(inf);
    }
  }
}

}  // namespace

bool IsPackageFileName(const std::string& name) {
  // regex_match needs the whole name to match: "12_acme-net.zip" matches, while "Acme.zip" fails
  // for its capital letter and its missing number prefix.
  static const std::regex pattern("[0-9]+_[a-z0-9._-]+\\.(zip|7z)");
  return std::regex_match(name, pattern);
}

bool ReadDriverPackage(const std::string& host_path,
                       const std::string& metadata,
                       const BuildTarget& target,
                       DriverPackage* package,
                       std::string* error) {
  package->file_name = std::filesystem::path(host_path).filename().string();
  // The whole file is read for its MD5 and size, while the archive is listed separately from the
  // same path.
  std::string bytes;
  if (!ReadHostFile(host_path, &bytes)) {
    *error = "cannot read the file";
    return false;
  }
  std::vector<ArchiveItem> items;
  if (!ReadArchive(host_path, &items, error))
    return false;
  // Sorting by path fixes the row order and which INF supplies the derived description.
  std::sort(items.begin(), items.end(),
            [](const ArchiveItem& a, const ArchiveItem& b) { return a.path < b.path; });
  package->md5 = MD5DigestToHex(MD5Bytes(bytes));
  package->size = static_cast<int64_t>(bytes.size());
  nlohmann::json meta = nlohmann::json::object();
  if (!metadata.empty()) {
    // With exceptions off, text that is not JSON parses to a discarded value, which is not an
    // object and so gives the same error as valid JSON of another type.
    meta = nlohmann::json::parse(metadata, nullptr, false);
    if (!meta.is_object()) {
      *error = "its metadata file is not a JSON object";
      return false;
    }
  }
  package->installer_program = MetaText(meta, "installer", FindSetupProgram(items));
  std::string derived;
  AddInfs(items, target, package, &derived);
  package->description =
      MetaText(meta, "description", derived.empty() ? "Driver package" : derived);
  // Runs after AddInfs because the rows exist only from then on.
  const std::string stored_name = FileNameToStored(package->file_name);
  for (DriverRow& row : package->rows) {
    row.filename = stored_name;
    row.filehash = package->md5;
    row.file_size = package->size;
    row.file_description = package->description;
    // Without an installer program, each row keeps the path of its own INF as installer.
    if (!package->installer_program.empty())
      row.installer = package->installer_program;
  }
  return true;
}

}  // namespace tav::dbtool
