// The developer's log window (TDebugForm) of debug-log mode: every error
// line opens it on the newest line of the log. Created on first use, kept
// until the program ends.
#pragma once

#include <wx/frame.h>

#include <string>
#include <vector>

class wxTextCtrl;

namespace tav {

class TDebugForm : public wxFrame {
 public:
  TDebugForm();
  // The log's lines; none (no log file) leaves the view as it was.
  void ShowLog(const std::vector<std::string>& lines);
  wxTextCtrl* log_view() { return log_; }
  void CopyFiltered();
  void CopyAll();
  void ClearAll();

 private:
  wxTextCtrl* filter_;
  wxTextCtrl* log_;
  wxTextCtrl* lower_;
};

// Registers the window with the log when the program runs in debug-log mode.
void ConnectDebugLogWindow();
// The main window's end: no more showing, the window goes.
void DisconnectDebugLogWindow();
// The window once it has been made, else nullptr.
TDebugForm* DebugLogWindow();

}  // namespace tav
