// What the backup commands of tavrolin-cli share: the switches --yes, --no
// and --no-pause, the language file, the dialogs on the terminal, the
// backup pages, and the "process pending messages" step of the runs, which
// serves the main thread's dispatcher, counts the run's clock, redraws the
// progress line and turns Ctrl-C into the run's Cancel (which asks).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/tavrolin_cli/commands.h"
#include "app/tavrolin_cli/terminal_dialogs.h"
#include "backup/backup_pages.h"
#include "core/language_file.h"

namespace tav::cli {

struct BackupCliOptions {
  Answers answers = Answers::kAsk;
  // Skips the fixed waits after each registry export and import (the
  // registry editor is waited for all the same).
  bool no_pause = false;
};

// Takes the shared switches out of args; false when --yes and --no are both
// given.
bool TakeBackupCliOptions(Arguments* args, BackupCliOptions* options);

class BackupCli {
 public:
  // After the CliSession: the program's folders and settings are read.
  explicit BackupCli(const BackupCliOptions& options);
  ~BackupCli();

  BackupPages& pages() { return *pages_; }
  TerminalDialogs& dialogs() { return dialogs_; }
  const LanguageFile& language() const { return language_; }

  // What the pending-messages step does while a run goes.
  struct RunView {
    std::function<void()> second;           // one more second (the clock)
    std::function<void()> cancel;           // Ctrl-C
    std::function<void()> rows;             // prints the rows finished since
    std::function<std::string()> progress;  // the progress line's text
  };
  void BeginRun(RunView view);
  void EndRun();
  // A line of its own (the progress line gives way and comes back).
  void PrintLine(const std::string& text);

 private:
  void ProcessMessages();
  void BeforeOutput();
  void ShowProgress(const std::string& text);
  void ClearProgress();

  LanguageFile language_;
  TerminalDialogs dialogs_;
  std::unique_ptr<BackupPages> pages_;
  std::unique_ptr<RunView> run_;
  bool terminal_ = false;
  bool in_step_ = false;
  bool progress_shown_ = false;
  uint64_t next_second_ms_ = 0;
};

// A row of a table: the cells padded to the widths (the last cell not).
std::string TableRow(const std::vector<std::string>& cells, const std::vector<size_t>& widths);

}  // namespace tav::cli
