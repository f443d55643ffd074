// The program's dialogs answered by a test's script. Every question (Yes/No,
// OK/Cancel, the restore warning, the folder browser) takes the next answer
// of the script, which names a part of the text it expects; a question the
// script does not expect fails the test and is answered No. Information
// messages, details and please-wait dialogs are recorded for the test to
// check.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/user_dialogs.h"

namespace tav::testing {

class ScriptedDialogs : public UserDialogs {
 public:
  ScriptedDialogs() = default;
  // Fails the test when answers of the script were not asked for.
  ~ScriptedDialogs() override;

  // The next Yes/No (or OK/Cancel) question must contain text.
  ScriptedDialogs& Answer(std::string_view text, bool yes);
  // The next restore warning must show these versions.
  ScriptedDialogs& AnswerWarning(std::string_view current, std::string_view backup, bool yes);
  // The next folder browser chooses this folder.
  ScriptedDialogs& ChooseFolder(std::string_view folder);
  // Called when a question is asked (after its answer is taken), e.g. to
  // check the state of a page while a dialog is on screen.
  void OnQuestion(std::function<void(std::string_view text)> hook) {
    on_question_ = std::move(hook);
  }

  size_t pending() const { return script_.size(); }
  const std::vector<std::string>& informations() const { return informations_; }
  // The information messages since the last call.
  std::vector<std::string> TakeInformations();
  const std::vector<std::string>& questions() const { return questions_; }
  const std::vector<std::string>& details_keys() const { return details_keys_; }
  int please_waits() const { return please_waits_; }
  bool please_wait_on_screen() const { return please_wait_on_screen_; }

  void ShowInformation(std::string_view text) override;
  bool AskYesNo(std::string_view text) override;
  bool AskOkCancel(std::string_view text) override;
  bool AskRestoreWarning(std::string_view current_version,
                         std::string_view backup_version) override;
  void ShowKeyDetails(std::string_view key_path) override;
  void StartPleaseWait(std::string_view text) override;
  void StopPleaseWait() override;
  std::string BrowseForFolder(std::string_view title, std::string_view initial_folder) override;

 private:
  enum class Kind { kQuestion, kWarning, kFolder };
  struct Step {
    Kind kind;
    std::string text;  // the question's part, "current/backup", or the folder
    bool yes = false;
  };
  bool Take(Kind kind, const std::string& asked, Step* step);

  std::deque<Step> script_;
  std::function<void(std::string_view)> on_question_;
  std::vector<std::string> informations_;
  size_t informations_taken_ = 0;
  std::vector<std::string> questions_;
  std::vector<std::string> details_keys_;
  int please_waits_ = 0;
  bool please_wait_on_screen_ = false;
};

}  // namespace tav::testing
