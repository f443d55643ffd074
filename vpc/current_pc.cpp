#include "vpc/current_pc.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "vpc/virtual_pc.h"

namespace tav::vpc {

namespace fs = std::filesystem;

namespace {

// Read on every platform call, so without a lock once set. A PC that is
// replaced (tests switching machines) stays alive until the process ends:
// another thread may still be using it.
std::atomic<VirtualPc*> g_current{nullptr};
std::mutex g_mutex;                             // guards the switch and g_pcs
std::vector<std::unique_ptr<VirtualPc>> g_pcs;  // every PC this process used

[[noreturn]] void Fatal(const std::string& message) {
  std::fprintf(stderr, "tavrolin: virtual PC: %s\n", message.c_str());
  std::fflush(nullptr);
  // No exit handlers: other threads may be running already.
  std::_Exit(1);
}

// Makes a PC at root when the folder is missing or empty; false with a
// reason for a folder that holds something else.
bool MakeIfNew(const std::string& root, std::string* error) {
  std::error_code ec;
  if (fs::exists(fs::path(root) / "machine.json", ec))
    return true;
  if (fs::exists(root, ec) && !fs::is_empty(root, ec)) {
    *error = root +
             " is not a virtual PC (no machine.json) and not empty: name an empty or missing "
             "folder to make a new PC there";
    return false;
  }
  return VirtualPc::Create(root, VirtualPc::DefaultProfile(), error);
}

// Makes pc the current one (g_mutex held).
void MakeCurrent(std::unique_ptr<VirtualPc> pc) {
  g_current.store(pc.get(), std::memory_order_release);
  // Machines replaced twice ago can no longer be in use; free their files so
  // that a long test run does not run out of descriptors.
  for (size_t i = 0; i + 1 < g_pcs.size(); ++i)
    g_pcs[i]->CloseDatabase();
  g_pcs.push_back(std::move(pc));
}

}  // namespace

VirtualPc& CurrentPc::Get() {
  if (VirtualPc* pc = g_current.load(std::memory_order_acquire))
    return *pc;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_current.load()) {
    const char* env = std::getenv("TAVROLIN_MACHINE");
    const std::string root = env && *env ? std::string(env) : VirtualPc::DefaultRoot();
    std::string error;
    if (!MakeIfNew(root, &error))
      Fatal(error);
    std::unique_ptr<VirtualPc> pc = VirtualPc::Open(root, &error);
    if (!pc)
      Fatal(error);
    MakeCurrent(std::move(pc));
  }
  return *g_current.load();
}

bool CurrentPc::Use(const std::string& root, std::string* error) {
  std::unique_ptr<VirtualPc> pc = VirtualPc::Open(root, error);
  if (!pc)
    return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  MakeCurrent(std::move(pc));
  return true;
}

bool CurrentPc::UseOrMake(const std::string& root, std::string* error) {
  return MakeIfNew(root, error) && Use(root, error);
}

}  // namespace tav::vpc
