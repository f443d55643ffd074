// The driver snapshot: once per installation, on an English system, the first
// scan collects the devices whose installed driver disagrees with the
// database into "Snapshot.ini" for the service. The collector belongs to the
// generate job (one per run of the program) and is fed on the generate
// thread; the upload itself is done by the report that the program
// registered (CoreHooks::send_snapshot).
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "matching/driver_candidate.h"

namespace tav {

class DateTextCache;
class SectionedText;

class SnapshotCollector {
 public:
  SnapshotCollector();
  ~SnapshotCollector();
  SnapshotCollector(const SnapshotCollector&) = delete;
  SnapshotCollector& operator=(const SnapshotCollector&) = delete;

  // Whether a snapshot is wanted (decided at the first question and kept):
  // no marker "snapshot_send" and no "Snapshot.ini" in the core work folder,
  // and a user interface language whose name starts with "English".
  bool SnapshotWanted();

  void BeginSnapshot(std::string_view database_date);
  void AddSnapshotItems(const TDriverList& candidates,
                        std::string_view installed_version,
                        std::string_view installed_provider,
                        DateTime installed_date);
  // candidate is null for a device the database does not know ("unknown").
  void AddSnapshotItem(const TDriverItem* candidate,
                       std::string_view installed_version,
                       std::string_view installed_provider,
                       std::string_view hardware_id,
                       std::string_view group,
                       std::string_view title,
                       std::string_view request_type,
                       DateTime installed_date);
  // Saves and sends when anything was collected, writes the marker.
  void EndSnapshot();

 private:
  std::mutex mutex_;
  std::optional<bool> wanted_;
  std::unique_ptr<SectionedText> snapshot_;
  int sections_ = 0;                      // numbers the sections from 1, for the collector's life
  std::unique_ptr<DateTextCache> dates_;  // "yyyy-mm-dd" texts of the dates met
  std::string os_id_;
};

}  // namespace tav
