// The folder that names a virtual PC (TAVROLIN_MACHINE, or the tool's
// --machine): one rule for every program. A missing or empty folder is made
// into a PC on first use; a folder that holds other files but no
// machine.json is refused with a plain message and left as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_machine.h"
#include "tests/tools/tool_run.h"

namespace tav::testing {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

enum class Folder { kMissing, kEmpty, kOtherFiles };

struct Program {
  const char* label;
  const char* name;
  std::vector<std::string> args;
  bool by_option;  // names the folder with --machine rather than TAVROLIN_MACHINE
};

const Program kPrograms[] = {
    {"tool by variable", "tavrolin-vpc", {"path", "C:\\Windows"}, false},
    {"tool by option", "tavrolin-vpc", {"path", "C:\\Windows"}, true},
    {"command line", "tavrolin-cli", {"list"}, false},
};

ToolResult RunOn(const Program& program, const std::string& root) {
  std::vector<std::string> args = program.args;
  if (program.by_option) {
    args.insert(args.begin(), {"--machine", root});
    return RunProgram(program.name, args);
  }
  return RunProgram(program.name, args, OnMachine(root));
}

std::string Prepare(const TempFolder& folder, Folder kind) {
  const std::string root = folder.path() + "/pc";
  if (kind != Folder::kMissing)
    fs::create_directory(root);
  if (kind == Folder::kOtherFiles)
    std::ofstream(root + "/notes.txt") << "mine";
  return root;
}

TEST(MachineFolderTest, AMissingOrEmptyFolderIsMadeIntoAPcOnFirstUse) {
  for (const Program& program : kPrograms) {
    for (const Folder kind : {Folder::kMissing, Folder::kEmpty}) {
      SCOPED_TRACE(std::string(program.label) +
                   (kind == Folder::kMissing ? ", missing folder" : ", empty folder"));
      TempFolder folder;
      const std::string root = Prepare(folder, kind);
      const ToolResult r = RunOn(program, root);
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_TRUE(fs::exists(root + "/machine.json"));
      EXPECT_TRUE(fs::is_directory(root + "/drives/C/Windows/System32"));
      // The PC made is the one used again.
      const ToolResult again = RunOn(program, root);
      EXPECT_EQ(again.exit_code, 0) << again.err;
    }
  }
}

TEST(MachineFolderTest, AFolderWithOtherFilesIsRefusedAndLeftAlone) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.label);
    TempFolder folder;
    const std::string root = Prepare(folder, Folder::kOtherFiles);
    const ToolResult r = RunOn(program, root);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_THAT(r.err, HasSubstr(root + " is not a virtual PC (no machine.json) and not empty"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root))
      names.push_back(entry.path().filename().string());
    EXPECT_THAT(names, ::testing::ElementsAre("notes.txt"));
  }
}

}  // namespace
}  // namespace tav::testing
