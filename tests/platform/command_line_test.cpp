// CommandLineToArgvW's splitting, which the program's own command line and
// every program it starts go through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace tav::platform {
namespace {

struct SplitCase {
  const char* line;
  std::vector<std::string> args;
};

// Backslashes are literal unless they run into a quote. Then 2n of them give n and the quote
// toggles quoting, and 2n+1 give n and a literal quote. Inside quotes a doubled quote yields one
// quote and ends the quoted part, as "a"" b" shows. The program name ends at its closing quote
// ("prog"x gives prog), and an unclosed quote takes the rest of the line.
TEST(CommandLineTest, LinesSplitAsCommandLineToArgvWSplitsThem) {
  const SplitCase cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\Tavrolin\\Tavrolin.exe\" /silent",
       {"C:\\Program Files\\Tavrolin\\Tavrolin.exe", "/silent"}},
      {"prog \"a b\" c", {"prog", "a b", "c"}},
      {"prog a\\\\b", {"prog", "a\\\\b"}},
      {"prog a\\\"b", {"prog", "a\"b"}},
      {"prog a\\\\\\\"b", {"prog", "a\\\"b"}},
      {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},
      {"prog \"trailing\\\\\"", {"prog", "trailing\\"}},
      {"prog \"a\"\"b\"", {"prog", "a\"b"}},
      {"prog \"a\"\" b\"", {"prog", "a\"", "b"}},
      {"prog \"\"\"a\"\"\"", {"prog", "\"a\""}},
      {"prog \"\"", {"prog", ""}},
      {"prog a\"\"b", {"prog", "ab"}},
      // Leading blanks make the program name empty, the rest arguments.
      {"   prog   a   ", {"", "prog", "a"}},
      {" /s \"C:\\x.reg\"", {"", "/s", "C:\\x.reg"}},
      {"prog\ta\t\"b\tc\"", {"prog", "a", "b\tc"}},
      {"\"prog\"x y", {"prog", "x", "y"}},
      {"C:\\dir\\prog.exe \"C:\\x y\\\"", {"C:\\dir\\prog.exe", "C:\\x y\""}},
      {"\"C:\\un closed", {"C:\\un closed"}},
      {"", {}},
  };
  // Every case is checked, so a mismatch reports its own line without stopping the rest.
  for (const SplitCase& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.args) << "line: [" << c.line << "]";
  }
}

}  // namespace
}  // namespace tav::platform
