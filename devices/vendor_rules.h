// The vendor normalization rules, kept as data: data/vendor_rules.txt, one
// rule a line (its head describes the format), embedded in the program at
// build time and read at its first use.
//
// First-match rules are tested in order on the trimmed name (upper-cased,
// or as written); the first that matches gives the result and normalization
// ends. Otherwise the name is cut to its first word, and the replacement
// rules run in order: each one that matches replaces the text, and the
// following rules test the replaced text; a rule marked `otherwise` applies
// only when the rule just before did not match.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tav::vendor_rules {

enum class Test { kStartsWith, kContains, kIs };

struct Condition {
  Test test;
  std::string text;
};

struct Rule {
  std::string result;
  // All conditions must hold (true) or any one of them (false).
  bool all = false;
  std::vector<Condition> conditions;
  bool otherwise = false;
  // Tested on the name as written rather than upper-cased.
  bool raw = false;
};

struct RuleTable {
  std::vector<Rule> first_match;
  std::vector<Rule> replacement;
};

// Reads a rule table in the data file's format. On the first malformed line:
// false, and *error says "line N: " and what is wrong with it.
bool ParseRuleTable(std::string_view text, RuleTable* table, std::string* error);

// The program's table, read once. A malformed table is a defect of the
// build: the first call throws std::logic_error naming the line.
std::span<const Rule> FirstMatchRules();
std::span<const Rule> ReplacementRules();

}  // namespace tav::vendor_rules
