/*
 * Backs the scripted dialogs. Answer, AnswerWarning and ChooseFolder queue steps. Each asking
 * dialog takes the front step through Take, which records the question and checks its kind and
 * text; a mismatch gives No, or the initial folder. Showing dialogs only record what they show.
 * The destructor reports every step left unasked.
 */
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace tav::testing {

namespace {

const char* KindName(int kind) {
  static const char* kNames[] = {"question", "restore warning", "folder browser"};
  // The names follow the order of Kind's enumerators (question, warning, folder), so a Kind cast
  // to int indexes them directly.
  return kNames[kind];
}

}  // namespace

ScriptedDialogs::~ScriptedDialogs() {
  // Each leftover step is its own failure, so a script with two unused answers reports two.
  for (const Step& step : script_) {
    ADD_FAILURE() << "the script expected a " << KindName(static_cast<int>(step.kind))
                  << " that was never asked: \"" << step.text << "\"";
  }
}

ScriptedDialogs& ScriptedDialogs::Answer(std::string_view text, bool yes) {
  script_.push_back({Kind::kQuestion, std::string(text), yes});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::AnswerWarning(std::string_view current,
                                                std::string_view backup,
                                                bool yes) {
  // Stored as "current/backup", the form AskRestoreWarning builds, so versions 4.0 and 3.9 must
  // equal the asked "4.0/3.9" exactly.
  script_.push_back({Kind::kWarning, std::string(current) + "/" + std::string(backup), yes});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::ChooseFolder(std::string_view folder) {
  // yes only fills the step; a folder step's answer is its text.
  script_.push_back({Kind::kFolder, std::string(folder), true});
  return *this;
}

std::vector<std::string> ScriptedDialogs::TakeInformations() {
  // Copies from the first message not yet taken: with three messages and two already taken, only
  // the third comes back.
  std::vector<std::string> taken(informations_.begin() + informations_taken_, informations_.end());
  informations_taken_ = informations_.size();
  return taken;
}

bool ScriptedDialogs::Take(Kind kind, const std::string& asked, Step* step) {
  // Recorded before any check, so questions() also lists unexpected and mismatched questions.
  questions_.push_back(asked);
  if (script_.empty()) {
    ADD_FAILURE() << "unexpected " << KindName(static_cast<int>(kind)) << ": \"" << asked
                  << "\" (answered No)";
    return false;
  }
  *step = script_.front();
  // The step is consumed even when it does not match, so the rest of the script moves on by one.
  script_.pop_front();
  // Folder steps match on kind alone. Warning steps need the whole versions text. Question steps
  // need only to appear somewhere in the asked text.
  const bool matches = step->kind == kind &&
                       (kind == Kind::kFolder    ? true
                        : kind == Kind::kWarning ? asked == step->text
                                                 : asked.find(step->text) != std::string::npos);
  if (!matches) {
    ADD_FAILURE() << "the script expected the " << KindName(static_cast<int>(step->kind)) << " \""
                  << step->text << "\", but the " << KindName(static_cast<int>(kind)) << " \""
                  << asked << "\" was asked (answered No)";
    return false;
  }
  // The hook runs only for a matched question, after its step is taken.
  if (on_question_)
    on_question_(asked);
  return true;
}

void ScriptedDialogs::ShowInformation(std::string_view text) {
  informations_.emplace_back(text);
}

bool ScriptedDialogs::AskYesNo(std::string_view text) {
  Step step;
  // A failed take answers No, whatever the step says.
  return Take(Kind::kQuestion, std::string(text), &step) && step.yes;
}

bool ScriptedDialogs::AskOkCancel(std::string_view text) {
  // OK/Cancel shares the Yes/No script, so Answer steps serve both.
  return AskYesNo(text);
}

bool ScriptedDialogs::AskRestoreWarning(std::string_view current_version,
                                        std::string_view backup_version) {
  Step step;
  return Take(Kind::kWarning, std::string(current_version) + "/" + std::string(backup_version),
              &step) &&
         step.yes;
}

void ScriptedDialogs::ShowKeyDetails(std::string_view key_path) {
  details_keys_.emplace_back(key_path);
}

void ScriptedDialogs::StartPleaseWait(std::string_view) {
  ++please_waits_;
  please_wait_on_screen_ = true;
}

void ScriptedDialogs::StopPleaseWait() {
  please_wait_on_screen_ = false;
}

std::string ScriptedDialogs::BrowseForFolder(std::string_view title,
                                             std::string_view initial_folder) {
  Step step;
  // On a failed take the browser hands back the initial folder unchanged.
  if (!Take(Kind::kFolder, std::string(title), &step))
    return std::string(initial_folder);
  return step.text;
}

}  // namespace tav::testing
