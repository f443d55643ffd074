// The child routines of the test programs and their lines to the test:
// what both systems' child processes share.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>

#include "tests/platform/child_process.h"

namespace tav::testing {

namespace {

std::map<std::string, ChildRoutine>& Routines() {
  static std::map<std::string, ChildRoutine> routines;
  return routines;
}

}  // namespace

bool RegisterChildRoutine(const char* name, ChildRoutine routine) {
  Routines()[name] = routine;
  return true;
}

bool RunChildRoutineIfAsked(int argc, char** argv, int* exit_code) {
  if (argc < 3 || std::strcmp(argv[1], "--child") != 0)
    return false;
  auto it = Routines().find(argv[2]);
  if (it == Routines().end()) {
    std::fprintf(stderr, "no child routine %s\n", argv[2]);
    *exit_code = 100;
    return true;
  }
  *exit_code = it->second(std::vector<std::string>(argv + 3, argv + argc));
  return true;
}

void TellParent(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

bool ReadFromParent(std::string* line) {
  return static_cast<bool>(std::getline(std::cin, *line));
}

}  // namespace tav::testing
