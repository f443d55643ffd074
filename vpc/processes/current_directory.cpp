/*
 * Keeps the process-wide current directory as one string under a mutex, filled lazily on the first
 * read.
 */
#include "vpc/processes/current_directory.h"

#include <cstdlib>
#include <mutex>

namespace tav::vpc {

namespace {

std::mutex g_mutex;
std::string g_path;  // guarded by g_mutex; empty until first read or set

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string CurrentDirectory::Get() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_path.empty()) {
    const char* env = std::getenv("TAVROLIN_CWD");
    // The variable is taken only if it starts with a letter and a colon, as in "D:\Work"; anything
    // else gives "C:\".
    g_path = (env && IsDriveLetter(env[0]) && env[1] == ':') ? std::string(env) : "C:\\";
  }
  return g_path;
}

void CurrentDirectory::Set(std::string_view full_path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::string path(full_path);
  // A size above 3 keeps a root's backslash: "C:\" stays, while "C:\Temp\" becomes "C:\Temp".
  if (path.size() > 3 && path.back() == '\\')
    path.pop_back();
  g_path = path;
}

}  // namespace tav::vpc
