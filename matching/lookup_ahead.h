// The candidate lookups of a scan, shared by the walk and one helper thread
// that runs ahead of it through a database connection of its own. Whichever
// thread is free looks up the next device, so on a machine with more than one
// core the lookups of later devices overlap the rest of the walk: the
// platform reads, the decisions and the result lines of the current one.
//
// The lookups are those of FindDeviceCandidates; the answers do not depend
// on which thread made them. Nothing else of the scan runs on the helper.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "matching/driver_candidate.h"
#include "matching/sqlite_database.h"

namespace tav {

class LookupAhead {
 public:
  struct DeviceIds {
    std::string regular;     // HardwareIDregular, trimmed
    std::string compatible;  // HardwareIDcompat, trimmed
  };

  // devices are in walk order. walk_db is the walk's own open connection;
  // the helper, when with_helper is set, opens database_path itself. A
  // helper that cannot open it leaves every lookup to the walk.
  LookupAhead(SqliteDatabase& walk_db,
              std::string database_path,
              std::vector<DeviceIds> devices,
              std::string os_text,
              bool no_os_filter,
              bool with_helper);
  // Stops the helper and waits for it.
  ~LookupAhead();
  LookupAhead(const LookupAhead&) = delete;
  LookupAhead& operator=(const LookupAhead&) = delete;

  // The candidates of device i, called in walk order: looked up on the
  // calling thread unless the helper has them or is looking them up.
  TDriverList Take(size_t i);
  // Device i needs no lookup (the walk skips it).
  void Skip(size_t i);
  // Stops the helper and waits for it; later Takes look up on the caller.
  void Stop();

 private:
  enum class State { kFree, kTaken, kDone };
  struct Slot {
    State state = State::kFree;
    TDriverList candidates;
  };

  TDriverList LookUp(SqliteDatabase& db, size_t i) const;
  void HelperMain();
  // The next device the helper may take, or false when it should end.
  bool ClaimNext(size_t* i);

  SqliteDatabase& walk_db_;
  const std::string database_path_;
  const std::vector<DeviceIds> devices_;
  const std::string os_text_;
  const bool no_os_filter_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;  // guarded by mutex_
  size_t walk_at_ = 0;       // the device the walk is at
  size_t next_ = 0;          // where the helper looks for a free device
  bool stopping_ = false;
  std::thread helper_;
};

}  // namespace tav
