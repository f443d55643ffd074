#include "matching/index_creation_flag.h"

#include <atomic>

namespace tav {

namespace {

// Constant-initialised and trivially destroyed: valid for the whole process.
std::atomic<bool> g_creating_indexes{false};

}  // namespace

bool IndexCreationFlag::TrySet() {
  bool expected = false;
  return g_creating_indexes.compare_exchange_strong(expected, true);
}

void IndexCreationFlag::Clear() {
  g_creating_indexes = false;
}

bool IndexCreationFlag::IsSet() {
  return g_creating_indexes;
}

}  // namespace tav
