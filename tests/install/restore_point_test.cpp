// Restore points on a virtual PC: WMI's rows, the program's own value, the
// once-a-day rule and the begin/end pair.
#include "install/restore_point.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/log_engine.h"
#include "platform/registry.h"
#include "tests/support/program_core.h"
#include "tests/support/temp_machine.h"
#include "vpc/current_pc.h"
#include "vpc/setup/restore_points.h"

namespace tav {
namespace {

// Stores the given time as the program's own last-restore-point record: the DateTime's 8 bytes as
// they lie in memory, written as the binary value "LastRestorePoint" under kLastRestorePointKey of
// the local machine.
void WriteLastRestorePoint(DateTime when) {
  platform::RegistryKey key;
  // An ASSERT in a void helper only returns from the helper, so a failed key creation still lets
  // the calling test run on.
  ASSERT_EQ(key.Create(platform::RegRoot::kLocalMachine, kLastRestorePointKey), 0);
  std::vector<uint8_t> bytes(8);
  std::memcpy(bytes.data(), &when, 8);
  key.SetValue("LastRestorePoint", platform::RegValue::Binary(bytes));
}

TEST(RestorePointTest, WmiTimeIsTakenAsUtcWithoutItsOffset) {
  DateTime local = 0;
  // The text's +120 offset is ignored and only the 60 passed in shifts the time, so 03:04:05 on 2
  // January comes back as 02:04:05 on the same day.
  ASSERT_TRUE(WmiTextToLocal("20240102030405.000000+120", 60, &local));
  const DateParts p = DecodeDateTime(local);
  EXPECT_EQ(p.year, 2024);
  EXPECT_EQ(p.day, 2);
  EXPECT_EQ(p.hour, 2);
  EXPECT_EQ(p.minute, 4);
  EXPECT_EQ(p.second, 5);
  // Month 13 is no date, so the conversion fails.
  EXPECT_FALSE(WmiTextToLocal("20241340030405.000000-000", 0, &local));
}

TEST(RestorePointTest, OneADayAndCancelledPointsDoNotCount) {
  testing::TempMachine pc(
      {{"restore_points", {{{"description", "Cancelled"}, {"type", 13}, {"time", "2099-01-01"}}}}});
  testing::StartProgramCore();
  // Only a cancelled point in WMI: the program's own value decides.
  WriteLastRestorePoint(Now() - 23.0 / 24);
  EXPECT_FALSE(AllowCreateRestorePoint());
  // Refusing under the once-a-day rule still reports true; the list keeps its single cancelled
  // row.
  EXPECT_TRUE(CreateRestorePoint());  // nothing made
  EXPECT_EQ(vpc::ListRestorePoints(vpc::CurrentPc::Get()).size(), 1u);
  // 25 hours ago is more than a day, so a point may be made again.
  WriteLastRestorePoint(Now() - 25.0 / 24);
  EXPECT_TRUE(AllowCreateRestorePoint());
  EXPECT_TRUE(CreateRestorePoint());
  const auto points = vpc::ListRestorePoints(vpc::CurrentPc::Get());
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].description, "Restore point");
  // The new point takes sequence 2, after the cancelled row.
  EXPECT_EQ(points[1].sequence, 2u);
  // The new point is in WMI now: no second one today.
  EXPECT_FALSE(AllowCreateRestorePoint());
  // A manual point is made although the once-a-day rule refuses one, and it carries its own
  // description.
  EXPECT_TRUE(CreateManualRestorePoint());
  EXPECT_EQ(vpc::ListRestorePoints(vpc::CurrentPc::Get()).back().description,
            "Tavrolin restore point");
  XLog::Stop();
}

TEST(RestorePointTest, SwitchedOffRestoreMakesNone) {
  testing::TempMachine pc;
  testing::StartProgramCore();
  platform::RegistryKey key;
  ASSERT_EQ(key.Create(platform::RegRoot::kLocalMachine, kSystemRestoreKey), 0);
  // DisableSR = 1 switches restore off, and then both the manual and the real creation fail.
  key.SetValue("DisableSR", platform::RegValue::Dword(1));
  EXPECT_TRUE(RestorePointsDisabled());
  EXPECT_FALSE(CreateManualRestorePoint());
  EXPECT_FALSE(CreateRestorePointReal());
  XLog::Stop();
}

}  // namespace
}  // namespace tav
