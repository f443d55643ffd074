// Every device of the PC through one device information set, whatever
// devices the system has: each element answers for its instance ID, its
// registry properties and its node status the way SetupAPI does.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/device_manager.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "tests/support/temp_machine.h"

namespace tav::platform {
namespace {

TEST(DeviceEnumerationTest, EveryElementAnswersForItsIdPropertiesAndStatus) {
  testing::TempMachine pc;
  DeviceInfoSet set;
  int32_t error = 0;
  ASSERT_TRUE(set.CreateForAllDevices(&error)) << error;
  std::set<std::string> ids;
  DeviceInfoData element;
  uint32_t index = 0;
  for (; set.EnumDeviceInfo(index, &element, &error); ++index) {
    std::string id;
    ASSERT_TRUE(set.GetDeviceInstanceId(element, &id, &error))
        << "element " << index << ": " << error;
    EXPECT_TRUE(ids.insert(FoldCase(id)).second) << "listed twice: " << id;
    // "{...}", or nothing for a device of no class.
    EXPECT_TRUE(element.class_guid.empty() || element.class_guid.size() == 38u) << id;
    // A registry property is either there, with its registry type, or
    // missing with the invalid-data error.
    PropertyValue hardware_ids;
    if (set.GetDeviceRegistryProperty(element, spdrp::kHardwareId, &hardware_ids, &error))
      EXPECT_EQ(hardware_ids.type, static_cast<uint32_t>(RegType::kMultiSz)) << id;
    else
      EXPECT_EQ(error, win_error::kInvalidData) << id;
    // Absent devices are in the set too; their node is not.
    uint32_t status = 0, problem = 0;
    const uint32_t rc = GetDevNodeStatus(element.dev_inst, &status, &problem);
    EXPECT_TRUE(rc == cr::kSuccess || rc == cr::kNoSuchDevnode) << id << ": " << rc;
  }
  EXPECT_EQ(error, win_error::kNoMoreItems);
  if (index == 0)
    GTEST_SKIP() << "the system lists no devices";
  EXPECT_TRUE(set.Destroy(&error));
  EXPECT_FALSE(set.IsValid());
}

TEST(DeviceEnumerationTest, ClassesAreListedAndDescribed) {
  testing::TempMachine pc;
  std::vector<std::string> guids;
  int32_t error = 0;
  ASSERT_TRUE(GetClassGuids(&guids, &error)) << error;
  if (guids.empty())
    GTEST_SKIP() << "the system has no setup classes installed";
  size_t described = 0;
  for (const std::string& guid : guids) {
    std::string description;
    if (GetClassDescription(guid, &description, &error))
      described += description.empty() ? 0 : 1;
  }
  EXPECT_GT(described, 0u);
  std::string description;
  EXPECT_FALSE(GetClassDescription("not a class", &description, &error));
}

}  // namespace
}  // namespace tav::platform
