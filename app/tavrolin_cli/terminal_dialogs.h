// The program's dialogs on the terminal, for the command line: messages are
// printed, questions are answered by --yes or --no when given, else asked on
// the terminal (y/n), else (no terminal) answered No so that nothing is done
// that nobody agreed to. The question of Ctrl-C ("stop?") is always asked
// on the terminal, and answered Yes without one: the user pressed Ctrl-C.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/language_file.h"
#include "core/user_dialogs.h"

namespace tav::cli {

enum class Answers { kAsk, kYes, kNo };

class TerminalDialogs : public UserDialogs {
 public:
  TerminalDialogs(Answers answers, const LanguageFile& language)
      : answers_(answers), language_(language) {}

  // Called before anything is printed (a progress line gives way).
  void SetBeforeOutput(std::function<void()> hook) { before_output_ = std::move(hook); }
  // The folder the next folder browser chooses (--folder).
  void SetFolderAnswer(std::string folder) { folder_answer_ = std::move(folder); }

  // The question Ctrl-C asks (the run's Cancel).
  bool AskStop(std::string_view text);

  void ShowInformation(std::string_view text) override;
  bool AskYesNo(std::string_view text) override;
  bool AskOkCancel(std::string_view text) override;
  bool AskRestoreWarning(std::string_view current_version,
                         std::string_view backup_version) override;
  void ShowKeyDetails(std::string_view key_path) override;
  void StartPleaseWait(std::string_view text) override;
  void StopPleaseWait() override {}
  std::string BrowseForFolder(std::string_view title, std::string_view initial_folder) override;

 private:
  // why: what gave an answer without asking (default: the switch).
  bool Ask(std::string_view text, Answers answers, const char* why = nullptr);
  void BeforeOutput();

  Answers answers_;
  const LanguageFile& language_;
  std::function<void()> before_output_;
  std::string folder_answer_;
  bool stopping_ = false;
};

// Whether someone can answer on the terminal (standard input and error).
bool TerminalCanAnswer();

}  // namespace tav::cli
