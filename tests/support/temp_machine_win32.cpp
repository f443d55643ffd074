// The test machine on Windows is the system itself (under Wine, a prefix
// made for the run): a test's files go where its paths say, and what a test
// wrote is removed when it ends. A test that needs a machine made to a
// profile has no place on it: the overrides must be empty.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "tests/support/temp_machine.h"

namespace tav::testing {

namespace {

std::string TempPath() {
  std::string temp;
  if (!platform::GetEnvironmentVariable("TEMP", &temp))
    temp = "C:\\Windows\\Temp";
  return temp;
}

// Every folder a path needs, from its drive down.
void CreateFolders(const std::string& path) {
  for (size_t slash = path.find('\\', 3); slash != std::string::npos;
       slash = path.find('\\', slash + 1))
    platform::CreateDirectory(path.substr(0, slash));
}

// What the tests write lies below these: removed before and after each.
void RemoveTestTraces(const std::set<std::string>& folders) {
  for (const std::string& folder : folders)
    platform::ShellDeleteTree(folder);
  platform::RegistryKey software;
  if (software.Open(platform::RegRoot::kCurrentUser, "Software\\Tavrolin",
                    platform::RegAccess::kAll) == 0)
    software.DeleteTree("Tests");
}

std::set<std::string>& WrittenFolders() {
  static std::set<std::string> folders;
  return folders;
}

}  // namespace

TempMachine::TempMachine(const nlohmann::json& overrides) {
  if (!overrides.empty())
    ADD_FAILURE() << "a profile cannot be applied to a real system: " << overrides.dump();
  static int counter = 0;
  root_ = TempPath() + "\\tavrolin-pc-" + std::to_string(platform::GetCurrentProcessId()) + "-" +
          std::to_string(++counter);
  platform::CreateDirectory(root_);
  RemoveTestTraces(WrittenFolders());
}

TempMachine::~TempMachine() {
  RemoveTestTraces(WrittenFolders());
  platform::ShellDeleteTree(root_);
}

std::string TempMachine::Host(std::string_view windows_path) const {
  return platform::GetFullPathName(windows_path);
}

std::string TempMachine::WriteFile(std::string_view windows_path, std::string_view content) const {
  const std::string full = platform::GetFullPathName(windows_path);
  const size_t top = full.find('\\', 3);
  WrittenFolders().insert(top == std::string::npos ? full : full.substr(0, top));
  CreateFolders(full);
  platform::File file;
  if (!file.Open(full, platform::File::kWrite, 0, platform::File::kCreateAlways) ||
      !file.Write(content.data(), content.size()))
    ADD_FAILURE() << "cannot write " << full;
  return std::string(windows_path);
}

std::string TempMachine::ReadFile(std::string_view windows_path) const {
  platform::File file;
  std::string text;
  if (!file.Open(windows_path, platform::File::kRead,
                 platform::File::kShareRead | platform::File::kShareWrite,
                 platform::File::kOpenExisting))
    return text;
  char buffer[4096];
  size_t got = 0;
  while (file.Read(buffer, sizeof buffer, &got) && got > 0)
    text.append(buffer, got);
  return text;
}

TempFolder::TempFolder() {
  static int counter = 0;
  path_ = TempPath() + "\\tavrolin-tmp-" + std::to_string(platform::GetCurrentProcessId()) + "-" +
          std::to_string(++counter);
  platform::CreateDirectory(path_);
}

TempFolder::~TempFolder() {
  platform::ShellDeleteTree(path_);
}

}  // namespace tav::testing
