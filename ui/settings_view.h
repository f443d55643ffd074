// The Settings page as a plain wx panel: its title and hint, the three
// sub-page captions, and the General, Internet and Schedule views, one
// shown at a time and filled from the running copies whenever it is shown.
#pragma once

#include <array>

#include <wx/panel.h>
#include <wx/simplebook.h>
#include <wx/stattext.h>

#include "ui/settings_general_view.h"
#include "ui/settings_internet_view.h"
#include "ui/settings_schedule_view.h"
#include "ui/settings_tabs.h"

namespace tav {

class SettingsView : public wxPanel {
 public:
  // host: the dialogs and the way back to the Scan tab, for all three pages.
  SettingsView(wxWindow* parent, SettingsPageHost& host);

  // The Settings tab opens General.
  void Select(SettingsSubPage page);
  SettingsSubPage selected() const { return selected_; }

  std::array<wxStaticText*, 3> captions{};
  SettingsGeneralView* general = nullptr;
  SettingsInternetView* internet = nullptr;
  SettingsScheduleView* schedule = nullptr;

 private:
  SettingsGeneralPage general_page_;
  SettingsInternetPage internet_page_;
  SettingsSchedulePage schedule_page_;
  wxSimplebook* book_ = nullptr;
  SettingsSubPage selected_ = SettingsSubPage::kGeneral;
};

}  // namespace tav
