// tavrolin-dbtool build: the driver database of a catalog of driver packages.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "inf/inf_target.h"
#include "tools/dbtool/arguments.h"
#include "tools/dbtool/build_options.h"
#include "tools/dbtool/commands.h"
#include "tools/dbtool/database_writer.h"
#include "tools/dbtool/driver_package.h"
#include "tools/dbtool/host_files.h"
#include "tools/dbtool/package_archive.h"
#include "tools/dbtool/vendor_ids.h"

namespace tav::dbtool {

namespace {

namespace fs = std::filesystem;

// The settings of one build run. The hwdata default is the folder that AddVendorTables reads
// pci.ids and usb.ids from. date is always filled by ParseBuildOptions, from --date or from
// Today().
struct BuildOptions {
  std::string catalog, out, hwdata = "/usr/share/hwdata", date;
  BuildTarget target;
  int os = 0;  // 0: every OS
  // Set by --cut, which ParseBuildOptions accepts only together with --os; AddSettings stores it
  // as "1" or "0".
  bool cut = false;
};

// Returns 0 once o is filled, otherwise the nonzero code from Fail or PrintUsage, which
// RunBuildCommand passes on unchanged. --cut is parsed as a plain flag and the other options take
// a value.
int ParseBuildOptions(const Args& args, BuildOptions* o) {
  Arguments a;
  std::string error;
  if (!a.Parse(args, {"--catalog", "--out", "--arch", "--os", "--date", "--hwdata"}, {"--cut"},
               &error)) {
    Fail(2, "build: " + error);
    return PrintUsage(false);
  }
  // All three required options are checked before any is read, so Get is only called on options
  // that are present.
  if (!a.Has("--catalog") || !a.Has("--out") || !a.Has("--arch")) {
    Fail(2, "build needs --catalog, --out and --arch");
    return PrintUsage(false);
  }
  o->catalog = a.Get("--catalog");
  o->out = a.Get("--out");
  if (a.Has("--hwdata"))
    o->hwdata = a.Get("--hwdata");
  if (!ParseArch(a.Get("--arch"), &o->target.is_64bit))
    return Fail(2, "--arch must be 32 or 64");
  if (a.Has("--os") && !ParseOsCode(a.Get("--os"), &o->os)) {
    return Fail(2, "--os must be one of 5, 6, 7, 8, 81, 10");
  }
  o->cut = a.Has("--cut");
  // --cut without --os would leave os at 0, the every-OS case, so the pair is refused here.
  if (o->cut && o->os == 0)
    return Fail(2, "--cut needs --os");
  // Today() is used only when --date is absent. Either text must pass IsDatabaseDate, so a day
  // past the end of its month fails as well.
  o->date = a.Has("--date") ? a.Get("--date") : Today();
  if (!IsDatabaseDate(o->date))
    return Fail(2, "--date must be a date yyyy-mm-dd");
  // With --os 7 the target holds only code 7; without --os it holds every code AllOsCodes returns.
  o->target.os_codes = o->os ? std::vector<int>{o->os} : AllOsCodes();
  return 0;
}

// The package files of the catalog, by name; false for a misnamed one.
bool ListPackages(const std::string& catalog, std::vector<fs::path>* packages, std::string* error) {
  // With an error code the iterator does not throw; a folder that cannot be opened leaves ec set
  // and the loop empty, and the check after the loop reports it.
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(catalog, ec)) {
    const std::string name = e.path().filename().string();
    const std::string ext = e.path().extension().string();
    // Only regular files whose extension is .zip or .7z, all lower or all upper case, count as
    // packages; .Zip and every other file are skipped silently.
    if (!e.is_regular_file() || (ext != ".zip" && ext != ".7z" && ext != ".ZIP" && ext != ".7Z")) {
      continue;
    }
    // A file with a package extension but a name that IsPackageFileName rejects stops the whole
    // listing instead of being skipped.
    if (!IsPackageFileName(name)) {
      *error = name + ": a package is named <number>_<name>.zip (or .7z) in lower case";
      return false;
    }
    packages->push_back(e.path());
  }
  if (ec) {
    *error = "cannot list the catalog " + catalog + ": " + ec.message();
    return false;
  }
  // Sorting makes the order of AddPackage calls, and so the order of rows written, independent of
  // the order the directory listing gives.
  std::sort(packages->begin(), packages->end());
  return true;
}

// Both files are read before anything is added, so a failure of either leaves both vendor tables
// unwritten.
bool AddVendorTables(const std::string& hwdata, DatabaseWriter* db, std::string* error) {
  std::vector<VendorCode> pci, usb;
  if (!ReadVendorIds(hwdata + "/pci.ids", &pci) || !ReadVendorIds(hwdata + "/usb.ids", &usb)) {
    *error = "cannot read pci.ids and usb.ids in " + hwdata + " (Debian's hwdata package)";
    return false;
  }
  for (const VendorCode& v : pci)
    db->AddPciVendor(v.code, v.vendor);
  for (const VendorCode& v : usb)
    db->AddUsbVendor(v.code, v.vendor);
  return true;
}

// The && chain stops at the first AddSetting that fails, and the caller then reports
// DatabaseWriter::LastError. os is written only when a single OS was chosen, and plain is always
// "0" here.
bool AddSettings(const BuildOptions& o, DatabaseWriter* db) {
  return db->AddSetting("date", o.date) && db->AddSetting("plain", "0") &&
         db->AddSetting("cut", o.cut ? "1" : "0") &&
         (o.os == 0 || db->AddSetting("os", std::to_string(o.os)));
}

// Returns 0 or a Fail code. The sidecar X.json beside X.zip is optional: without it metadata stays
// empty, but one that exists and cannot be read fails the build.
int AddPackage(const fs::path& path, const BuildOptions& o, DatabaseWriter* db) {
  std::string metadata, error;
  fs::path meta_path = path;
  meta_path.replace_extension(".json");
  if (fs::exists(meta_path) && !ReadHostFile(meta_path.string(), &metadata)) {
    return Fail(1, meta_path.string() + ": cannot read");
  }
  DriverPackage package;
  if (!ReadDriverPackage(path.string(), metadata, o.target, &package, &error)) {
    return Fail(1, path.filename().string() + ": " + error);
  }
  // Warnings are only printed; they do not stop the build.
  for (const std::string& warning : package.warnings) {
    std::fprintf(stderr, "tavrolin-dbtool: %s: %s\n", package.file_name.c_str(), warning.c_str());
  }
  // The first row the writer refuses ends this package and, through RunBuildCommand's loop, the
  // whole build.
  for (const DriverRow& row : package.rows) {
    if (!db->AddRow(row))
      return Fail(1, "cannot write a driver row: " + db->LastError());
  }
  return 0;
}

// "--out X.7z": the database is built beside the archive and then packed as
// the one item "Drivers.db", the way the service publishes it.
bool IsPackedOutput(const std::string& out) {
  const std::string ext = fs::path(out).extension().string();
  return ext == ".7z" || ext == ".7Z";
}

// The finished database is read whole into memory and stored as the archive's single item. Any old
// file at out is removed first, with errors ignored.
bool PackDatabase(const std::string& db_path, const std::string& out, std::string* error) {
  std::string bytes;
  if (!ReadHostFile(db_path, &bytes)) {
    *error = "cannot read the database " + db_path;
    return false;
  }
  std::error_code ec;
  fs::remove(out, ec);
  return WriteArchive(out, ArchiveFormat::kSevenZip, {{"Drivers.db", std::move(bytes)}}, error);
}

}  // namespace

// Steps run in a fixed order: options, catalog listing, database creation, every package, vendor
// tables, settings, then Finish. The first failure returns its code.
int RunBuildCommand(const Args& args) {
  BuildOptions o;
  if (const int rc = ParseBuildOptions(args, &o))
    return rc;
  if (!fs::is_directory(o.catalog))
    return Fail(1, "the catalog " + o.catalog + " is not a folder");
  std::vector<fs::path> packages;
  std::string error;
  if (!ListPackages(o.catalog, &packages, &error))
    return Fail(1, error);
  if (packages.empty())
    return Fail(1, "the catalog " + o.catalog + " holds no driver package");
  const bool packed = IsPackedOutput(o.out);
  // For --out X.7z the database is first written to X.7z.Drivers.db beside the archive.
  const std::string db_path = packed ? o.out + ".Drivers.db" : o.out;
  // An existing file at that temporary path is refused, since the path is deleted after packing.
  if (packed && fs::exists(db_path))
    return Fail(1, db_path + " is in the way of the archive's database");
  DatabaseWriter db;
  if (!db.Create(db_path, &error))
    return Fail(1, db_path + ": " + error);
  for (const fs::path& path : packages) {
    if (const int rc = AddPackage(path, o, &db))
      return rc;
  }
  if (!AddVendorTables(o.hwdata, &db, &error))
    return Fail(1, error);
  if (!AddSettings(o, &db) || !db.Finish(&error)) {
    // error is still empty unless Finish set it, so an empty error means AddSettings failed and
    // the writer's LastError is shown instead.
    return Fail(1, db_path + ": " + (error.empty() ? db.LastError() : error));
  }
  if (packed) {
    const bool ok = PackDatabase(db_path, o.out, &error);
    std::error_code ec;
    // The temporary database is removed whether packing succeeded or not.
    fs::remove(db_path, ec);
    if (!ok)
      return Fail(1, o.out + ": " + error);
  }
  std::printf("%s: %zu packages, %lld driver rows, %lld IDs, date %s\n", o.out.c_str(),
              packages.size(), static_cast<long long>(db.rows()),
              static_cast<long long>(db.hardids()), o.date.c_str());
  return 0;
}

}  // namespace tav::dbtool
