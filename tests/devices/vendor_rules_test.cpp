// The vendor rule table as data: the program's table reads whole, and a
// malformed line is refused with its number and what is wrong with it.
#include "devices/vendor_rules.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

using vendor_rules::ParseRuleTable;
using vendor_rules::RuleTable;
using RuleTest = vendor_rules::Test;

// The rule table built into the program must parse without throwing and must hold both kinds of
// rule.
TEST(VendorRulesTest, TheProgramsTableReads) {
  EXPECT_NO_THROW(vendor_rules::FirstMatchRules());
  EXPECT_FALSE(vendor_rules::FirstMatchRules().empty());
  EXPECT_FALSE(vendor_rules::ReplacementRules().empty());
}

TEST(VendorRulesTest, EveryPartOfALine) {
  // One text covering every part of the format: plain and indented comments, a blank line, CRLF
  // and LF endings, tab separators, escapes inside quotes, and a last line with no newline.
  const char* text =
      "# a comment\r\n"
      "\n"
      "first-as-written  starts \"Brother\"                 -> BROTHER\n"
      "first   contains \"ANALOG\" and contains \"DEVICES\"  -> ANALOGDEVICES\n"
      "   # an indented comment\n"
      "replace is \"MSFT\" or contains \"\\\"MS\\\\\"  -> MICROSOFT\r\n"
      "otherwise contains \"S3 \"\t->\tS3";
  RuleTable table;
  std::string error;
  // The error text is printed if parsing fails, so the reason shows with the failure.
  ASSERT_TRUE(ParseRuleTable(text, &table, &error)) << error;
  ASSERT_EQ(table.first_match.size(), 2u);
  ASSERT_EQ(table.replacement.size(), 2u);
  const auto& brother = table.first_match[0];
  // first-as-written sets raw; plain first leaves it false.
  EXPECT_TRUE(brother.raw);
  EXPECT_EQ(brother.result, "BROTHER");
  ASSERT_EQ(brother.conditions.size(), 1u);
  EXPECT_EQ(brother.conditions[0].test, RuleTest::kStartsWith);
  EXPECT_EQ(brother.conditions[0].text, "Brother");
  const auto& analog = table.first_match[1];
  EXPECT_FALSE(analog.raw);
  // "and" between conditions sets all; "or" leaves it false.
  EXPECT_TRUE(analog.all);
  EXPECT_EQ(analog.conditions.size(), 2u);
  const auto& microsoft = table.replacement[0];
  EXPECT_FALSE(microsoft.all);
  EXPECT_FALSE(microsoft.otherwise);
  ASSERT_EQ(microsoft.conditions.size(), 2u);
  EXPECT_EQ(microsoft.conditions[0].test, RuleTest::kIs);
  EXPECT_EQ(microsoft.conditions[1].test, RuleTest::kContains);
  EXPECT_EQ(microsoft.conditions[1].text, "\"MS\\");
  const auto& s3 = table.replacement[1];
  // An otherwise rule goes into the replacement list with otherwise set.
  EXPECT_TRUE(s3.otherwise);
  EXPECT_EQ(s3.conditions[0].text, "S3 ") << "blanks inside the quotes count";
}

TEST(VendorRulesTest, AMalformedLineIsRefusedByNumber) {
  struct Row {
    const char* text;
    const char* error;
  };
  const Row rows[] = {
      {"frist is \"X\" -> XX",
       "line 1: unknown kind \"frist\" (first, first-as-written, replace "
       "or otherwise)"},
      {"# one\nfirst begins \"X\" -> XX",
       "line 2: unknown test \"begins\" (starts, contains or is)"},
      {"first", "line 1: a rule needs a test and a result"},
      {"first is X -> XX", "line 1: a test's text must stand in double quotes"},
      {"first is \"X -> XX", "line 1: a text's closing double quote is missing"},
      {"first is \"\" -> XX", "line 1: a test's text is empty"},
      {"first is \"a\\b\" -> XX", "line 1: a backslash in a text must come before \" or \\"},
      {"first is \"X\"", "line 1: the result is missing (\"-> RESULT\")"},
      {"first is \"X\" => XX", "line 1: \"=>\" where \"or\", \"and\" or \"->\" belongs"},
      {"first is \"X\" or is \"Y\" and is \"Z\" -> XX", "line 1: \"or\" and \"and\" in one rule"},
      {"first is \"X\" ->", "line 1: the result is missing after \"->\""},
      {"first is \"X\" -> Intel",
       "line 1: the result \"Intel\" is not an upper-case word of two or more letters or digits"},
      {"first is \"X\" -> X",
       "line 1: the result \"X\" is not an upper-case word of two or more letters or digits"},
      {"first is \"X\" -> XX YY", "line 1: more text after the result"},
      {"replace is \"X\" -> XX\nfirst is \"Y\" -> YY",
       "line 2: a first-match rule after the replacement rules"},
      {"first is \"X\" -> XX\notherwise is \"Y\" -> YY",
       "line 2: \"otherwise\" without a replacement rule before it"},
  };
  for (const Row& row : rows) {
    RuleTable table;
    std::string error;
    // Each malformed text is refused and its error must match word for word, so changing a message
    // means changing its row here.
    EXPECT_FALSE(ParseRuleTable(row.text, &table, &error)) << row.text;
    EXPECT_EQ(error, row.error) << row.text;
  }
}

}  // namespace
}  // namespace tav
