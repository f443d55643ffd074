#include "matching/lookup_ahead.h"

#include <system_error>
#include <utility>

#include "core/log_engine.h"
#include "matching/candidate_lookup.h"

namespace tav {

namespace {

// How far the helper may run ahead of the walk: enough to keep it busy while
// the walk writes a device's lines, little enough to keep few lists in memory.
constexpr size_t kMaxAhead = 64;

}  // namespace

LookupAhead::LookupAhead(SqliteDatabase& walk_db,
                         std::string database_path,
                         std::vector<DeviceIds> devices,
                         std::string os_text,
                         bool no_os_filter,
                         bool with_helper)
    : walk_db_(walk_db),
      database_path_(std::move(database_path)),
      devices_(std::move(devices)),
      os_text_(std::move(os_text)),
      no_os_filter_(no_os_filter),
      slots_(devices_.size()) {
  if (with_helper && devices_.size() > 1) {
    try {
      helper_ = std::thread([this] { HelperMain(); });
    } catch (const std::system_error&) {
      // No thread to be had: the walk looks every device up itself.
    }
  }
}

LookupAhead::~LookupAhead() {
  Stop();
}

void LookupAhead::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (helper_.joinable())
    helper_.join();
}

TDriverList LookupAhead::LookUp(SqliteDatabase& db, size_t i) const {
  return FindDeviceCandidates(db, devices_[i].regular, devices_[i].compatible, os_text_,
                              no_os_filter_);
}

TDriverList LookupAhead::Take(size_t i) {
  std::unique_lock<std::mutex> lock(mutex_);
  walk_at_ = i;
  changed_.notify_all();  // the helper may go further ahead now
  Slot& slot = slots_[i];
  // While the helper is still on this device, the walk looks up a later one
  // instead of waiting, so neither thread stands idle while devices are left.
  bool help = true;
  while (slot.state == State::kTaken) {
    size_t later = i + 1;
    while (later < slots_.size() && later < i + kMaxAhead && slots_[later].state != State::kFree)
      ++later;
    if (!help || later >= slots_.size() || later >= i + kMaxAhead) {
      changed_.wait(lock, [&] { return slot.state != State::kTaken; });
      break;
    }
    slots_[later].state = State::kTaken;
    lock.unlock();
    TDriverList found;
    bool done = true;
    try {
      found = LookUp(walk_db_, later);
    } catch (...) {
      // Looked up again when the walk gets there, and fails there if it
      // fails again; until then the walk only waits.
      done = false;
      help = false;
    }
    lock.lock();
    slots_[later].state = done ? State::kDone : State::kFree;
    slots_[later].candidates = std::move(found);
  }
  if (slot.state == State::kDone) {
    TDriverList candidates = std::move(slot.candidates);
    slot.candidates = TDriverList();
    return candidates;
  }
  slot.state = State::kTaken;
  lock.unlock();
  return LookUp(walk_db_, i);
}

void LookupAhead::Skip(size_t i) {
  std::lock_guard<std::mutex> lock(mutex_);
  walk_at_ = i;
  if (slots_[i].state == State::kFree)
    slots_[i].state = State::kDone;  // nobody needs it looked up any more
  slots_[i].candidates = TDriverList();
  changed_.notify_all();
}

bool LookupAhead::ClaimNext(size_t* i) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (next_ < slots_.size() && (next_ < walk_at_ || slots_[next_].state != State::kFree))
      ++next_;
    if (stopping_ || next_ >= slots_.size())
      return false;
    if (next_ < walk_at_ + kMaxAhead)
      break;
    changed_.wait(lock);
  }
  *i = next_++;
  slots_[*i].state = State::kTaken;
  return true;
}

void LookupAhead::HelperMain() {
  SqliteDatabase db;
  std::string error;
  if (!db.Open(database_path_, true, &error)) {
    XLog::Error("LookupAhead", "Open database fail: " + error, 0, database_path_);
    return;
  }
  db.BeginRead();
  size_t i = 0;
  while (ClaimNext(&i)) {
    TDriverList candidates;
    bool done = false;
    try {
      candidates = LookUp(db, i);
      done = true;
    } catch (const std::exception& e) {
      XLog::Error("LookupAhead", std::string("Common error: ") + e.what());
    } catch (...) {
      XLog::Error("LookupAhead", "Common error");
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A device the helper could not look up goes back to the walk.
      slots_[i].state = done ? State::kDone : State::kFree;
      slots_[i].candidates = std::move(candidates);
      if (!done)
        stopping_ = true;
    }
    changed_.notify_all();
  }
  db.EndRead();
}

}  // namespace tav
