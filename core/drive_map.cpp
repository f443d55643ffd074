/*
 * Holds the drive map in a never-destroyed state behind one mutex, so drives, entries and count
 * change together for every caller.
 */
#include "core/drive_map.h"

#include <mutex>

namespace tav {

namespace {

struct DriveMapState {
  std::mutex mutex;
  std::vector<std::string> drives;
  std::vector<DriveMapEntry> entries;
  // -1 means not built; Invalidate resets only this, keeping the old data until the next Store.
  int count = -1;
};

// Never destroyed: a worker may translate a path while the process ends.
DriveMapState& State() {
  static DriveMapState* state = new DriveMapState;
  return *state;
}

}  // namespace

bool DriveMap::IsBuiltFrom(const std::vector<std::string>& drives) {
  std::lock_guard<std::mutex> lock(State().mutex);
  // An invalidated map never counts as built, even from the same drives.
  return State().count >= 0 && State().drives == drives;
}

void DriveMap::Store(std::vector<std::string> drives, std::vector<DriveMapEntry> entries) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().drives = std::move(drives);
  State().entries = std::move(entries);
  State().count = static_cast<int>(State().entries.size());
}

int DriveMap::Count() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().count;
}

std::vector<DriveMapEntry> DriveMap::Entries() {
  std::lock_guard<std::mutex> lock(State().mutex);
  // A copy, so callers use it outside the lock.
  return State().entries;
}

void DriveMap::Invalidate() {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().count = -1;
}

}  // namespace tav
