// The General settings page as a plain wx panel over its logic
// (ui/settings_general_page.h): two read-only folder edits with their
// Browse buttons, the message switches and Apply.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "ui/settings_general_page.h"

namespace tav {

class SettingsGeneralView : public wxPanel {
 public:
  SettingsGeneralView(wxWindow* parent, SettingsGeneralPage& page);

  // Fills the controls from the running copies (the page's enter routine).
  void Enter();

  wxTextCtrl* backup_folder = nullptr;      // Panel5AEdit1
  wxTextCtrl* download_folder = nullptr;    // Panel5AEdit2
  wxButton* browse_backup = nullptr;        // Panel5AButton1
  wxButton* browse_download = nullptr;      // Panel5AButton2
  wxCheckBox* alert_messages = nullptr;     // Panel5ACheck1
  wxCheckBox* reboot_message = nullptr;     // Panel5ACheck2
  wxCheckBox* feedback_message = nullptr;   // Panel5ACheck3 (hidden)
  wxCheckBox* notifications_off = nullptr;  // Panel5ACheck4
  wxButton* apply = nullptr;                // Panel5AButton3

 private:
  GeneralPageValues Values() const;
  SettingsGeneralPage& page_;
};

}  // namespace tav
