// tavrolin-cli update: the database updater with a progress bar.
#include <cstdio>

#include "app/tavrolin_cli/cli_session.h"
#include "app/tavrolin_cli/commands.h"
#include "app/tavrolin_cli/database_update_step.h"

namespace tav::cli {

// Runs the database update once and turns its outcome into a message and an exit code: 0 when up
// to date or updated, 130 on cancel, 1 on every failure, and 2 when any argument is given.
int RunUpdateCommand(const Arguments& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: tavrolin-cli update\n");
    return 2;
  }
  CliSession session;
  std::string failure;
  const UpdateOutcome outcome = RunDatabaseUpdate(&failure);
  switch (outcome) {
    case UpdateOutcome::kNotNeeded:
      std::printf("The driver database is up to date.\n");
      return 0;
    case UpdateOutcome::kUpdated:
      std::printf("The driver database is in place.\n");
      return 0;
    case UpdateOutcome::kCancelled:
      std::printf("Update cancelled.\n");
      return 130;
    case UpdateOutcome::kImpossible:
      std::fprintf(stderr, "Update impossible!\nSee the log: %s\n", session.LogPath().c_str());
      return 1;
    case UpdateOutcome::kFailed:
    // Keeping the previous database counts as a failure here, unlike the scan, which goes on with
    // it.
    case UpdateOutcome::kKeptPrevious:
      PrintUpdateFailure(outcome, failure);
      std::fprintf(stderr, "See the log: %s\n", session.LogPath().c_str());
      return 1;
  }
  // Reached only with a value outside the listed outcomes.
  return 1;
}

}  // namespace tav::cli
