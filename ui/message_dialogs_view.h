// The picture dialogs on screen: one base (TFormParent) drawing the
// background picture, the white title and the buttons, and the six kinds on
// it; WxUserDialogs answers the program's questions with them.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/user_dialogs.h"
#include "ui/message_dialogs.h"
#include "ui/skin_controls.h"

class wxListCtrl;

namespace tav {

class TFormParent : public wxDialog {
 public:
  TFormParent(wxWindow* owner, DialogKind kind);
  // The word-wrapped message (InfoLabel).
  void SetMessage(const std::string& text);
  const std::string& message() const { return message_; }
  // Shows modally; the button's result, or the preset one after Escape or
  // closing.
  int ShowModal() override;
  const DialogLayout& layout() const { return layout_; }
  SkinPanel* body() { return body_; }

 protected:
  wxRect MessageArea() const;
  SkinPanel* body_;
  int message_text_ = -1;

 private:
  void AddButtons();
  void OnKey(wxKeyEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnClose(wxCloseEvent& event);

  const DialogLayout& layout_;
  std::string message_;
  wxPoint drag_from_;
  bool dragging_ = false;
};

// TForm3c: the message and the turning frames, on top of other windows.
class PleaseWaitDialog : public TFormParent {
 public:
  explicit PleaseWaitDialog(wxWindow* owner);
  void Start(const std::string& text);
  void Stop();
  const PleaseWaitAnimation& animation() const { return animation_; }

 private:
  void OnTick(wxTimerEvent& event);
  PleaseWaitAnimation animation_;
  wxTimer timer_;
  int frame_picture_ = -1;
};

// TForm3d: the versions of the running and the saved Windows.
class RestoreWarningDialog : public TFormParent {
 public:
  RestoreWarningDialog(wxWindow* owner,
                       std::string_view current_version,
                       std::string_view backup_version);
};

// TForm1b: the values of a registry key, "name" and value in two columns.
class DetailsDialog : public TFormParent {
 public:
  DetailsDialog(wxWindow* owner, std::string_view key_path);
  wxListCtrl* list() { return list_; }

 private:
  wxListCtrl* list_;
};

class WxUserDialogs : public UserDialogs {
 public:
  explicit WxUserDialogs(wxWindow* owner);
  ~WxUserDialogs() override;

  void ShowInformation(std::string_view text) override;
  bool AskYesNo(std::string_view text) override;
  bool AskOkCancel(std::string_view text) override;
  bool AskRestoreWarning(std::string_view current_version,
                         std::string_view backup_version) override;
  void ShowKeyDetails(std::string_view key_path) override;
  void StartPleaseWait(std::string_view text) override;
  void StopPleaseWait() override;
  std::string BrowseForFolder(std::string_view title, std::string_view initial_folder) override;

  // The information dialog on screen, and its text.
  bool information_showing() const;
  std::string information_text() const;
  bool confirmation_showing() const;
  // Makes the kept dialogs again with the language's texts.
  void Recreate();

 private:
  wxWindow* owner_;
  TFormParent* information_ = nullptr;
  TFormParent* confirmation_ = nullptr;
  PleaseWaitDialog* please_wait_ = nullptr;
};

}  // namespace tav
