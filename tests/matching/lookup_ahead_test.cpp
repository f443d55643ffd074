// The lookups of a scan shared with a helper thread: every device gets the
// candidates FindDeviceCandidates gives it, whichever thread looked it up,
// also when devices are skipped, the walk stops early, or the helper cannot
// open the database.
#include "matching/lookup_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_engine.h"
#include "matching/candidate_lookup.h"
#include "matching/driver_database.h"
#include "tests/matching/test_database.h"
#include "tests/support/program_core.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

std::string Hex4(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// What tells two candidates apart in the result files.
std::string Describe(const TDriverList& list) {
  std::string text;
  for (const TDriverItem& c : list) {
    text += c.HID + "|" + c.hid_raw + "|" + std::to_string(c.HIDindex) + "|" +
            std::to_string(c.HIDInfIndex) + "|" + c.Version + "|" + c.Link + "|" +
            std::to_string(c.Date) + "|" + (c.IsFullHID ? "F" : "R") +
            (c.IsRegularHID ? "H" : "C") + "\n";
  }
  return text;
}

class LookupAheadTest : public ::testing::Test {
 protected:
  static constexpr int kDevices = 150;

  void SetUp() override {
    testing::StartProgramCore();
    // Every device has offers through its complete ID and its reduced ID;
    // every third one none at all.
    std::vector<testing::Offer> offers;
    for (int i = 0; i < kDevices; ++i) {
      const std::string reduced = "PCI\\VEN_8086&DEV_" + Hex4(i);
      devices_.push_back({reduced + "&SUBSYS_0000" + Hex4(i) + ",PCI\\VEN_8086&DEV_" + Hex4(i),
                          "PCI\\VEN_8086&CC_0200,PCI\\CC_0200"});
      if (i % 3 == 2)
        continue;
      for (int k = 0; k < 3; ++k) {
        testing::Offer o;
        o.id = k == 0 ? reduced + "&SUBSYS_0000" + Hex4(i) : reduced + "&SUBSYS_1111" + Hex4(k);
        o.version = "1." + std::to_string(i) + "." + std::to_string(k);
        o.file = std::to_string(100 + i) + "_package" + std::to_string(i) + ".zip";
        offers.push_back(o);
      }
    }
    path_ = DefaultDatabasePath();
    testing::MakeDriverDatabase(path_, offers);
    ASSERT_TRUE(CreateBaseIndexes(path_));
    std::string error;
    ASSERT_TRUE(db_.Open(path_, true, &error)) << error;
    for (const LookupAhead::DeviceIds& d : devices_) {
      SqliteDatabase own;
      ASSERT_TRUE(own.Open(path_, true, &error));
      expected_.push_back(Describe(FindDeviceCandidates(own, d.regular, d.compatible, "7", false)));
    }
  }
  void TearDown() override {
    db_.Close();
    XLog::Stop();
  }

  testing::TempMachine pc_;
  std::vector<LookupAhead::DeviceIds> devices_;
  std::vector<std::string> expected_;
  std::string path_;
  SqliteDatabase db_;
};

TEST_F(LookupAheadTest, EveryDeviceGetsItsOwnCandidates) {
  for (const bool helper : {true, false}) {
    SCOPED_TRACE(helper ? "with the helper" : "on the walk alone");
    LookupAhead lookups(db_, path_, devices_, "7", false, helper);
    int with_candidates = 0;
    for (size_t i = 0; i < devices_.size(); ++i) {
      const std::string got = Describe(lookups.Take(i));
      EXPECT_EQ(got, expected_[i]) << "device " << i;
      with_candidates += got.empty() ? 0 : 1;
    }
    EXPECT_EQ(with_candidates, 100);
  }
}

TEST_F(LookupAheadTest, SkippedDevicesAndAnEarlyStop) {
  LookupAhead lookups(db_, path_, devices_, "7", false, true);
  for (size_t i = 0; i < 60; ++i) {
    if (i % 4 == 1) {
      lookups.Skip(i);
      continue;
    }
    EXPECT_EQ(Describe(lookups.Take(i)), expected_[i]) << "device " << i;
  }
  lookups.Stop();
  // After a stop the walk looks up what it still asks for itself.
  EXPECT_EQ(Describe(lookups.Take(70)), expected_[70]);
  EXPECT_EQ(Describe(lookups.Take(149)), expected_[149]);
}

TEST_F(LookupAheadTest, AHelperWithoutTheDatabaseLeavesTheLookupsToTheWalk) {
  LookupAhead lookups(db_, "C:\\No\\Such\\Drivers64.db", devices_, "7", false, true);
  for (size_t i = 0; i < devices_.size(); ++i)
    EXPECT_EQ(Describe(lookups.Take(i)), expected_[i]) << "device " << i;
}

}  // namespace
}  // namespace tav
