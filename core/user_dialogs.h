// The program's message and question dialogs as one interface, so that the
// logic behind a page asks its questions the same way whoever answers: the
// window with its picture dialogs, the command line on the terminal, a test
// with a script of answers.
//
// All calls are made on the main thread and are modal: they return when the
// user has answered (the please-wait dialog excepted).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tav {

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;

  // The information dialog: a message and OK.
  virtual void ShowInformation(std::string_view text) = 0;
  // The Yes/No dialog: true after Yes; No, Escape and closing give false.
  virtual bool AskYesNo(std::string_view text) = 0;
  // The OK/Cancel dialog: true after OK; Cancel, Escape and closing give false.
  virtual bool AskOkCancel(std::string_view text) = 0;
  // The warning before restoring a driver saved on another Windows version;
  // the versions are the OS numbers as text ("7", "10"). True after Yes.
  virtual bool AskRestoreWarning(std::string_view current_version,
                                 std::string_view backup_version) = 0;
  // The details dialog: the values of a key under HKEY_LOCAL_MACHINE
  // (KeyDetailsLines gives its lines).
  virtual void ShowKeyDetails(std::string_view key_path) = 0;
  // The please-wait dialog, on screen from Start to Stop while the main
  // thread works.
  virtual void StartPleaseWait(std::string_view text) = 0;
  virtual void StopPleaseWait() = 0;
  // The folder browser opened on initial_folder: the chosen folder, or
  // initial_folder when the user cancels.
  virtual std::string BrowseForFolder(std::string_view title, std::string_view initial_folder) = 0;
};

// What the pages compare the Yes/No dialog's and the restore warning's
// answers with.
inline constexpr int kDialogYes = 1;
inline constexpr int kDialogNo = 2;
int YesNoResult(UserDialogs& dialogs, std::string_view text);

// ShowFormQuestion's kinds and the standard dialog results it returns.
inline constexpr int kQuestionInformation = 0;  // → 1
inline constexpr int kQuestionOkCancel = 1;     // → 1 (OK) or 2 (Cancel)
inline constexpr int kQuestionYesNo = 4;        // → 6 (Yes) or 7 (No)
inline constexpr int kResultOk = 1;
inline constexpr int kResultCancel = 2;
inline constexpr int kResultYes = 6;
inline constexpr int kResultNo = 7;
// Shows the text as the kind says; any other kind throws
// std::invalid_argument("ShowFormQuestion"). The window adds its own
// guards (a dialog already on screen, the session ending) around it.
int ShowFormQuestion(UserDialogs& dialogs, std::string_view text, int kind);

// The restore warning's version texts: "5" → "5 (Windows XP)", "6", "7",
// "8" likewise; anything else → "Unknown".
std::string WindowsVersionText(std::string_view version);

// The details dialog's lines: "name=value" for every value of the key under
// HKEY_LOCAL_MACHINE, read as text, in the key's order; empty when the key
// cannot be opened.
std::vector<std::string> KeyDetailsLines(std::string_view key_path);

}  // namespace tav
