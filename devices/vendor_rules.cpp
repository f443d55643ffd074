/*
 * Parses the vendor rule file, one rule a line, into two ordered lists: first-match rules and
 * replacement rules. The first malformed line is reported with its number. LineReader splits a
 * line into words and quoted texts, ParseRule builds one Rule from them, and CheckOrder keeps
 * every first-match rule ahead of the replacement rules. The program's own table is parsed once
 * from the embedded text, on first use of either accessor.
 */
#include "devices/vendor_rules.h"

#include <optional>
#include <stdexcept>

namespace tav {
namespace embedded {
extern const std::string_view VendorRules;
}  // namespace embedded

namespace vendor_rules {

namespace {

constexpr std::string_view kFileName = "data/vendor_rules.txt";

// "first" and "first-as-written" go to the first-match list, the latter with raw set. "replace"
// and "otherwise" go to the replacement list, the latter with otherwise set.
enum class Kind { kFirst, kFirstAsWritten, kReplace, kOtherwise };

std::optional<Kind> KindOf(std::string_view word) {
  if (word == "first")
    return Kind::kFirst;
  if (word == "first-as-written")
    return Kind::kFirstAsWritten;
  if (word == "replace")
    return Kind::kReplace;
  if (word == "otherwise")
    return Kind::kOtherwise;
  return std::nullopt;
}

std::optional<Test> TestOf(std::string_view word) {
  if (word == "starts")
    return Test::kStartsWith;
  if (word == "contains")
    return Test::kContains;
  if (word == "is")
    return Test::kIs;
  return std::nullopt;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Allows only upper-case ASCII letters and digits, at least two of them, so a rule's result never
// fails NormalizeVendor's final CheckResult.
bool IsResultWord(std::string_view word) {
  if (word.size() < 2)
    return false;
  for (const char c : word) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
      return false;
  }
  return true;
}

// The words and quoted texts of one line, left to right.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : rest_(line) {}

  bool AtEnd() {
    SkipBlanks();
    return rest_.empty();
  }
  // The next run of characters up to a blank; empty at the end.
  std::string_view Word() {
    SkipBlanks();
    size_t end = 0;
    while (end < rest_.size() && !IsBlank(rest_[end]))
      ++end;
    const std::string_view word = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return word;
  }
  // A text in double quotes; false with the reason when there is none.
  bool Quoted(std::string* text, std::string* error) {
    SkipBlanks();
    if (rest_.empty() || rest_.front() != '"') {
      *error = "a test's text must stand in double quotes";
      return false;
    }
    text->clear();
    for (size_t i = 1; i < rest_.size(); ++i) {
      const char c = rest_[i];
      if (c == '"') {
        rest_.remove_prefix(i + 1);
        if (text->empty()) {
          *error = "a test's text is empty";
          return false;
        }
        return true;
      }
      if (c == '\\') {
        if (i + 1 == rest_.size() || (rest_[i + 1] != '"' && rest_[i + 1] != '\\')) {
          *error = "a backslash in a text must come before \" or \\";
          return false;
        }
        ++i;
      }
      text->push_back(rest_[i]);
    }
    *error = "a text's closing double quote is missing";
    return false;
  }

 private:
  void SkipBlanks() {
    while (!rest_.empty() && IsBlank(rest_.front()))
      rest_.remove_prefix(1);
  }

  std::string_view rest_;
};

// One rule line: kind, tests and result.
bool ParseRule(std::string_view line, Kind* kind, Rule* rule, std::string* error) {
  LineReader reader(line);
  const std::string_view kind_word = reader.Word();
  const std::optional<Kind> parsed_kind = KindOf(kind_word);
  if (!parsed_kind) {
    *error = "unknown kind \"" + std::string(kind_word) +
             "\" (first, first-as-written, replace or otherwise)";
    return false;
  }
  *kind = *parsed_kind;
  rule->raw = *kind == Kind::kFirstAsWritten;
  rule->otherwise = *kind == Kind::kOtherwise;
  std::string_view joiner;
  for (;;) {
    const std::string_view test_word = reader.Word();
    const std::optional<Test> test = TestOf(test_word);
    if (!test) {
      *error = test_word.empty()
                   ? std::string("a rule needs a test and a result")
                   : "unknown test \"" + std::string(test_word) + "\" (starts, contains or is)";
      return false;
    }
    Condition condition{*test, {}};
    if (!reader.Quoted(&condition.text, error))
      return false;
    rule->conditions.push_back(std::move(condition));
    const std::string_view next = reader.Word();
    if (next == "->")
      break;
    if (next != "or" && next != "and") {
      *error = next.empty()
                   ? std::string("the result is missing (\"-> RESULT\")")
                   : "\"" + std::string(next) + "\" where \"or\", \"and\" or \"->\" belongs";
      return false;
    }
    // Mixing joiners is refused, because all is a single flag for the whole rule.
    if (!joiner.empty() && next != joiner) {
      *error = "\"or\" and \"and\" in one rule";
      return false;
    }
    joiner = next;
  }
  rule->all = joiner == "and";
  const std::string_view result = reader.Word();
  if (!IsResultWord(result)) {
    *error = result.empty() ? std::string("the result is missing after \"->\"")
                            : "the result \"" + std::string(result) +
                                  "\" is not an upper-case word of two or more letters or digits";
    return false;
  }
  rule->result = result;
  if (!reader.AtEnd()) {
    *error = "more text after the result";
    return false;
  }
  return true;
}

// Where a rule of this kind may stand after the rules read so far.
bool CheckOrder(Kind kind, const RuleTable& table, std::string* error) {
  const bool first_match = kind == Kind::kFirst || kind == Kind::kFirstAsWritten;
  if (first_match && !table.replacement.empty()) {
    *error = "a first-match rule after the replacement rules";
    return false;
  }
  if (kind == Kind::kOtherwise && table.replacement.empty()) {
    *error = "\"otherwise\" without a replacement rule before it";
    return false;
  }
  return true;
}

// The function-local static is built only once, even when first calls come at the same time. If
// the parse throws, the static stays unbuilt, so every later call parses again and throws again.
const RuleTable& ProgramTable() {
  static const RuleTable table = [] {
    RuleTable parsed;
    std::string error;
    if (!ParseRuleTable(embedded::VendorRules, &parsed, &error))
      throw std::logic_error(std::string(kFileName) + ", " + error);
    return parsed;
  }();
  return table;
}

}  // namespace

// Line numbers count every line, blank and comment lines included, so they match the file as an
// editor shows it. A trailing CR is dropped so CRLF files parse the same. On failure, the table
// keeps the rules read before the bad line.
bool ParseRuleTable(std::string_view text, RuleTable* table, std::string* error) {
  *table = RuleTable();
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#')
      continue;
    Kind kind = Kind::kFirst;
    Rule rule;
    std::string what;
    if (!ParseRule(line, &kind, &rule, &what) || !CheckOrder(kind, *table, &what)) {
      *error = "line " + std::to_string(number) + ": " + what;
      return false;
    }
    const bool first_match = kind == Kind::kFirst || kind == Kind::kFirstAsWritten;
    (first_match ? table->first_match : table->replacement).push_back(std::move(rule));
  }
  return true;
}

// The span points into the static table, so it stays valid for the rest of the program.
std::span<const Rule> FirstMatchRules() {
  return ProgramTable().first_match;
}

std::span<const Rule> ReplacementRules() {
  return ProgramTable().replacement;
}

}  // namespace vendor_rules
}  // namespace tav
