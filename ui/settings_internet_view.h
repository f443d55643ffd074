// The Internet settings page as a plain wx panel over its logic
// (ui/settings_internet_page.h): the proxy switch enabling its four edits,
// the number of simultaneous downloads and Apply.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "ui/settings_internet_page.h"

namespace tav {

class SettingsInternetView : public wxPanel {
 public:
  SettingsInternetView(wxWindow* parent, SettingsInternetPage& page);

  void Enter();

  wxCheckBox* use_proxy = nullptr;  // Panel5BCheck1
  wxTextCtrl* address = nullptr;    // Panel5BEdit1
  wxTextCtrl* port = nullptr;       // Panel5BEdit2
  wxTextCtrl* login = nullptr;      // Panel5BEdit3
  wxTextCtrl* password = nullptr;   // Panel5BEdit4
  wxChoice* downloads = nullptr;    // Panel5BBox1
  wxButton* apply = nullptr;        // Panel5BButton1

 private:
  InternetPageValues Values() const;
  void EnableEdits();
  SettingsInternetPage& page_;
};

}  // namespace tav
