// tavrolin-dbtool catalog: every case of the matching on the sample PC, real
// INF syntax whose copied files are in the packages, the same bytes on every
// run, and catalogs for the project's virtual PC profiles.
#include <archive.h>
#include <archive_entry.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/md5.h"
#include "inf/inf_file.h"
#include "matching/inf_file_list.h"
#include "platform/registry.h"
#include "tests/net/service_content.h"
#include "tests/support/temp_machine.h"
#include "tests/tools/dbtool_run.h"
#include "tests/tools/sample_profile.h"

namespace tav {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;
using testing::ReadHost;
using testing::RunDbtool;
using testing::WriteHost;

// Reads every zip entry into a map from entry path to bytes, each buffer sized from its header's
// size. A file that cannot be opened gives an empty map, so callers fail on missing items rather
// than on an exception. A repeated entry path keeps the later entry's bytes.
std::map<std::string, std::string> ReadZip(const std::string& path) {
  std::map<std::string, std::string> items;
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  if (archive_read_open_filename(a, path.c_str(), 65536) == ARCHIVE_OK) {
    archive_entry* e = nullptr;
    while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
      std::string bytes(static_cast<size_t>(archive_entry_size(e)), '\0');
      archive_read_data(a, bytes.data(), bytes.size());
      items[archive_entry_pathname(e)] = bytes;
    }
  }
  archive_read_free(a);
  return items;
}

// Maps the name of each file directly in folder (not recursive) to its contents; the sorted map
// lets two folders be compared name by name.
std::map<std::string, std::string> FolderFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder))
    files[e.path().filename().string()] = ReadHost(e.path().string());
  return files;
}

// SetUp writes the sample profile as JSON. Catalog runs the dbtool catalog command into out and
// returns the parsed expected.json.
class DbtoolCatalogTest : public ::testing::Test {
 protected:
  json Catalog(const std::string& out) {
    const testing::ProgramResult r = RunDbtool({"catalog", "--profile", profile_, "--out", out});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // With exceptions off, bad JSON gives a discarded value instead of throwing, so the test fails
    // on its is_object check.
    return json::parse(ReadHost(out + "/expected.json"), nullptr, false);
  }
  void SetUp() override {
    profile_ = folder_.path() + "/sample.json";
    WriteHost(profile_, testing::SampleCatalogProfile().dump(2));
  }
  testing::TempFolder folder_;
  std::string profile_;
};

TEST_F(DbtoolCatalogTest, TheSamplePcCarriesEveryCaseWithItsOutcome) {
  const std::string out = folder_.path() + "/catalog";
  const json expected = Catalog(out);
  ASSERT_TRUE(expected.is_object());
  EXPECT_EQ(expected["unassigned"], json::array());
  EXPECT_EQ(expected["database"], json({{"arch", 64}, {"os", 7}}));
  // One expected case: its outcome, how many sample devices carry it, the ending of the winning
  // package name, and the main job's installation result.
  struct Row {
    const char* case_name;
    const char* outcome;
    size_t devices;
    const char* winner_ends;  // "" when there is no winner
    const char* install;      // what the main job's installation ends with; "" none
  };
  const Row rows[] = {
      {"newer-by-version", "Success", 1, "_newer_version.zip", "Installed"},
      {"newer-by-date", "Success", 1, "_newer_date.zip", "Installed"},
      {"same-version-other-date", "VerDots", 1, "", ""},
      {"vendor-declined", "Vendor", 1, "", ""},
      {"verdots-declined", "VerDots", 1, "", ""},
      {"synaptics-elan", "Vendor", 1, "", ""},
      {"inbox-device", "Success", 1, "_inbox_update.zip", "Installed"},
      {"compatible-id-only", "Success", 1, "_compatible.zip", "Installed"},
      {"one-package-two-devices", "Success", 2, "_multi_device.zip", "Installed"},
      {"two-packages-later-date", "Success", 1, "_update_b.zip", "Installed"},
      {"two-packages-equal-dates", "Success", 1, "_same_day_a.zip", "Installed"},
      {"installer-program", "Success", 1, "_setup.zip", "Installed"},
      {"installer-msi-service", "Success", 1, "_installer_msi_service.zip", "Installed"},
      {"installer-unpack-temp", "Success", 1, "_installer_unpack_temp.zip", "Installed"},
      {"installer-web-page", "Success", 1, "_installer_web_page.zip", "Installed"},
      {"installer-msi", "Success", 1, "_installer_msi.zip", "Installed"},
      {"already-installed", "Pending", 1, "_installed.zip", ""},
      {"driverless-device", "Success", 1, "_first_driver.zip", "Installed"},
      {"shared-inf-reduced-ids", "Success", 2, "_shared_inf.zip", "Installed"},
      {"default-install", "Success", 1, "_default_install.zip", "Installed"},
      {"unsigned-package", "Success", 1, "_unsigned.zip", "Installed"},
      {"network-adapter", "Success", 1, "_network.zip", "Cancelled"},
  };
  // Groups device IDs by case name, counting only devices whose outcome is a string; devices with
  // a null outcome belong to no row.
  std::map<std::string, std::vector<std::string>> devices_of;
  for (const auto& [id, e] : expected["devices"].items()) {
    if (e["outcome"].is_string())
      devices_of[e["case"].get<std::string>()].push_back(id);
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.case_name);
    // The count must match exactly: one-package-two-devices and shared-inf-reduced-ids each cover
    // 2 devices, every other case covers 1.
    ASSERT_EQ(devices_of[row.case_name].size(), row.devices);
    for (const std::string& id : devices_of[row.case_name]) {
      const json& e = expected["devices"][id];
      EXPECT_EQ(e["outcome"], row.outcome);
      // An empty install in the row means expected.json must hold null there, not an empty string.
      EXPECT_EQ(e["install"], *row.install ? json(row.install) : json());
      if (*row.winner_ends) {
        ASSERT_TRUE(e["package"].is_string());
        EXPECT_THAT(e["package"].get<std::string>(), ::testing::EndsWith(row.winner_ends));
        EXPECT_TRUE(fs::exists(out + "/" + e["package"].get<std::string>()));
      } else {
        EXPECT_TRUE(e["package"].is_null());
      }
    }
  }
  // This ACPI device is in the profile but has a null outcome. The next check still requires that
  // every profile device has an entry in expected.json.
  EXPECT_EQ(expected["devices"]["ACPI\\PNP0C0C\\2&DABA3FF&1"]["outcome"], nullptr);
  EXPECT_EQ(expected["devices"].size(), testing::SampleCatalogProfile()["devices"].size());
  const json registry = json::parse(ReadHost(out + "/registry.json"));
  // registry.json must hold exactly one key: the DriverSettings entry for the already-installed
  // device. Its first value is the MD5 of that device's package file, which ties the Pending
  // outcome to its package.
  ASSERT_EQ(registry.size(), 1u);
  const std::string pending = devices_of["already-installed"][0];
  EXPECT_EQ(registry[0]["key"],
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\DriverSettings\\" +
                pending);
  EXPECT_EQ(registry[0]["values"][0]["data"],
            testing::Md5Hex(
                ReadHost(out + "/" + expected["devices"][pending]["package"].get<std::string>())));
  // registry.reg holds the same values for a PC that exists already.
  testing::TempMachine pc;
  // registry.reg, imported into a fresh PC with reg import, must produce the same key and string
  // values as registry.json lists.
  const auto imported =
      testing::RunTool({"reg", "import", out + "/registry.reg"}, testing::OnMachine(pc.root()));
  ASSERT_EQ(imported.exit_code, 0) << imported.err;
  platform::RegistryKey key;
  ASSERT_EQ(key.Open(platform::RegRoot::kLocalMachine,
                     registry[0]["key"].get<std::string>().substr(strlen("HKEY_LOCAL_MACHINE\\")),
                     platform::RegAccess::kRead),
            0);
  for (const json& value : registry[0]["values"]) {
    platform::RegValue read;
    ASSERT_EQ(key.QueryValue(value["name"].get<std::string>(), &read), 0) << value["name"];
    EXPECT_EQ(read.AsString(), value["data"]);
  }
}

// Each zip must be named digits, underscore, then lowercase words, hold at least one INF, and have
// a .json file beside it. Each INF must give a DriverVer date and manufacturers, and every file
// its CopyFiles sections name must be in the same zip folder.
TEST_F(DbtoolCatalogTest, PackagesHoldRealInfsAndTheFilesTheyCopy) {
  const std::string out = folder_.path() + "/catalog";
  Catalog(out);
  int packages = 0, default_installs = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    if (entry.path().extension() != ".zip")
      continue;
    ++packages;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    EXPECT_THAT(name, ::testing::MatchesRegex("[0-9]+_[a-z0-9_]+\\.zip"));
    const auto items = ReadZip(entry.path().string());
    int infs = 0;
    for (const auto& [path, bytes] : items) {
      if (fs::path(path).extension() != ".inf")
        continue;
      ++infs;
      const InfFile inf = InfFile::FromBytes(bytes, 1252);
      // The folder prefix keeps its trailing slash; for an INF at the zip root, rfind gives npos
      // and npos + 1 wraps to 0, so the prefix is empty.
      const std::string folder = path.substr(0, path.rfind('/') + 1);
      EXPECT_FALSE(inf.DriverVer().date.empty()) << path;
      EXPECT_FALSE(inf.Manufacturers().empty()) << path;
      // Only the unsigned package lacks a catalogue.
      const std::string catalog = inf.Value("Version", "CatalogFile");
      // CatalogFile is present exactly when the package name lacks _unsigned, and a named
      // catalogue must be in the INF's folder.
      EXPECT_EQ(catalog.empty(), name.find("_unsigned") != std::string::npos) << path;
      if (!catalog.empty()) {
        EXPECT_TRUE(items.count(folder + catalog)) << path;
      }
      const bool default_install = inf.HasSection("DefaultInstall.NTamd64");
      default_installs += default_install ? 1 : 0;
      // A CopyFiles value can name several sections; SplitInfList separates them, and each section
      // must list at least one file.
      for (const char* install : {"Install.NT", "DefaultInstall.NTamd64"}) {
        for (const std::string& section : SplitInfList(inf.ReadIniValue(install, "CopyFiles"))) {
          const auto names = CopySectionFileNames(inf.TextLines(), section);
          EXPECT_FALSE(names.empty()) << path << " " << section;
          for (const std::string& file : names)
            EXPECT_TRUE(items.count(folder + file)) << path << " " << file;
        }
      }
    }
    EXPECT_GE(infs, 1);
    EXPECT_TRUE(fs::exists(fs::path(entry.path()).replace_extension(".json")));
  }
  // These totals come from the sample profile's packages, so adding or removing a case there
  // changes them.
  EXPECT_EQ(packages, 24);
  // The packages without FullHID and the unsigned one.
  EXPECT_EQ(default_installs, 3);
}

// Two catalog runs from the same profile must produce the same file names with byte-identical
// contents.
TEST_F(DbtoolCatalogTest, TheSameProfileGivesTheSameBytes) {
  Catalog(folder_.path() + "/one");
  Catalog(folder_.path() + "/two");
  const auto one = FolderFiles(folder_.path() + "/one");
  const auto two = FolderFiles(folder_.path() + "/two");
  ASSERT_EQ(one.size(), two.size());
  for (const auto& [name, bytes] : one)
    EXPECT_TRUE(two.count(name) && two.at(name) == bytes) << name;
}

// Every data/machines profile except the *.expected.* files must give a catalog with one entry per
// profile device; a profile without devices counts as 0. A build at the catalog's arch and os must
// then succeed with empty stderr.
TEST_F(DbtoolCatalogTest, TheProjectProfilesGetCatalogsThatBuild) {
  for (const auto& entry :
       fs::directory_iterator(std::string(TAVROLIN_SOURCE_DIR) + "/data/machines")) {
    const std::string file = entry.path().filename().string();
    if (entry.path().extension() != ".json" || file.find(".expected.") != std::string::npos)
      continue;
    SCOPED_TRACE(file);
    const std::string out = folder_.path() + "/" + file;
    const testing::ProgramResult r =
        RunDbtool({"catalog", "--profile", entry.path().string(), "--out", out});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const json expected = json::parse(ReadHost(out + "/expected.json"));
    const json profile = json::parse(ReadHost(entry.path().string()));
    EXPECT_EQ(expected["devices"].size(), profile.value("devices", json::array()).size());
    const testing::ProgramResult build =
        RunDbtool({"build", "--catalog", out, "--out", out + "/drivers.db", "--arch",
                   std::to_string(expected["database"]["arch"].get<int>()), "--os",
                   std::to_string(expected["database"]["os"].get<int>())});
    EXPECT_EQ(build.exit_code, 0) << build.err;
    EXPECT_EQ(build.err, "") << "every package of the catalog yields rows";
  }
}

// Problems with the profile file or its contents exit 1, and malformed command lines exit 2. The
// typed.json failure must name the file.
TEST_F(DbtoolCatalogTest, BadProfilesAndArguments) {
  WriteHost(folder_.path() + "/broken.json", "{ not json");
  WriteHost(folder_.path() + "/typed.json", R"({"os": {"major": "six"}, "devices": []})");
  struct Row {
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  };
  const Row rows[] = {
      {{"catalog", "--profile", folder_.path() + "/missing.json", "--out", folder_.path() + "/x"},
       1,
       "cannot read"},
      {{"catalog", "--profile", folder_.path() + "/broken.json", "--out", folder_.path() + "/x"},
       1,
       "not a JSON"},
      {{"catalog", "--profile", folder_.path() + "/typed.json", "--out", folder_.path() + "/x"},
       1,
       "typed.json"},
      {{"catalog", "--profile", profile_}, 2, "needs --profile and --out"},
      {{"catalog", "--out", folder_.path() + "/x", "--devices", "3"}, 2, "unknown argument"},
  };
  // Indexing by i lets each failure name its row in the table.
  for (size_t i = 0; i < std::size(rows); ++i) {
    const testing::ProgramResult r = RunDbtool(rows[i].args);
    EXPECT_EQ(r.exit_code, rows[i].exit_code) << "row " << i << ": " << r.err;
    EXPECT_THAT(r.err, HasSubstr(rows[i].message)) << "row " << i;
  }
}

}  // namespace
}  // namespace tav
