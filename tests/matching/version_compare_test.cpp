// The version comparisons of the matching: "less than" with the inbox rule,
// and the part-by-part order.
#include "matching/version_compare.h"

#include <gtest/gtest.h>

#include "core/core_params.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

TEST(VersionCompareTest, LessComparesPartsAndKnowsInboxVersions) {
  testing::TempMachine pc;  // Windows 7: the inbox versions are those of code 7
  InitParams("Tavrolin", "", "", false);
  struct Less {
    const char* a;
    const char* b;
    const char* provider;
    bool less;
  };
  const Less less[] = {{"1.2", "1.10", "", true},
                       {"1.10", "1.2", "", false},
                       {"1.2", "1.2.0.1", "", true},
                       {"1.2.0", "1.2", "", false},
                       {"", "1", "", false},
                       {"1.0", "1.0", "", false},
                       {"x.1", "0.2", "", true},
                       {"6.1.7601.17514", "1.0", "MICROSOFT", true},
                       {"6.1.7601.17514", "1.0", "INTEL", false}};
  for (const Less& l : less) {
    EXPECT_EQ(VersionLess(l.a, l.b, l.provider), l.less)
        << l.a << " < " << l.b << " (" << l.provider << ")";
  }
}

// The part-by-part comparison the snapshot's "version" case uses.
TEST(VersionCompareTest, PartsCompareAsNumbersAndMissingPartsAreZero) {
  struct Row {
    const char* a;
    const char* b;
    int order;
  };
  const Row rows[] = {
      {"", "", 0},
      {"", "0", 0},
      {"1.", "1", 0},
      {"1..2", "1.0.2", 0},
      {"10", "9", 1},
      {"1.2", "1.10", -1},
      {"1.2.3", "1.2.3.0.0.1", -1},
      {"2.x", "2.0", 0},
      {"2.-1", "2.0", 0},
      {"99999999999999999999", "1", -1},
      {"6.1.7601", "6.1.7600.16385", 1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(CompareVersionParts(r.a, r.b), r.order) << r.a << " vs " << r.b;
    EXPECT_EQ(CompareVersionParts(r.b, r.a), -r.order) << r.b << " vs " << r.a;
  }
}

}  // namespace
}  // namespace tav
