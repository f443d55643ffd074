// Finding devices of a set by instance ID: the set index gives FindDevice's
// answer for every device of a PC, also when the set cannot be read whole.
#include "devices/device_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_engine.h"
#include "devices/device_properties.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "tests/support/program_core.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

using nlohmann::json;

class DeviceLookupTest : public ::testing::Test {
 protected:
  void Start(const json& overrides = json::object()) {
    pc_ = std::make_unique<testing::TempMachine>(overrides);
    testing::StartProgramCore();
    int32_t error = 0;
    ASSERT_TRUE(set_.CreateForAllDevices(&error)) << error;
  }
  void TearDown() override { XLog::Stop(); }

  // Every instance ID of the set, as written and in other letter cases,
  // and one that is not there.
  std::vector<std::string> Queries() const {
    std::vector<std::string> ids;
    platform::DeviceInfoData element;
    std::string id;
    int32_t error = 0;
    for (uint32_t i = 0;
         set_.EnumDeviceInfo(i, &element, &error) || error != win_error::kNoMoreItems; ++i) {
      if (set_.GetDeviceInstanceId(element, &id, &error)) {
        ids.push_back(id);
        ids.push_back(ToLowerAscii(id));
      }
      error = 0;
    }
    ids.push_back("PCI\\VEN_FFFF&DEV_FFFF\\NOT&HERE");
    return ids;
  }

  void ExpectSameAnswers() {
    DeviceSetIndex index(set_);
    const std::vector<std::string> queries = Queries();
    ASSERT_GT(queries.size(), 3u);
    for (const std::string& id : queries) {
      SCOPED_TRACE(id);
      FoundDevice walked, indexed;
      const bool found = FindDevice(set_, id, &walked);
      ASSERT_EQ(index.Find(id, &indexed), found);
      if (found) {
        EXPECT_EQ(indexed.index, walked.index);
        EXPECT_EQ(indexed.element.dev_inst, walked.element.dev_inst);
      }
    }
  }

  std::unique_ptr<testing::TempMachine> pc_;
  platform::DeviceInfoSet set_;
};

TEST_F(DeviceLookupTest, TheIndexFindsWhatTheWalkFinds) {
  Start();
  ExpectSameAnswers();
}

// A set whose walk meets an error is not indexed: its lookups walk (and log)
// as FindDevice does, and find the devices beyond the bad element.
TEST_F(DeviceLookupTest, ABrokenSetIsWalkedEveryTime) {
  struct Row {
    const char* name;
    json fault;
  };
  const Row rows[] = {
      {"an element that cannot be read",
       {{"call", "SetupDiEnumDeviceInfo"}, {"index", 3}, {"error", 8}}},
      {"an ID that cannot be read",
       {{"call", "SetupDiGetDeviceInstanceId"},
        {"device", "ACPI\\PNP0800\\4&1d401fb5&0"},
        {"error", 8}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Start({{"faults", json::array({r.fault})}});
    ExpectSameAnswers();
    set_.Destroy();
    XLog::Stop();
  }
}

TEST_F(DeviceLookupTest, TheDriverParametersAreTheSameThroughTheIndex) {
  Start();
  DeviceSetIndex index(set_);
  int with_driver = 0;
  for (const std::string& id : Queries()) {
    SCOPED_TRACE(id);
    DriverParameters walked, indexed;
    const bool found = GetDriverParameters(set_, id, nullptr, &walked);
    EXPECT_EQ(GetDriverParameters(set_, id, nullptr, &indexed, &index), found);
    EXPECT_EQ(indexed.provider, walked.provider);
    EXPECT_EQ(indexed.manufacturer, walked.manufacturer);
    EXPECT_EQ(indexed.version, walked.version);
    EXPECT_EQ(indexed.date, walked.date);
    with_driver += found ? 1 : 0;
  }
  EXPECT_GT(with_driver, 10);
}

}  // namespace
}  // namespace tav
