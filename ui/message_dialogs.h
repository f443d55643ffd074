// The family of picture dialogs: what each shows (background picture, title
// text, buttons) and answers, the please-wait animation's frame order, and
// the main window's guards around its questions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/language_file.h"
#include "core/user_dialogs.h"

namespace tav {

enum class DialogKind {
  kInformation,     // TForm3a
  kYesNo,           // TForm3b
  kOkCancel,        // TForm3e
  kPleaseWait,      // TForm3c
  kRestoreWarning,  // TForm3d
  kDetails,         // TForm1b
};

struct DialogButton {
  std::string_view picture;  // "ButtonOkay99x29"
  LanguageText caption;
  int result;     // the dialog's result after this button
  bool positive;  // the button that answers the question
};

struct DialogLayout {
  DialogKind kind;
  std::string_view class_name;
  std::string_view background;  // "Form3"
  LanguageText title;
  std::vector<DialogButton> buttons;  // left to right
  int preset_result;                  // after Escape or closing
  bool escape_closes;
  int caption_height;  // the top area that drags the dialog
};

const DialogLayout& GetDialogLayout(DialogKind kind);

// The please-wait dialog shows its frames from 12 down to 1, then again,
// one every 40 ms.
inline constexpr int kPleaseWaitFrames = 12;
inline constexpr int kPleaseWaitFrameMs = 40;
class PleaseWaitAnimation {
 public:
  // The frame in front (12 first).
  int frame() const { return frame_; }
  void Advance() { frame_ = frame_ == 1 ? kPleaseWaitFrames : frame_ - 1; }
  void Stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }

 private:
  int frame_ = kPleaseWaitFrames;
  bool stopped_ = false;
};

// The restore warning's texts, one per line: the two versions, the warning
// and the question.
std::vector<std::string> RestoreWarningLines(std::string_view current_version,
                                             std::string_view backup_version);

// ShowFormQuestion as the main window asks: nothing while Windows ends the
// session during an installation, nothing while the information dialog is
// already on screen (logged "Already showing"); both give 0.
int ShowWindowQuestion(UserDialogs& dialogs,
                       std::string_view text,
                       int kind,
                       bool restart_during_install,
                       bool information_showing,
                       std::string_view text_on_screen);

}  // namespace tav
