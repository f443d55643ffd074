/*
 * Tests the settings layer on a virtual PC: typed registry reads and writes, the start-up step
 * that writes defaults on a first run and counts later runs, the product values and the database
 * date. Each test's SetUp resets program state, resolves the fixed folders and calls InitParams
 * before any setting is read, so GetFolders and the settings key point into that PC's registry and
 * folders.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include "core/core_params.h"
#include "core/database_date.h"
#include "core/folders.h"
#include "core/main_thread.h"
#include "core/settings_access.h"
#include "platform/file_system.h"
#include "tests/support/program_core.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

using platform::RegRoot;
using platform::RegType;
using platform::RegValue;

constexpr RegRoot kHkcu = RegRoot::kCurrentUser;

// Writes a value with an exact registry type, bypassing the typed writers, so the readers meet
// types they must reject. A failed ASSERT leaves only this helper, not the test.
void SetRaw(std::string_view name, const RegValue& value) {
  platform::RegistryKey key;
  ASSERT_EQ(key.Create(kHkcu, kSettingsKey), 0);
  ASSERT_EQ(key.SetValue(name, value), 0);
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetProgramState();
    ResolveFixedFolders();
    InitParams("Tavrolin", "", "", false);
  }
  testing::TempMachine pc_;
};

// Value names are matched without regard to case, and strings come back trimmed. An expandable
// string is returned unexpanded. A string "5" reads as integer 0, a DWORD 7 reads as true but as
// an empty string, and a 3-byte binary reads as date 0. Writing under a missing deep key creates
// it.
TEST_F(SettingsTest, TypedReadsNeverFailAndRejectOtherTypes) {
  EXPECT_EQ(RegReadString(kHkcu, "SOFTWARE\\NoSuchKey", "x"), "");
  EXPECT_EQ(RegReadInteger(kHkcu, kSettingsKey, "missing"), 0);
  SetRaw("Text", RegValue::String("  padded \t"));
  SetRaw("Expand", RegValue::String("%APPDATA%", RegType::kExpandSz));
  SetRaw("nDownloads", RegValue::String("5"));
  SetRaw("Flag", RegValue::Dword(7));
  SetRaw("Date", RegValue::Binary({1, 2, 3}));
  EXPECT_EQ(RegReadString(kHkcu, kSettingsKey, "text"), "padded");
  EXPECT_EQ(RegReadString(kHkcu, kSettingsKey, "Expand"), "%APPDATA%");
  EXPECT_EQ(RegReadInteger(kHkcu, kSettingsKey, "nDownloads"), 0) << "a text is no integer";
  EXPECT_TRUE(RegReadBool(kHkcu, kSettingsKey, "Flag")) << "any non-zero reads as true";
  EXPECT_EQ(RegReadString(kHkcu, kSettingsKey, "Flag"), "");
  EXPECT_EQ(RegReadDate(kHkcu, kSettingsKey, "Date"), 0.0) << "not 8 bytes";
  RegWriteDate(kHkcu, kSettingsKey, "When", 42004.25);
  EXPECT_EQ(RegReadDate(kHkcu, kSettingsKey, "When"), 42004.25);
  RegWriteString(kHkcu, "SOFTWARE\\Tavrolin\\Deep\\Key", "v", "made");
  EXPECT_EQ(RegReadString(kHkcu, "SOFTWARE\\Tavrolin\\Deep\\Key", "v"), "made");
}

// On a first run AppStart and the run counter become 1 and the defaults are written. s_SmartDate
// is set to a day before now and LastUpdate to now, while ShowFeedbackMessage and s_Exec are not
// written.
TEST_F(SettingsTest, FirstRunWritesEveryDefault) {
  RunStartupSettingsStep();
  const RunningSettings& s = GetRunningSettings();
  EXPECT_EQ(s.run_counter, 1);
  EXPECT_EQ(RegReadInteger(kHkcu, kSettingsKey, "AppStart"), 1);
  EXPECT_EQ(RegReadInteger(kHkcu, kSettingsKey, "Language"), 1);
  EXPECT_EQ(RegReadInteger(kHkcu, kSettingsKey, "nDownloads"), 3);
  EXPECT_EQ(RegReadString(kHkcu, kSettingsKey, "BackupPath"), GetFolders().default_backup);
  EXPECT_EQ(RegReadString(kHkcu, kSettingsKey, "DownloadPath"), GetFolders().download);
  EXPECT_TRUE(RegReadBool(kHkcu, kSettingsKey, "TrayNotification"));
  EXPECT_TRUE(RegReadBool(kHkcu, kSettingsKey, "s_SmartScan"));
  EXPECT_TRUE(RegValueExists(kHkcu, kSettingsKey, "ProxyPassword"));
  EXPECT_FALSE(RegValueExists(kHkcu, kSettingsKey, "ShowFeedbackMessage"));
  EXPECT_FALSE(RegValueExists(kHkcu, kSettingsKey, "s_Exec"));
  const DateTime now = Now();
  EXPECT_NEAR(RegReadDate(kHkcu, kSettingsKey, "s_SmartDate"), now - 1.0, 0.01);
  EXPECT_NEAR(RegReadDate(kHkcu, kSettingsKey, "LastUpdate"), now, 0.01);
  EXPECT_EQ(RegReadString(kHkcu, kSettingsKey, "InstallationDate"),
            DateToStr(now, WorkFileFormatSettings()));
  EXPECT_EQ(s.n_downloads, 3);
}

// The second step reads AppStart 1 and counts it up to 2. The user's download count and backup
// path written in between are taken over rather than reset.
TEST_F(SettingsTest, LaterRunsCountAndKeepTheUsersChoices) {
  RunStartupSettingsStep();
  RegWriteInteger(kHkcu, kSettingsKey, "nDownloads", 5);
  RegWriteInteger(kHkcu, kSettingsKey, "Language", 4);
  RegWriteString(kHkcu, kSettingsKey, "BackupPath", "D:\\Backups\\");
  RunStartupSettingsStep();
  EXPECT_EQ(GetRunningSettings().run_counter, 2);
  EXPECT_EQ(RegReadInteger(kHkcu, kSettingsKey, "AppStart"), 2);
  EXPECT_EQ(GetRunningSettings().n_downloads, 5);
  EXPECT_EQ(GetFolders().backup, "D:\\Backups\\");
}

// With AppStart at 0 the step counts a first run again. Defaults such as nDownloads go back to 3,
// but Language is written only when missing, so the user's 4 stays.
TEST_F(SettingsTest, AppStartNotAboveZeroIsAFirstRunAgain) {
  RunStartupSettingsStep();
  RegWriteInteger(kHkcu, kSettingsKey, "nDownloads", 5);
  RegWriteInteger(kHkcu, kSettingsKey, "Language", 4);
  RegWriteInteger(kHkcu, kSettingsKey, "AppStart", 0);
  RunStartupSettingsStep();
  EXPECT_EQ(GetRunningSettings().run_counter, 1);
  EXPECT_EQ(RegReadInteger(kHkcu, kSettingsKey, "nDownloads"), 3) << "defaults are rewritten";
  EXPECT_EQ(RegReadInteger(kHkcu, kSettingsKey, "Language"), 4) << "Language only when missing";
}

TEST_F(SettingsTest, EmptyPathsAndZeroDownloadsKeepTheDefaults) {
  RunStartupSettingsStep();
  RegWriteString(kHkcu, kSettingsKey, "BackupPath", "");
  RegWriteInteger(kHkcu, kSettingsKey, "nDownloads", 0);
  // The running settings and backup folder are reset to their defaults first. The result then
  // shows that an empty BackupPath and a zero nDownloads are skipped, not merely left over from
  // the first step.
  GetRunningSettings() = RunningSettings();
  WritableFolders().backup = GetFolders().default_backup;
  RunStartupSettingsStep();
  EXPECT_EQ(GetFolders().backup, GetFolders().default_backup);
  EXPECT_EQ(GetRunningSettings().n_downloads, 3);
}

// By default the partner name is "Tavrolin". An empty AdsName reads as "UNKNOWN", and UseAds only
// takes effect once AdsDownloadURL2 holds an address.
TEST_F(SettingsTest, ProductValuesAndThePartnerName) {
  LoadProductValues();
  EXPECT_EQ(GetProductValues().ads_name, "Tavrolin");
  EXPECT_TRUE(GetProductValues().after_install_url_hidden);
  RegWriteString(kHkcu, kSettingsKey, "AdsName", "");
  RegWriteBool(kHkcu, kSettingsKey, "UseAds", true);
  LoadProductValues();
  EXPECT_EQ(GetProductValues().ads_name, "UNKNOWN");
  EXPECT_FALSE(GetProductValues().use_ads) << "no offer address: no offers";
  RegWriteString(kHkcu, kSettingsKey, "AdsDownloadURL2", "http://example.test/x");
  LoadProductValues();
  EXPECT_TRUE(GetProductValues().use_ads);
}

TEST_F(SettingsTest, DatabaseDatePrefersTheThirtyTwoBitFile) {
  const DateTime now = Now();
  // With no database file the date is the current time.
  EXPECT_NEAR(DatabaseDate(), now, 0.01) << "no database: now";
  const std::string work = GetFolders().core_work;
  pc_.WriteFile(work + "Drivers64.db", "64");
  pc_.WriteFile(work + "Drivers32.db", "32");
  platform::SetLastWriteTime(work + "Drivers64.db", DateTimeToFileTime(41000.5));
  platform::SetLastWriteTime(work + "Drivers32.db", DateTimeToFileTime(42000.75));
  // The 32-bit file's time 42000.75 wins over the 64-bit one and is cut to the whole day 42000.0.
  // Once it is deleted, the 64-bit file gives 41000.0.
  EXPECT_EQ(DatabaseDate(), 42000.0);
  platform::DeleteFile(work + "Drivers32.db");
  EXPECT_EQ(DatabaseDate(), 41000.0);
}

}  // namespace
}  // namespace tav
