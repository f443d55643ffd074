// The database step before a scan, as the result list takes it: ask the
// updater, follow its reports with a progress bar, and say what came of it.
#pragma once

#include <string>

namespace tav::cli {

enum class UpdateOutcome {
  kNotNeeded,     // the database is there and current
  kUpdated,       // a database is in place after an update
  kCancelled,     // Ctrl-C
  kImpossible,    // no database and no update possible
  kFailed,        // the update ended without a database
  kKeptPrevious,  // the update failed; the previous database is in use again
};

// *failure gets why an update failed (kFailed, kKeptPrevious).
UpdateOutcome RunDatabaseUpdate(std::string* failure);

// For kFailed and kKeptPrevious: what happened, why, and (kKeptPrevious)
// the date of the database in use instead, on standard error.
void PrintUpdateFailure(UpdateOutcome outcome, const std::string& failure);

}  // namespace tav::cli
