// Splitting a device's ID list for the lookups.
#include "matching/id_list.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

// Empty pieces inside the list are kept, a trailing empty piece is dropped, and each piece comes
// back upper-cased.
TEST(IdListTest, SplitAndTheThousandCharacterRule) {
  EXPECT_EQ(SplitIdList("a,b,,c"), (std::vector<std::string>{"A", "B", "", "C"}));
  EXPECT_EQ(SplitIdList("a,b,"), (std::vector<std::string>{"A", "B"})) << "no empty last piece";
  EXPECT_EQ(SplitIdList(""), (std::vector<std::string>{}));
  // The 1500-character middle ID turns three pieces into two: the second piece is cut to 1000
  // characters and "LOST" never shows up as a piece of its own.
  const std::string long_id(1500, 'X');
  const std::vector<std::string> cut = SplitIdList("FIRST," + long_id + ",LOST");
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[1].size(), 1000u) << "the rest after the first cut keeps 1000 characters";
}

}  // namespace
}  // namespace tav
