// The identity of a device across scans: the digest of its prepared IDs.
#include "matching/device_id.h"

#include <gtest/gtest.h>

#include "tests/support/temp_machine.h"

namespace tav {
namespace {

TEST(DeviceIdTest, TheWideStringDigestOfThePreparedIds) {
  testing::TempMachine pc;
  EXPECT_EQ(GenerateDeviceID("a\"&&b"), GenerateDeviceID("A\"&&B"));
  EXPECT_EQ(GenerateDeviceID("A,B"), GenerateDeviceID("AB"));
  EXPECT_EQ(GenerateDeviceID(""), "");
}

// The digests are stored by one scan and compared by a later one, so their
// values are part of the records' format. Each is the MD5 of the first N
// bytes of the joined prepared IDs in UTF-16LE, N being their length in
// characters ("AB" digests the bytes 41 00).
TEST(DeviceIdTest, PinnedDigests) {
  testing::TempMachine pc;
  struct Row {
    const char* ids;
    const char* digest;
  };
  const Row rows[] = {
      {"A,B", "8214d1003f68a7d9b0356c0cbd7eee1a"},
      {"PCI\\VEN_8086&DEV_1C3A&SUBSYS_04AA1028&REV_04,PCI\\VEN_8086&DEV_1C3A",
       "3a6e05a6d94d445a72ebded4045c3bc9"},
      {"usb\\vid_0bda&pid_8153,USB\\CLASS_FF", "9a721e01b35f628696208593bad2c246"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(GenerateDeviceID(row.ids), row.digest) << row.ids;
}

}  // namespace
}  // namespace tav
