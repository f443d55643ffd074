// The scan of virtual PCs against small driver databases: the result files,
// the per-device decisions that reach them, and the job's reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "core/core_params.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "devices/device_list.h"
#include "devices/device_properties.h"
#include "matching/driver_database.h"
#include "matching/driver_result.h"
#include "matching/generate_job.h"
#include "matching/snapshot_collector.h"
#include "platform/file_system.h"
#include "tests/matching/test_database.h"
#include "tests/support/program_core.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

using nlohmann::json;
using ::testing::Contains;
using ::testing::HasSubstr;

// kCard is the device instance ID: the most specific hardware ID plus an instance suffix. kCardId
// is the ID the offers are filed under.
constexpr const char* kCard = "PCI\\VEN_8086&DEV_1502&SUBSYS_04AA1028&REV_04\\3&11583659&0&C8";
constexpr const char* kCardId = "PCI\\VEN_8086&DEV_1502&SUBSYS_04AA1028&REV_04";

json IntelCard(const std::string& instance = kCard) {
  return {{"instance_id", instance},
          {"class", "Net"},
          {"hardware_ids",
           {kCardId, "PCI\\VEN_8086&DEV_1502&SUBSYS_04AA1028", "PCI\\VEN_8086&DEV_1502"}},
          {"compatible_ids", {"PCI\\VEN_8086&CC_020000"}},
          {"description", "Intel(R) 82579LM Gigabit Network Connection"},
          {"manufacturer", "Intel"},
          {"driver",
           {{"provider", "Intel"},
            {"version", "11.15.16.0"},
            {"date", "2011-10-21"},
            {"inf_path", "oem12.inf"},
            {"inf_section", "E1502.6.1.1"},
            {"description", "Intel(R) 82579LM Gigabit Network Connection"}}}};
}

// Builds one database offer for kCardId; vendor and descriptions are fixed, while version, date
// and file vary per test.
testing::Offer CardOffer(const std::string& version,
                         const std::string& date,
                         const std::string& file = "100_intel_lan.zip") {
  testing::Offer o;
  o.id = kCardId;
  o.version = version;
  o.date = date;
  o.vendor = "INTEL";
  o.file = file;
  // The hash letter follows the file name's last character: a name ending in 'p', such as any
  // .zip, gives 32 'a', and any other name 32 'b'. That is why the expected WinnerHash below
  // starts with 32 'a'.
  o.hash = std::string(32, file.back() == 'p' ? 'a' : 'b');
  o.device_description = "Intel(R) 82579LM Gigabit Network Connection";
  o.file_description = "Intel network driver";
  return o;
}

// Prepare builds a fresh machine, program core, snapshot collector and database on each call, so
// one test can run several scenarios in a row. Scan then runs on the calling thread and records
// every report.
class ScanTest : public ::testing::Test {
 protected:
  void Prepare(const json& devices,
               const std::vector<testing::Offer>& offers,
               json overrides = json::object()) {
    // The devices travel inside the machine overrides, so a caller's own overrides such as the UI
    // language are kept beside them.
    overrides["devices"] = devices;
    pc_ = std::make_unique<testing::TempMachine>(overrides);
    testing::StartProgramCore();
    snapshot_ = std::make_unique<SnapshotCollector>();
    // The database's date setting, 2015-10-01, is what Scan.ini reports as Base. It is also the
    // date InstalledBaseDate is compared with further down.
    testing::MakeDriverDatabase(DefaultDatabasePath(), offers,
                                {{"date", "2015-10-01"}, {"plain", "0"}}, {{"8086", "INTEL"}});
  }
  void TearDown() override { XLog::Stop(); }

  // The device list and the scan on this thread; the reports collected.
  void Scan(const std::function<bool(int, int)>& cancel_at = {}, ScanTuning tuning = {}) {
    // The device list must exist before the scan. The index creation runs as the callback passed
    // to GenerateDevicesList.
    ASSERT_TRUE(GenerateDevicesList("Devices.ini", [] { CreateBaseIndexes(); }));
    GenerateDriverResult(
        0, ScanPaths(), "", *snapshot_,
        [&](int code, const std::string&, bool* cancel, int total, int found, int processed) {
          codes_.push_back(code);
          last_found_ = found;
          last_total_ = total;
          // The cancel predicate is only asked on device reports and gets the processed count. An
          // empty std::function never cancels.
          if (cancel_at && code == kScanDevice)
            *cancel = cancel_at(code, processed);
        },
        tuning);
  }
  // Every work file of the scan, without the lines that tell the time.
  std::map<std::string, std::string> WorkFiles() {
    std::map<std::string, std::string> files;
    std::vector<platform::FindData> found;
    platform::FindFiles(GetFolders().core_work + "*", &found);
    for (const platform::FindData& f : found) {
      // The checks are substring matches, so any name containing ".log" or ".db" is skipped, not
      // only names ending that way.
      if (f.name.find(".log") != std::string::npos || f.name.find(".db") != std::string::npos ||
          f.name == "." || f.name == "..") {
        continue;
      }
      const std::string text = pc_->ReadFile(GetFolders().core_work + f.name);
      std::string kept;
      size_t start = 0;
      while (start < text.size()) {
        size_t end = text.find('\n', start);
        // end includes the newline, so kept lines keep their own endings. A last line without a
        // newline runs to the end of the text.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        // rfind(prefix, 0) only matches at position 0, so it acts as a starts-with test.
        if (line.rfind("Generated", 0) != 0 && line.rfind("TimeToGenerate", 0) != 0 &&
            line.rfind("ProgramCreated", 0) != 0) {
          kept += line;
        }
        start = end;
      }
      files[f.name] = kept;
    }
    return files;
  }
  TMemIniFile Work(const char* name) { return TMemIniFile(GetFolders().core_work + name); }
  // Splits DevicesPlus.ini at CRLF. The loop stops once start reaches the size, so "A\r\nB\r\n"
  // gives {"A", "B"} with no empty last line.
  std::vector<std::string> PlusLines() {
    const std::string text = pc_->ReadFile(GetFolders().core_work + "DevicesPlus.ini");
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = text.find("\r\n", start);
      lines.push_back(text.substr(start, end - start));
      start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
  }

  std::unique_ptr<testing::TempMachine> pc_;
  std::unique_ptr<SnapshotCollector> snapshot_;  // the run's, made again with each PC
  std::vector<int> codes_;
  // Both stay -1 until a report arrives, so a test can tell "no report" from "zero found".
  int last_found_ = -1;
  int last_total_ = -1;
};

// One card with one newer offer gives exactly one device report, then the end report, with one
// driver found.
TEST_F(ScanTest, ANewerDriverIsOfferedWithEveryKey) {
  Prepare(json::array({IntelCard()}), {CardOffer("12.10.29.0", "2014-03-02")});
  Scan();
  EXPECT_EQ(codes_, (std::vector<int>{kScanDevice, kScanEnded}));
  EXPECT_EQ(last_found_, 1);
  const TMemIniFile scan = Work("Scan.ini");
  // ElementsAre checks the key names and their order.
  EXPECT_THAT(scan.ReadSection("Settings"),
              ::testing::ElementsAre("Program", "ProgramCreated", "Generated", "GeneratedTime",
                                     "GeneratedRaw", "Windows", "x64", "Version", "Base",
                                     "TimeToGenerate"));
  EXPECT_EQ(scan.ReadString("Settings", "Base", ""), "2015-10-01");
  EXPECT_THAT(scan.ReadSection("1"),
              ::testing::ElementsAre("DeviceName", "FName", "PackageName", "AltFName", "Date1",
                                     "Date1Raw", "Date2", "Vendor", "Version1", "Version2",
                                     "Installer", "Description", "Class", "ClassName", "ClassGUID",
                                     "InfPath", "InfSection", "IsConnected", "HardId", "HardIdRaw",
                                     "Md5Hash", "FullHID", "DeviceIniSection", "EnumKey",
                                     "ClassKey", "BaseDate", "IsPending", "IsSystemDriver"));
  // A missing key reads as "<absent>", so it cannot pass for an empty value.
  auto v = [&](const char* key) { return scan.ReadString("1", key, "<absent>"); };
  EXPECT_EQ(v("DeviceName"), "Intel(R) 82579LM Gigabit Network Connection");
  EXPECT_EQ(v("FName"), "100_intel_lan.zip");
  EXPECT_EQ(v("PackageName"), "intel_lan.zip");
  // Dates are written month-day-year with dashes, so 2011-10-21 becomes 10-21-2011.
  EXPECT_EQ(v("Date1"), "10-21-2011");
  EXPECT_EQ(v("Date2"), "03-02-2014");
  EXPECT_EQ(v("Version1"), "11.15.16.0");
  EXPECT_EQ(v("Version2"), "12.10.29.0");
  EXPECT_EQ(v("Vendor"), "INTEL");
  EXPECT_EQ(v("Installer"), "driver\\driver.inf");
  // HardId doubles each backslash; HardIdRaw keeps the ID as the offer had it.
  EXPECT_EQ(v("HardId"), "PCI\\\\VEN_8086&DEV_1502&SUBSYS_04AA1028&REV_04");
  EXPECT_EQ(v("HardIdRaw"), kCardId);
  EXPECT_EQ(v("FullHID"), "1");
  EXPECT_EQ(v("DeviceIniSection"), "0");
  EXPECT_EQ(v("EnumKey"), kCard);
  EXPECT_EQ(v("IsPending"), "0");
  EXPECT_EQ(v("IsSystemDriver"), "0");
  const std::vector<std::string> plus = PlusLines();
  EXPECT_THAT(plus, Contains("Status=Success"));
  // The complete ID's row and the reduced ID's row of the same offer.
  EXPECT_THAT(plus, Contains("Count=2"));
  EXPECT_THAT(plus, Contains("Winner=0"));
  EXPECT_THAT(plus, Contains("[0-drv-1]"));
  EXPECT_THAT(plus, Contains("HID=PCI\\\\VEN_8086&DEV_1502"));
  // WinnerHash joins the offer's hash, the escaped hardware ID and the vendor with underscores.
  EXPECT_THAT(plus, Contains("WinnerHash=" + std::string(32, 'a') +
                             "_PCI\\\\VEN_8086&DEV_1502&SUBSYS_04AA1028&REV_04_INTEL"));
  EXPECT_THAT(plus, Contains("[0-drv-0]"));
  EXPECT_THAT(plus, Contains("FoundByVersion=1"));
  EXPECT_THAT(plus, Contains("DeviceVersion=11.15.16.0"));
  // The driver's own parameters went into the device list.
  const TMemIniFile devices = Work("Devices.ini");
  EXPECT_EQ(devices.ReadString("0", "DrvProvider", ""), "Intel");
  EXPECT_EQ(devices.ReadString("0", "DrvDriverVersion", ""), "11.15.16.0");
  // And the package's records.
  EXPECT_TRUE(platform::FileExists(GetFolders().core_work + "intel_lan.zip.pre"));
  const TMemIniFile status = Work("intel_lan.zip.status");
  EXPECT_EQ(status.ReadString("Settings", "Status", ""), "None");
  EXPECT_EQ(status.ReadString("Settings", "Present", ""), "1");
}

// A package name from the database names files in the download and work
// folders: one that is no single safe file name is never offered, and the
// next offer of the device wins instead.
TEST_F(ScanTest, APackageNameThatLeavesItsFolderIsNeverOffered) {
  // The names cover folder climbing, a trailing dot, a reserved device name, a stream colon,
  // slashes and backslashes, and an empty key after the underscore. In every case the second offer
  // must win.
  const char* kNames[] = {
      "109_../../../../../x.zip", "109_.../.../x.zip", "109_x.zip.", "109_CON", "109_x.zip:s",
      "1/../../x_x.zip",          "109_\\.\\x.zip",    "109_"};
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    Prepare(json::array({IntelCard()}),
            {CardOffer("12.10.29.0", "2014-03-02", name),
             CardOffer("12.10.28.0", "2014-03-01", "101_intel_lan.zip")});
    Scan();
    const TMemIniFile scan = Work("Scan.ini");
    EXPECT_EQ(scan.ReadString("1", "FName", ""), "101_intel_lan.zip");
    EXPECT_FALSE(scan.SectionExists("2"));
    // These are the places where the climbing names would have put their records.
    EXPECT_FALSE(platform::FileExists("C:\\x.zip.pre"));
    EXPECT_FALSE(platform::FileExists("C:\\x.zip.status"));
    // The log is flushed first, so the refusal line is on disk before it is read.
    XLog::Flush();
    EXPECT_THAT(ReadLogFileLines(GetFolders().core_work + "program_error.log"),
                Contains(HasSubstr("Unsafe package name refused")));
    std::vector<platform::FindData> found;
    platform::FindFiles(GetFolders().core_work + "*.pre", &found);
    // The only .pre file in the work folder is the winning package's.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "intel_lan.zip.pre");
  }
}

// Each row runs on a fresh machine. It records the DevicesPlus status line expected and whether
// Scan.ini gets a device section.
TEST_F(ScanTest, OutcomesOfTheDecisions) {
  struct Row {
    const char* what;
    std::vector<testing::Offer> offers;
    const char* status;  // DevicesPlus "Status=", or null for no block
    int scan_sections;
  };
  testing::Offer other_vendor = CardOffer("12.0.0.0", "2014-01-01");
  other_vendor.vendor = "REALTEK";
  other_vendor.id = "PCI\\VEN_8086&DEV_1502";  // a reduced ID: no loose acceptance
  other_vendor.device_description = "Realtek thing";
  // Dated and versioned below the installed driver, so it matches but is not newer.
  testing::Offer older = CardOffer("10.0.0.0", "2010-01-01");
  const Row rows[] = {
      {"newer", {CardOffer("12.10.29.0", "2014-03-02")}, "Status=Success", 1},
      {"vendor declined", {other_vendor}, "Status=Vendor", 0},
      {"accepted, not newer", {older}, "Status=VerDots", 0},
      {"two packages, one winner",
       {CardOffer("12.10.29.0", "2014-03-02", "100_intel_lan.zip"),
        CardOffer("12.11.0.0", "2014-06-02", "101_intel_lan_new.zip")},
       "Status=Success",
       1},
      {"nothing in the database", {}, nullptr, 0},
  };
  for (const Row& r : rows) {
    Prepare(json::array({IntelCard()}), r.offers);
    Scan();
    // The file is checked first, because an empty database leaves no DevicesPlus.ini to read.
    const std::vector<std::string> plus =
        platform::FileExists(GetFolders().core_work + "DevicesPlus.ini")
            ? PlusLines()
            : std::vector<std::string>();
    if (r.status) {
      EXPECT_THAT(plus, Contains(r.status)) << r.what;
    } else {
      EXPECT_TRUE(plus.empty()) << r.what << ": no candidates, no block";
    }
    EXPECT_EQ(Work("Scan.ini").SectionExists("1"), r.scan_sections == 1) << r.what;
    // Even with two packages, at most one offer per device reaches Scan.ini.
    EXPECT_FALSE(Work("Scan.ini").SectionExists("2")) << r.what;
  }
}

TEST_F(ScanTest, AnInstalledPackageIsPendingOrSkipped) {
  const std::string hash(32, 'a');
  // Installed with success from another database: shown as pending, no section.
  Prepare(json::array({IntelCard()}), {CardOffer("12.10.29.0", "2014-03-02")});
  // InstalledVersion holds the offer's hash, the same 32 'a' that CardOffer gives a .zip file.
  WritePseudoEnumRegistryStringProperty(kCard, "InstalledVersion", hash);
  WritePseudoEnumRegistryStringProperty(kCard, "InstalledStatus", "1");
  // 2015-09-01 is older than the database's 2015-10-01, so the install came from another database.
  WritePseudoEnumRegistryStringProperty(kCard, "InstalledBaseDate", "2015-09-01");
  Scan();
  EXPECT_THAT(PlusLines(), Contains("Status=Pending"));
  EXPECT_FALSE(Work("Scan.ini").SectionExists("1"));
  // Installed without success: listed as pending, not counted.
  Prepare(json::array({IntelCard()}), {CardOffer("12.10.29.0", "2014-03-02")});
  WritePseudoEnumRegistryStringProperty(kCard, "InstalledVersion", hash);
  WritePseudoEnumRegistryStringProperty(kCard, "InstalledStatus", "0");
  Scan();
  EXPECT_EQ(Work("Scan.ini").ReadString("1", "IsPending", ""), "1");
  // A failed install is written with IsPending=1 but not counted as found.
  EXPECT_EQ(last_found_, 0);
  // Installed with success from this very database: not looked at again.
  Prepare(json::array({IntelCard()}), {CardOffer("12.10.29.0", "2014-03-02")});
  WritePseudoEnumRegistryStringProperty(kCard, "InstalledStatus", "1");
  // This matches the database's own date, so the device is skipped and no DevicesPlus.ini is
  // written.
  WritePseudoEnumRegistryStringProperty(kCard, "InstalledBaseDate", "2015-10-01");
  Scan();
  EXPECT_FALSE(platform::FileExists(GetFolders().core_work + "DevicesPlus.ini"));
}

// A package marked Installed is reopened when it is offered again. It becomes Downloaded if its
// zip is in the drivers folder, otherwise New.
TEST_F(ScanTest, AnOfferedPackageThatWasInstalledIsReopened) {
  for (const bool downloaded : {false, true}) {
    Prepare(json::array({IntelCard()}), {CardOffer("12.10.29.0", "2014-03-02")});
    pc_->WriteFile(GetFolders().core_work + "intel_lan.zip.status",
                   "[Settings]\r\nStatus=Installed\r\n");
    if (downloaded)
      pc_->WriteFile(GetFolders().core_drivers + "intel_lan.zip", "zip");
    Scan();
    EXPECT_EQ(Work("intel_lan.zip.status").ReadString("Settings", "Status", ""),
              downloaded ? "Downloaded" : "New");
  }
}

TEST_F(ScanTest, CancellingKeepsWhatWasFound) {
  // Two cards share the same IDs; the second is renamed so their sections can be told apart.
  json devices =
      json::array({IntelCard(), IntelCard("PCI\\VEN_8086&DEV_1502&SUBSYS_04AA1028&REV_04\\OTHER")});
  devices[1]["description"] = "Second card";
  Prepare(devices, {CardOffer("12.10.29.0", "2014-03-02")});
  // Marks the machine as a debug PC, which makes an ended scan leave a Debug_*_scan.zip backup, as
  // the empty-list test below shows.
  pc_->WriteFile("C:\\debug.pc", "");
  // The cancel comes at the second device report, after the first device has been handled.
  Scan([](int, int processed) { return processed == 2; });
  EXPECT_EQ(codes_.back(), kScanCancelled);
  EXPECT_TRUE(Work("Scan.ini").SectionExists("1")) << "the first device's section";
  EXPECT_FALSE(Work("Scan.ini").SectionExists("2"));
  std::vector<platform::FindData> backups;
  platform::FindFiles(GetFolders().core_work + "Debug_*.zip", &backups);
  EXPECT_TRUE(backups.empty()) << "no debug backup of a cancelled scan";
}

// With no devices there is no device report, only the end report. Scan.ini keeps just Settings and
// Errors, and the debug backup is still made.
TEST_F(ScanTest, AnEmptyDeviceListStillEnds) {
  Prepare(json::array(), {CardOffer("12.10.29.0", "2014-03-02")});
  pc_->WriteFile("C:\\debug.pc", "");
  Scan();
  EXPECT_EQ(codes_, (std::vector<int>{kScanEnded}));
  EXPECT_EQ(last_found_, 0);
  EXPECT_FALSE(platform::FileExists(GetFolders().core_work + "DevicesPlus.ini"));
  EXPECT_EQ(Work("Scan.ini").ReadSections(), (std::vector<std::string>{"Settings", "Errors"}));
  std::vector<platform::FindData> backups;
  platform::FindFiles(GetFolders().core_work + "Debug_*_scan.zip", &backups);
  EXPECT_EQ(backups.size(), 1u);
}

// Only kScanFailed is reported; not even a device report comes before it.
TEST_F(ScanTest, WithoutADatabaseTheScanFails) {
  Prepare(json::array({IntelCard()}), {});
  platform::DeleteFile(DefaultDatabasePath());
  Scan();
  EXPECT_EQ(codes_, (std::vector<int>{kScanFailed}));
  XLog::Flush();
  EXPECT_THAT(ReadLogFileLines(GetFolders().core_work + "program.log"),
              Contains(HasSubstr("GenerateDriverResult MESS: BasePath not found")));
}

// A database whose tables cannot be read fails the scan (code 4) instead of
// every lookup failing quietly into "no outdated driver".
TEST_F(ScanTest, AnUnreadableDatabaseFailsTheScan) {
  // An empty file, 64 KiB of zero bytes, and plain text. Each one must fail the scan.
  const std::string kBroken[] = {std::string(), std::string(65536, '\0'), "junk"};
  for (const std::string& broken : kBroken) {
    SCOPED_TRACE(broken.size());
    // codes_ is cleared because the same fixture object is reused for each case.
    codes_.clear();
    Prepare(json::array({IntelCard()}), {CardOffer("12.10.29.0", "2014-03-02")});
    pc_->WriteFile(DefaultDatabasePath(), broken);
    Scan();
    EXPECT_EQ(codes_, (std::vector<int>{kScanFailed}));
  }
  // A database without the drivers table, its settings intact.
  codes_.clear();
  Prepare(json::array({IntelCard()}), {CardOffer("12.10.29.0", "2014-03-02")});
  {
    SqliteDatabase db;
    ASSERT_TRUE(db.Open(DefaultDatabasePath(), false, nullptr));
    ASSERT_TRUE(db.Execute("DROP TABLE drivers"));
  }
  Scan();
  EXPECT_EQ(codes_, (std::vector<int>{kScanFailed}));
  XLog::Flush();
  EXPECT_THAT(ReadLogFileLines(GetFolders().core_work + "program_error.log"),
              Contains(HasSubstr("Database cannot be read")));
}

TEST_F(ScanTest, AnEnglishFirstScanCollectsTheSnapshot) {
  // The card carries the database's own version and vendor, so only the date differs.
  json card = IntelCard();
  // The database's version and vendor, but dated three days later.
  card["driver"]["version"] = "12.10.29.0";
  card["driver"]["date"] = "2014-02-27";
  for (const char* language : {"Deutsch (Deutschland)", "English (United States)"}) {
    Prepare(json::array({card}), {CardOffer("12.10.29.0", "2014-03-02")},
            {{"os", {{"ui_language", language}}}});
    Scan();
    // A snapshot is written only when the UI language begins with "English".
    const bool english = std::string(language).rfind("English", 0) == 0;
    EXPECT_EQ(platform::FileExists(GetFolders().core_work + "snapshot_send"), english) << language;
    EXPECT_EQ(platform::FileExists(GetFolders().core_work + "Snapshot.ini"), english) << language;
    if (english) {
      const TMemIniFile snapshot = Work("Snapshot.ini");
      EXPECT_EQ(snapshot.ReadString("1", "request_type", ""), "date");
      EXPECT_EQ(snapshot.ReadString("1", "date_user", ""), "2014-02-27");
      EXPECT_EQ(snapshot.ReadString("1", "date_base", ""), "2014-03-02");
      EXPECT_EQ(snapshot.ReadString("1", "os_id", ""), "7_64");
      EXPECT_EQ(snapshot.ReadString("1", "created", ""), "program");
    }
  }
}

// The lookups ahead and the saving beside the walk change nothing in what
// the scan writes: the same files with the same bytes as a scan on one thread.
TEST_F(ScanTest, HelperThreadsChangeNothingInTheResultFiles) {
  json cards = json::array();
  std::vector<testing::Offer> offers;
  // Forty cards with three offers each. Package names repeat every 12 devices, so several devices
  // share one package. The k == 2 offer uses the reduced ID.
  for (int i = 0; i < 40; ++i) {
    const std::string dev = std::to_string(1000 + i);
    json card = IntelCard("PCI\\VEN_8086&DEV_" + dev + "&SUBSYS_04AA1028&REV_04\\3&1&0&" + dev);
    card["hardware_ids"] = {"PCI\\VEN_8086&DEV_" + dev + "&SUBSYS_04AA1028&REV_04",
                            "PCI\\VEN_8086&DEV_" + dev};
    card["description"] = "Intel network card " + dev;
    cards.push_back(card);
    for (int k = 0; k < 3; ++k) {
      testing::Offer o =
          CardOffer(k == 0 ? "11.1.0.0" : "12." + std::to_string(i % 7) + ".0." + std::to_string(k),
                    "2014-0" + std::to_string(1 + k) + "-1" + std::to_string(i % 10),
                    std::to_string(100 + i % 12) + "_intel_" + std::to_string(i % 12) + ".zip");
      o.id = k == 2 ? "PCI\\VEN_8086&DEV_" + dev
                    : "PCI\\VEN_8086&DEV_" + dev + "&SUBSYS_04AA1028&REV_04";
      offers.push_back(o);
    }
  }
  std::map<std::string, std::string> alone, beside;
  Prepare(cards, offers);
  // The two runs differ only in the tuning flag. Every other input, including the fresh machine
  // and database, is rebuilt the same way.
  Scan({}, ScanTuning{false});
  alone = WorkFiles();
  Prepare(cards, offers);
  Scan({}, ScanTuning{true});
  beside = WorkFiles();
  ASSERT_GT(alone.count("Scan.ini"), 0u);
  EXPECT_GT(alone.count("intel_3.zip.pre"), 0u);
  EXPECT_GT(alone.count("Snapshot.ini"), 0u);
  // Both runs must give the same file names and, after the time lines are dropped, the same bytes.
  EXPECT_EQ(alone.size(), beside.size());
  for (const auto& [name, text] : alone)
    EXPECT_EQ(beside[name], text) << name;
}

TEST_F(ScanTest, TheJobReportsThroughTheMainThread) {
  Prepare(json::array({IntelCard()}), {CardOffer("12.10.29.0", "2014-03-02")});
  std::vector<int> codes;
  bool on_main = true;
  const auto main_id = std::this_thread::get_id();
  TGenerateJob job;
  // TGenerateJob scans on another thread but must deliver every callback on the thread that
  // started it.
  job.GetDriverResult(0, [&](int code, const std::string&, bool*, int, int, int) {
    on_main = on_main && std::this_thread::get_id() == main_id;
    codes.push_back(code);
  });
  EXPECT_TRUE(job.IsGenerateInProgress());
  // This second request arrives while the first is running and gets no reports, so no code of 100
  // or more ever appears.
  job.GetDriverResult(
      0, [&](int code, const std::string&, bool*, int, int, int) { codes.push_back(100 + code); });
  // The loop runs until the last code is kScanEnded or any code numbered above it.
  MainThread::RunLoop([&] { return !codes.empty() && codes.back() >= kScanEnded; });
  ASSERT_TRUE(WaitForGenerateThread(20000));
  EXPECT_TRUE(on_main);
  EXPECT_EQ(codes, (std::vector<int>{kScanStarting, kScanDevice, kScanEnded}))
      << "a second scan did not start";
  EXPECT_FALSE(job.IsGenerateInProgress());
  bool vetoed = false;
  // Vetoing at kScanStarting ends the job before the call returns, so vetoed is already true
  // without running the main loop.
  job.GetDriverResult(0, [&](int code, const std::string&, bool* cancel, int, int, int) {
    if (code == kScanStarting)
      *cancel = true;
    if (code == kScanCancelled)
      vetoed = true;
  });
  EXPECT_TRUE(vetoed);
  EXPECT_FALSE(job.IsGenerateInProgress());
}

// The scan's first device report, in a child process: the previous scan's
// files are there, the new ones not yet saved. The child tells its parent
// through a pipe and waits there to be killed.
[[noreturn]] void ScanUntilKilled(int to_parent) {
  testing::StartProgramCore();
  SnapshotCollector snapshot;
  testing::MakeDriverDatabase(DefaultDatabasePath(), {CardOffer("12.10.29.0", "2014-03-02")},
                              {{"date", "2015-10-01"}, {"plain", "0"}}, {{"8086", "INTEL"}});
  auto scan = [&](bool stop_in_it) {
    GenerateDevicesList("Devices.ini", [] { CreateBaseIndexes(); });
    GenerateDriverResult(0, ScanPaths(), "", snapshot,
                         [&](int code, const std::string&, bool*, int, int, int) {
                           if (stop_in_it && code == kScanDevice) {
                             // sizeof line - 1 leaves out the terminating NUL.
                             const char line[] = "scanning\n";
                             if (write(to_parent, line, sizeof line - 1) < 0)
                               _exit(3);
                             for (;;)
                               pause();
                           }
                         },
                         {});
  };
  scan(false);
  const std::string work = GetFolders().core_work + "\n";
  if (write(to_parent, work.data(), work.size()) < 0)
    _exit(3);
  scan(true);
  // This is reached only if the second scan returns without a device report.
  _exit(2);
}

// Killed (kill -9) in the middle of a scan, the program leaves the last
// scan's result files as they were: the new ones replace them in one rename
// at the end, and nothing deletes them before.
TEST(KilledScanTest, TheLastResultFilesStayWhole) {
  testing::TempMachine pc(json{{"devices", json::array({IntelCard()})}});
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_ends[0]);
    ScanUntilKilled(pipe_ends[1]);
  }
  // The parent closes its write end, so if the child dies early, fgets sees end of file and
  // returns null instead of blocking.
  close(pipe_ends[1]);
  FILE* from_child = fdopen(pipe_ends[0], "r");
  char line[4096];
  ASSERT_NE(fgets(line, sizeof line, from_child), nullptr) << "the first scan did not end";
  // Drops the trailing newline the child appended to the path.
  const std::string work = std::string(line, strlen(line) - 1);
  std::map<std::string, std::string> before;
  for (const char* name : {"Scan.ini", "DevicesPlus.ini", "Devices.ini"})
    before[name] = pc.ReadFile(work + name);
  ASSERT_FALSE(before["Scan.ini"].empty());
  ASSERT_FALSE(before["DevicesPlus.ini"].empty());
  ASSERT_NE(fgets(line, sizeof line, from_child), nullptr) << "the second scan did not report";
  EXPECT_STREQ(line, "scanning\n");
  // SIGKILL cannot be caught, so no cleanup code runs in the child.
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  fclose(from_child);
  // Scan.ini and DevicesPlus.ini must match the first scan byte for byte. Devices.ini only has to
  // be non-empty.
  EXPECT_EQ(pc.ReadFile(work + "Scan.ini"), before["Scan.ini"]);
  EXPECT_EQ(pc.ReadFile(work + "DevicesPlus.ini"), before["DevicesPlus.ini"]);
  EXPECT_FALSE(pc.ReadFile(work + "Devices.ini").empty());
}

}  // namespace
}  // namespace tav
