/*
 * Keeps the result and history lists for the whole process.
 */
#include "drivers/process_driver_lists.h"

#include <memory>

#include "core/log_engine.h"

namespace tav {

namespace {

struct DriverLists {
  std::unique_ptr<TDriversList> result;
  std::unique_ptr<TDriversList> history;
};

DriverLists& Lists() {
  static DriverLists lists;
  return lists;
}

TDriversList& Refresh(std::unique_ptr<TDriversList>& list,
                      bool rescan,
                      std::string_view folder,
                      TListMode mode) {
  // A list made now is always scanned, whatever rescan says; every call sorts, even without a
  // rescan.
  const bool fresh = !list;
  if (fresh)
    list = std::make_unique<TDriversList>();
  if (rescan || fresh)
    list->ScanPreFiles(folder, mode);
  list->Sort();
  return *list;
}

}  // namespace

TDriversList& GetDriverResultList(bool rescan, std::string_view folder) {
  if (folder.empty())
    XLog::Error("GetDriverResultList", "Empty IniPath");
  return Refresh(Lists().result, rescan, folder, TListMode::Result);
}

TDriversList& GetDriverHistoryList(bool rescan, std::string_view folder) {
  return Refresh(Lists().history, rescan, folder, TListMode::History);
}

void ForgetDriverLists() {
  // Assigning a fresh pair destroys both lists.
  Lists() = DriverLists();
}

}  // namespace tav
