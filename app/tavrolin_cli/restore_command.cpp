// tavrolin-cli restore BACKUP [DRIVER... | --all] [--yes | --no] [--no-pause]
// The restore pages from the command line: step 1 with the named backup
// (its name or its folder), step 2 with the named drivers checked, the run
// with a progress line (driver n of m, files copied, elapsed time), the
// restored count and the reboot offer. Ctrl-C asks, as the page's Cancel
// does. Without drivers it lists them.
#include <chrono>
#include <cstdio>
#include <string>

#include "app/tavrolin_cli/backup_cli.h"
#include "app/tavrolin_cli/cli_session.h"
#include "app/tavrolin_cli/commands.h"
#include "backup/backup_run.h"
#include "backup/backup_texts.h"
#include "backup/restore_backups_page.h"
#include "backup/restore_drivers_page.h"
#include "backup/restore_run.h"
#include "platform/text.h"

namespace tav::cli {

namespace {

constexpr const char* kUsage =
    "usage: tavrolin-cli restore BACKUP [DRIVER... | --all] [--yes | --no] [--no-pause]\n";

// Matches the whole caption or its part after the last backslash, ignoring case, and returns the
// first matching row, or -1 when none matches.
int FindBackup(const RestoreBackupsPage& page, const std::string& backup) {
  for (size_t i = 0; i < page.rows().size(); ++i) {
    const std::string& caption = page.rows()[i].caption;
    if (EqualsIgnoreCase(caption, backup) ||
        EqualsIgnoreCase(caption.substr(caption.rfind('\\') + 1), backup)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void ListBackups(const RestoreBackupsPage& page) {
  std::printf("Backups that can be restored:\n");
  for (const BackupListRow& row : page.rows())
    std::printf("  %s  (%s)\n", row.caption.c_str(), row.backup_date.c_str());
}

void ListDrivers(const RestoreDriversPage& page) {
  for (const RestoreDriverRow& row : page.rows()) {
    std::printf("  %s  %s  %s\n", row.driver.c_str(), row.backup_date.c_str(),
                row.type_text.c_str());
  }
  std::printf("Name the drivers to restore, or --all.\n");
}

// Every row with a matching driver name is checked. Unknown names are reported, and a false result
// makes the command exit with 1 before anything is restored.
bool CheckDrivers(RestoreDriversPage& page, const Arguments& drivers) {
  bool all_found = true;
  for (const std::string& name : drivers) {
    bool found = false;
    for (size_t i = 0; i < page.rows().size(); ++i) {
      if (EqualsIgnoreCase(page.rows()[i].driver, name)) {
        page.SetChecked(static_cast<int>(i), true);
        found = true;
      }
    }
    if (!found) {
      std::fprintf(stderr, "tavrolin-cli: no driver \"%s\" in this backup\n", name.c_str());
      all_found = false;
    }
  }
  return all_found;
}

// Whole seconds since start, formatted by BackupClockText.
std::string ElapsedText(std::chrono::steady_clock::time_point start) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  return BackupClockText(static_cast<int>(seconds.count()));
}

}  // namespace

int RunRestoreCommand(const Arguments& all_args) {
  Arguments args = all_args;
  BackupCliOptions options;
  // The first remaining argument is the backup; when it is missing or starts with '-', the command
  // prints the usage and exits with 2.
  if (!TakeBackupCliOptions(&args, &options) || args.empty() || args[0].starts_with("-")) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string backup = args[0];
  const Arguments drivers(args.begin() + 1, args.end());
  // --all counts only as the sole driver argument. "--all X", or any other argument starting with
  // "--", is a usage error, while a word with a single dash is taken as a driver name.
  const bool all = drivers.size() == 1 && drivers[0] == "--all";
  for (const std::string& driver : drivers) {
    if (!all && driver.starts_with("--")) {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  CliSession session;
  BackupCli cli(options);
  RestoreBackupsPage backups(cli.pages());
  backups.Enter();
  const int selected = FindBackup(backups, backup);
  if (selected < 0) {
    std::fprintf(stderr, "tavrolin-cli: no backup \"%s\" in %s\n", backup.c_str(),
                 cli.pages().backup_folder().c_str());
    ListBackups(backups);
    return 1;
  }
  // An empty name from the backups page ends the command with exit code 1.
  const std::string name = backups.Next(selected);
  if (name.empty())
    return 1;
  RestoreDriversPage page(cli.pages());
  page.Enter(name);
  if (drivers.empty()) {
    ListDrivers(page);
    // Without driver names, the command lists the backup's drivers and exits with 2, as for a
    // usage error.
    return 2;
  }
  if (all)
    page.CheckAll(true);
  else if (!CheckDrivers(page, drivers))
    return 1;
  if (!page.RestoreDrivers())
    return 1;

  RestoreRun run(cli.pages(), page);
  const auto start = std::chrono::steady_clock::now();
  size_t printed = 0;
  const std::string files_copied = cli.pages().Text(backup_text::kFilesCopied);
  // A row is printed once its status is known: when the next begins, or
  // when the run has ended.
  const auto rows = [&] {
    // While the run goes on, its last row is still in progress and is held back: with three rows
    // only two print, and the third prints once the run has ended. printed carries over between
    // calls, so each row prints once.
    const size_t known =
        run.running() && !run.rows().empty() ? run.rows().size() - 1 : run.rows().size();
    for (; printed < known; ++printed) {
      const RestoreRun::Row& row = run.rows()[printed];
      cli.PrintLine("  " + (row.status.empty() ? std::string("-") : row.status) + "  " +
                    row.driver + "  (" + row.backup_date + ")");
    }
  };
  const auto progress = [&] {
    return "Driver " + std::to_string(run.checked_reached()) + " of " +
           std::to_string(run.checked_total()) + "  " + files_copied + ": " +
           std::to_string(run.files_copied()) + "  " + ElapsedText(start);
  };
  bool cancelled = false;
  // The second callback asks the stop question only while the run is going. A yes clears the
  // pages' busy state and marks the command as cancelled, which gives exit code 130.
  cli.BeginRun({nullptr,
                [&] {
                  if (run.running() &&
                      cli.dialogs().AskStop(cli.pages().Text(backup_text::kStopQuestion))) {
                    cli.pages().SetBusy(false);
                    cancelled = true;
                  }
                },
                rows, progress});
  run.Run();
  cli.EndRun();
  // Files copied and the elapsed time are printed even after a cancel.
  std::printf("%s: %d  (%s)\n", files_copied.c_str(), run.files_copied(),
              ElapsedText(start).c_str());
  if (cancelled)
    return 130;
  // 0 only when every checked driver was restored.
  return run.restored() == run.checked_total() ? 0 : 1;
}

}  // namespace tav::cli
