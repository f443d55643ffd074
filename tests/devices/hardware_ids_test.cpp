/*
 * Checks how a hardware ID is cut down to its bus and vendor/device part, and how a list of
 * NUL-separated IDs is read into a raw and a reduced comma list. The list tests build their input
 * with MultiSz and pass a length that may stop short of the buffer's end. ParseHardwareIdList also
 * fills the caller's vector with the distinct reduced IDs.
 */
#include "devices/hardware_ids.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace tav {
namespace {

TEST(HardwareIdsTest, Reduction) {
  struct Row {
    const char* id;
    const char* reduced;
  };
  // Letters are upper-cased and the tags after the vendor and device parts (SUBSYS, REV, CC, MI)
  // are dropped; for HDAUDIO the FUNC part before the vendor goes too. ACPI and "*" IDs come back
  // unchanged, double quotes are doubled and "&&" becomes one "&".
  const Row rows[] = {
      {"PCI\\VEN_8086&DEV_1C3A&SUBSYS_04AA1028&REV_04", "PCI\\VEN_8086&DEV_1C3A"},
      {"pci\\ven_8086&dev_1c3a&cc_0780", "PCI\\VEN_8086&DEV_1C3A"},
      {"USB\\VID_046D&PID_C52B&MI_00", "USB\\VID_046D&PID_C52B"},
      {"USB\\VID_046D&PID_C52B&REV_1200", "USB\\VID_046D&PID_C52B"},
      {"HDAUDIO\\FUNC_01&VEN_10EC&DEV_0887&SUBSYS_102804AA&REV_1003", "HDAUDIO\\VEN_10EC&DEV_0887"},
      {"ACPI\\PNP0A08", "ACPI\\PNP0A08"},
      {"*PNP0F13", "*PNP0F13"},
      {"VEN_8086&DEV_1C3A", "VEN_8086&DEV_1C3A"},  // no "\": nothing before the vendor part
      // Always eight characters from each tag, whatever follows.
      {"PCI\\VEN_80&DEV_1", "PCI\\VEN_80&D&DEV_1"},
      {"ROOT\\\"QUOTED\"", "ROOT\\\"\"QUOTED\"\""},
      {"SW\\A&&B", "SW\\A&B"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ReduceHardwareId(row.id), row.reduced) << row.id;
  }
}

// Each ID ends in a NUL and the list in one more: {"A\\B"} gives A, \, B, NUL, NUL, size 5.
std::u16string MultiSz(std::initializer_list<const char*> ids) {
  std::u16string buffer;
  for (const char* id : ids) {
    buffer += Utf8ToUtf16(id);
    buffer.push_back(0);
  }
  buffer.push_back(0);
  return buffer;
}

// The two VID/PID IDs differ only in their last tag, so raw keeps both but reduced has them once.
TEST(HardwareIdsTest, ListParseKeepsRawIdsAndReducesOnce) {
  const std::u16string buffer =
      MultiSz({"USB\\VID_046D&PID_C52B&REV_1200", "usb\\vid_046d&pid_c52b&mi_01",
               "USB\\Class_03&SubClass_01", "USB\\Class_03"});
  // "stale" must be gone afterwards, which shows the vector is cleared before the three distinct
  // reduced IDs go in.
  std::vector<std::string> seen = {"stale"};
  const HardwareIdLists lists = ParseHardwareIdList(buffer, buffer.size(), &seen);
  EXPECT_EQ(
      lists.raw,
      "USB\\VID_046D&PID_C52B&REV_1200,USB\\VID_046D&PID_C52B&MI_01,USB\\CLASS_03&SUBCLASS_01,"
      "USB\\CLASS_03");
  EXPECT_EQ(lists.reduced, "USB\\VID_046D&PID_C52B,USB\\CLASS_03&SUBCLASS_01,USB\\CLASS_03");
  EXPECT_EQ(seen.size(), 3u) << "the caller's list is cleared first";
}

TEST(HardwareIdsTest, ListParseStopsAtTheLengthAndAtADoubleNul) {
  std::u16string buffer = MultiSz({"ACPI\\PNP0A08", "*PNP0A03"});
  std::vector<std::string> seen;
  // ACPI\PNP0A08 has 12 characters, so a length of 5 stops inside it before its NUL.
  EXPECT_EQ(ParseHardwareIdList(buffer, 5, &seen).raw, "")
      << "an ID cut by the length is not ended";
  // 13 covers the first ID and its NUL but nothing of the second.
  EXPECT_EQ(ParseHardwareIdList(buffer, 13, &seen).raw, "ACPI\\PNP0A08");
  // Joining two lists puts a double NUL after A\B, which ends the list even though the length
  // reaches NOT\SEEN.
  buffer = MultiSz({"A\\B"}) + MultiSz({"NOT\\SEEN"});
  EXPECT_EQ(ParseHardwareIdList(buffer, buffer.size(), &seen).raw, "A\\B");
  EXPECT_EQ(ParseHardwareIdList(u"", 0, &seen).raw, "");
}

}  // namespace
}  // namespace tav
