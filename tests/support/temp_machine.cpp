/*
 * Builds the test machine on Linux. Each TempMachine makes a fresh temporary folder. It creates a
 * virtual PC there from the default profile, patched by the test's overrides, and switches the
 * process to it. Its files are reached through host paths, and the folder is removed on
 * destruction. TempFolder is a plain temporary folder, and on this system OnVirtualPc is true and
 * UnderWine false.
 */
#include "tests/support/temp_machine.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file_system.h"
#include "tests/support/pc_setup.h"
#include "tests/support/system_kind.h"

namespace tav::testing {

namespace fs = std::filesystem;

namespace {

std::string MakeTempDir(const char* prefix) {
  // mkdtemp rewrites the six trailing X's in place, so the pattern must be a writable string, and
  // that string is the result.
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  if (!mkdtemp(pattern.data()))
    ADD_FAILURE() << "mkdtemp failed";
  return pattern;
}

}  // namespace

TempMachine::TempMachine(const nlohmann::json& overrides) {
  root_ = MakeTempDir("tavrolin-pc-");
  nlohmann::json profile = nlohmann::json::parse(DefaultProfileText());
  // merge_patch follows JSON Merge Patch: a null in overrides removes a key, and an object merges
  // member by member.
  profile.merge_patch(overrides);
  // Offline unless a test says otherwise: nothing a test did not ask for
  // (the install ping) may try to leave the machine.
  if (!profile["network"].is_object())
    profile["network"] = nlohmann::json::object();
  if (!profile["network"].contains("online"))
    profile["network"]["online"] = false;
  std::string error;
  if (!MakeAndUsePc(root_, profile.dump(), &error))
    ADD_FAILURE() << "cannot set up the virtual PC: " << error;
}

TempMachine::~TempMachine() {
  std::error_code ec;
  // The error_code overload keeps a missing or half-made folder from throwing out of a destructor.
  fs::remove_all(root_, ec);
}

std::string TempMachine::Host(std::string_view windows_path) const {
  return platform::NativePath(windows_path);
}

std::string TempMachine::WriteFile(std::string_view windows_path, std::string_view content) const {
  const fs::path host = Host(windows_path);
  // Missing parent folders are made first, so a deep path can be written on a fresh PC.
  fs::create_directories(host.parent_path());
  std::ofstream out(host, std::ios::binary);
  out << content;
  return std::string(windows_path);
}

std::string TempMachine::ReadFile(std::string_view windows_path) const {
  // A missing file leaves the stream failed, and the result is empty.
  std::ifstream in(Host(windows_path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TempFolder::TempFolder() : path_(MakeTempDir("tavrolin-tmp-")) {}

TempFolder::~TempFolder() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

bool OnVirtualPc() {
  return true;
}

bool UnderWine() {
  return false;
}

}  // namespace tav::testing
