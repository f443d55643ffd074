#include "platform/text.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

// Every row is checked against the folded copies, so the quick ASCII path
// can never answer differently from the definition.
TEST(EqualsFoldedTest, AgreesWithTheFoldedTexts) {
  struct Row {
    const char* a;
    const char* b;
    bool equal;
  };
  const Row rows[] = {
      {"", "", true},
      {"DrvProvider", "drvprovider", true},
      {"DrvProvider", "DrvProviders", false},
      {"DrvProvider", "DevProvider", false},
      {"Key", "Ke", false},
      {"a[b", "A{B", false},                 // '[' and '{' are not a letter pair
      {"caf\xC3\xA9", "CAF\xC3\x89", true},  // Latin-1 letters fold
      {"caf\xC3\xA9", "CAFE", false},
      {"caf\xC3\xA9", "caf", false},
      {"caf", "caf\xC3\xA9", false},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", true},
      {"x\xE2\x82\xAC", "X\xE2\x82\xAC", true},  // the euro sign stays itself
      {"x\xFF", "X\xFF", true},                  // a broken byte folds alike on both sides
      {"x\xFF", "X", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.a) + " | " + r.b);
    EXPECT_EQ(EqualsFolded(r.a, r.b), r.equal);
    EXPECT_EQ(EqualsFolded(r.b, r.a), r.equal);
    EXPECT_EQ(EqualsFolded(r.a, r.b), FoldCase(r.a) == FoldCase(r.b));
  }
}

}  // namespace
}  // namespace tav
