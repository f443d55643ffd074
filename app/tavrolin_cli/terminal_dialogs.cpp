/*
 * Carries out each dialog of the program as terminal text: messages and questions go to standard
 * output, the y/n prompt and the folder prompt to standard error, and answers come from standard
 * input. Every question goes through Ask, which settles it by the preset answer, by the lack of a
 * terminal, or by reading lines. BeforeOutput runs the caller's hook ahead of any printing, so
 * that a progress line can make way first.
 */
#include "app/tavrolin_cli/terminal_dialogs.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "core/text_utils.h"
#include "platform/terminal.h"

namespace tav::cli {

namespace {

// Language-file keys with English fallbacks, used for the restore warning.
constexpr LanguageText kCurrentVersion{"Panel3", "RestoreMessage1", "Current Windows version"};
constexpr LanguageText kBackupVersion{"Panel3", "RestoreMessage2",
                                      "Backuped driver Windows version"};
constexpr LanguageText kNotRecommended{
    "Panel3", "RestoreMessage3",
    "We NOT reccomend your use this driver for current Windows version."};
constexpr LanguageText kInstallQuestion{"Panel3", "RestoreMessage4",
                                        "Are you sure to install this driver?"};

}  // namespace

bool TerminalCanAnswer() {
  return platform::CanAskOnTerminal();
}

void TerminalDialogs::BeforeOutput() {
  if (before_output_)
    before_output_();
}

void TerminalDialogs::ShowInformation(std::string_view text) {
  BeforeOutput();
  std::printf("%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stdout);
}

bool TerminalDialogs::Ask(std::string_view text, Answers answers, const char* why) {
  BeforeOutput();
  std::printf("%.*s ", static_cast<int>(text.size()), text.data());
  // A preset answer is printed after the question with what gave it, so the output shows why
  // nothing was asked: kNo with why null prints "No (--no)".
  if (answers != Answers::kAsk) {
    const bool yes = answers == Answers::kYes;
    std::printf("%s (%s)\n", yes ? "Yes" : "No", why ? why : yes ? "--yes" : "--no");
    std::fflush(stdout);
    return yes;
  }
  if (!TerminalCanAnswer()) {
    std::printf("No (no one to answer; --yes answers Yes)\n");
    std::fflush(stdout);
    return false;
  }
  // Flushed so that the question on standard output appears before the prompt on standard error.
  std::fflush(stdout);
  // Repeats the prompt until a line starts with y or n in either case; end of input counts as No.
  for (;;) {
    std::fprintf(stderr, "[y/n] ");
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer))
      return false;
    answer = Trim(answer);
    if (!answer.empty() && (answer[0] == 'y' || answer[0] == 'Y'))
      return true;
    if (!answer.empty() && (answer[0] == 'n' || answer[0] == 'N'))
      return false;
  }
}

bool TerminalDialogs::AskYesNo(std::string_view text) {
  return Ask(text, answers_);
}

bool TerminalDialogs::AskOkCancel(std::string_view text) {
  return Ask(text, answers_);
}

bool TerminalDialogs::AskStop(std::string_view text) {
  if (stopping_)
    return false;  // a second Ctrl-C while the question is open
  stopping_ = true;
  // Without a terminal the Ctrl-C itself is taken as the answer, printed as "Yes (Ctrl-C)".
  const bool yes = Ask(text, TerminalCanAnswer() ? Answers::kAsk : Answers::kYes, "Ctrl-C");
  stopping_ = false;
  return yes;
}

bool TerminalDialogs::AskRestoreWarning(std::string_view current_version,
                                        std::string_view backup_version) {
  BeforeOutput();
  std::printf("%s: %s\n%s: %s\n%s\n", language_.Text(kCurrentVersion).c_str(),
              WindowsVersionText(current_version).c_str(), language_.Text(kBackupVersion).c_str(),
              WindowsVersionText(backup_version).c_str(), language_.Text(kNotRecommended).c_str());
  return Ask(language_.Text(kInstallQuestion), answers_);
}

void TerminalDialogs::ShowKeyDetails(std::string_view key_path) {
  BeforeOutput();
  std::printf("HKEY_LOCAL_MACHINE\\%.*s\n", static_cast<int>(key_path.size()), key_path.data());
  for (const std::string& line : KeyDetailsLines(key_path))
    std::printf("  %s\n", line.c_str());
}

void TerminalDialogs::StartPleaseWait(std::string_view text) {
  ShowInformation(text);
}

std::string TerminalDialogs::BrowseForFolder(std::string_view title,
                                             std::string_view initial_folder) {
  // A preset folder answers only the first browse; exchange empties it, so later browses ask
  // again.
  if (!folder_answer_.empty())
    return std::exchange(folder_answer_, std::string());
  if (!TerminalCanAnswer())
    return std::string(initial_folder);
  BeforeOutput();
  std::fprintf(stderr, "%.*s [%.*s]: ", static_cast<int>(title.size()), title.data(),
               static_cast<int>(initial_folder.size()), initial_folder.data());
  std::fflush(stderr);
  std::string answer;
  // An empty or blank line, or end of input, keeps the initial folder.
  if (!std::getline(std::cin, answer) || Trim(answer).empty())
    return std::string(initial_folder);
  return Trim(answer);
}

}  // namespace tav::cli
