// The feedback form's logic: its texts, the device list, the checks of
// Send with their messages, and the mail sent on a worker while the form
// stays usable. The view (ui/feedback_view.h) shows what this says and
// hands it the user's clicks; questions and messages go through the
// program's dialogs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ini_file.h"
#include "core/user_dialogs.h"
#include "core/worker_thread.h"
#include "ui/feedback_mail.h"

namespace tav {

// The form's fixed texts from the language file.
struct FeedbackTexts {
  std::string title;    // "Report a problem with a new driver!"
  std::string name;     // "Your name:"
  std::string email;    // "Your email:"
  std::string device;   // "Driver name:"
  std::string comment;  // "Comment:"
  std::string send;
  std::string cancel;
};
FeedbackTexts ReadFeedbackTexts();

// Every non-empty DeviceDesc of the device list, in file order (duplicates
// stay).
std::vector<std::string> FeedbackDeviceList(const TMemIniFile& devices);
// The same from "Devices.ini" in the work folder, when no copy is open;
// empty when the file is missing.
std::vector<std::string> FeedbackDeviceListOfWorkFolder();

// The memo's text as the system's edit gives it: every line break CR LF.
std::string WindowsLineBreaks(std::string_view text);

// The first failing check of Send, as its message; empty when all pass.
std::string FeedbackCheckMessage(const FeedbackReport& entries);

// What the user is told after a failed send.
std::string MailFailureMessage(MailFailure failure);

class FeedbackForm {
 public:
  FeedbackForm(UserDialogs& dialogs,
               FeedbackMailSettings settings,
               std::vector<std::string> devices);
  // A send still running is stopped; its outcome is dropped.
  ~FeedbackForm();
  FeedbackForm(const FeedbackForm&) = delete;
  FeedbackForm& operator=(const FeedbackForm&) = delete;

  const FeedbackTexts& texts() const { return texts_; }
  const std::vector<std::string>& devices() const { return devices_; }
  // Send and Cancel can be clicked (not while a mail is on its way).
  bool ButtonsEnabled() const { return !state_->sending; }

  // The view's hooks, run on the main thread: the buttons changed state; the
  // form is to close (after a sent mail or Cancel).
  std::function<void()> on_buttons_changed;
  std::function<void()> on_close;

  // device_index: the chosen device, -1 for none. A failed check shows its
  // message and leaves everything as typed; otherwise the mail starts and
  // the buttons are disabled until it ends.
  void Send(const std::string& name,
            const std::string& email,
            int device_index,
            const std::string& comment);
  void Cancel();

  // The running send, for whoever waits for it (tests).
  WorkerHandle sending_worker() const { return worker_; }

 private:
  struct State {
    bool sending = false;
  };
  void Finished(const MailResult& result);
  void ButtonsChanged();

  UserDialogs& dialogs_;
  FeedbackMailSettings settings_;
  std::vector<std::string> devices_;
  FeedbackTexts texts_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  WorkerHandle worker_;
};

}  // namespace tav
