// WMI queries: a class that does not exist is an error with its reason on
// every system; on a real system the computer's own class answers with one
// instance, as the PC-name lookup reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/system_restore.h"
#include "tests/support/system_kind.h"
#include "tests/support/temp_machine.h"

namespace tav::platform {
namespace {

TEST(WmiQueryTest, AClassThatDoesNotExistIsAnErrorWithItsReason) {
  if (testing::UnderWine())
    GTEST_SKIP() << "Wine answers a class it does not know with no instances";
  testing::TempMachine pc;
  for (const char* query : {"SELECT * FROM NoSuchClassAtAll", "NoSuchClassAtAll"}) {
    std::vector<WmiInstance> instances{{{"stale", "row"}}};
    std::string error;
    EXPECT_FALSE(QueryWmi("root\\default", query, &instances, &error)) << query;
    EXPECT_FALSE(error.empty()) << query;
    EXPECT_TRUE(instances.empty()) << query;
  }
}

TEST(WmiQueryTest, TheComputerSystemClassAnswersWithOneInstance) {
  if (testing::OnVirtualPc())
    GTEST_SKIP() << "the virtual PC answers only the restore-point class";
  std::vector<WmiInstance> instances;
  std::string error;
  ASSERT_TRUE(QueryWmi("root\\cimv2", "SELECT Manufacturer, Model FROM Win32_ComputerSystem",
                       &instances, &error))
      << error;
  ASSERT_EQ(instances.size(), 1u);
  const WmiInstance& system = instances[0];
  for (const char* name : {"Manufacturer", "Model"}) {
    EXPECT_TRUE(std::any_of(system.begin(), system.end(), [&](const auto& property) {
      return property.first == name;
    })) << name;
  }
}

}  // namespace
}  // namespace tav::platform
