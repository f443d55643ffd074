/*
 * Keeps the enabled privilege ids in one process-wide set behind a mutex; Enable inserts into it
 * and IsEnabled tests membership, each under the lock.
 */
#include "platform/linux/process_token.h"

#include <mutex>
#include <set>

namespace tav::platform {

namespace {

std::mutex g_mutex;
std::set<int64_t> g_enabled;  // guarded by g_mutex

}  // namespace

bool ProcessToken::Enable(int64_t luid) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_enabled.insert(luid).second;
}

bool ProcessToken::IsEnabled(int64_t luid) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_enabled.count(luid) != 0;
}

}  // namespace tav::platform
