/*
 * Serves the backup commands. TakeBackupCliOptions removes the shared switches. BackupCli wires
 * the language file, the terminal dialogs and a pending-messages step into the backup pages.
 * BeginRun and EndRun bracket a run whose RunView callbacks that step drives. The progress line is
 * drawn with a carriage return and erase-to-end, so PrintLine and BeforeOutput clear it before
 * other output appears.
 */
#include "app/tavrolin_cli/backup_cli.h"

#include <chrono>
#include <cstdio>

#include "app/tavrolin_cli/cli_session.h"
#include "core/main_thread.h"
#include "platform/terminal.h"

namespace tav::cli {

namespace {

constexpr uint64_t kSecondMs = 1000;

uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// Other arguments keep their order: "--yes dev --no-pause" leaves ["dev"], with answers kYes and
// no_pause set.
bool TakeBackupCliOptions(Arguments* args, BackupCliOptions* options) {
  Arguments rest;
  bool yes = false, no = false;
  for (const std::string& arg : *args) {
    if (arg == "--yes")
      yes = true;
    else if (arg == "--no")
      no = true;
    else if (arg == "--no-pause")
      options->no_pause = true;
    else
      rest.push_back(arg);
  }
  *args = rest;
  options->answers = yes ? Answers::kYes : no ? Answers::kNo : Answers::kAsk;
  return !(yes && no);
}

BackupCli::BackupCli(const BackupCliOptions& options)
    : language_(LanguageFile::OpenForProgram()),
      dialogs_(options.answers, language_),
      terminal_(platform::IsStdoutTerminal()) {
  // Before a dialog writes, finished rows are printed and the progress line is cleared, so a
  // question never lands inside the progress line.
  dialogs_.SetBeforeOutput([this] { BeforeOutput(); });
  BackupServices services;
  services.dialogs = &dialogs_;
  services.language = &language_;
  services.process_messages = [this] { ProcessMessages(); };
  if (options.no_pause)
    services.pause = [](uint32_t) {};
  pages_ = std::make_unique<BackupPages>(services, ProgramBackupEnvironment());
}

BackupCli::~BackupCli() = default;

void BackupCli::BeginRun(RunView view) {
  run_ = std::make_unique<RunView>(std::move(view));
  // The run's clock gets its first second one second after BeginRun.
  next_second_ms_ = NowMs() + kSecondMs;
}

void BackupCli::EndRun() {
  BeforeOutput();
  run_.reset();
}

// The rows come before a message, in the order the run made them.
void BackupCli::BeforeOutput() {
  ClearProgress();
  if (run_ && run_->rows)
    run_->rows();
}

// The runs call it per row, per folder entry and per file; what it starts
// (a timer second, the Cancel question) may call it again, and is not
// started twice.
void BackupCli::ProcessMessages() {
  // Reentrancy guard: second, cancel or a dialog may call back into this step, and the nested call
  // returns at once.
  if (in_step_)
    return;
  in_step_ = true;
  MainThread::ProcessPending(0);
  if (run_) {
    // Catches up on missed seconds. After a 3.5 s stall, second() runs three times and
    // next_second_ms_ moves 3 s ahead.
    for (uint64_t now = NowMs(); run_->second && now >= next_second_ms_;
         next_second_ms_ += kSecondMs) {
      run_->second();
    }
    if (CliSession::TakeInterrupt() && run_->cancel)
      run_->cancel();
    if (run_->rows)
      run_->rows();
    if (run_->progress)
      ShowProgress(run_->progress());
  }
  in_step_ = false;
}

void BackupCli::PrintLine(const std::string& text) {
  ClearProgress();
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

void BackupCli::ShowProgress(const std::string& text) {
  // With stdout not a terminal, no progress line and no escape sequences are written.
  if (!terminal_ || text.empty())
    return;
  std::printf("\r%s\033[K", text.c_str());
  std::fflush(stdout);
  progress_shown_ = true;
}

void BackupCli::ClearProgress() {
  if (!progress_shown_)
    return;
  std::printf("\r\033[K");
  std::fflush(stdout);
  progress_shown_ = false;
}

std::string TableRow(const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
  std::string row;
  for (size_t i = 0; i < cells.size(); ++i) {
    row += cells[i];
    // Pads every cell but the last to its width plus two blanks: width 6 makes "Date" 8 characters
    // long. A cell already that wide gets no padding.
    if (i + 1 < cells.size() && i < widths.size() && cells[i].size() < widths[i] + 2)
      row.append(widths[i] + 2 - cells[i].size(), ' ');
  }
  return row;
}

}  // namespace tav::cli
