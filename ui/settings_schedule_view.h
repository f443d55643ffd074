// The Schedule settings page as a plain wx panel over its logic
// (ui/settings_schedule_page.h): scan at log-on, the timed scan with its
// time and frequency, the idle-time scan with its period, and Apply.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>

#include "ui/settings_schedule_page.h"
#include "ui/time_of_day_picker.h"

namespace tav {

class SettingsScheduleView : public wxPanel {
 public:
  SettingsScheduleView(wxWindow* parent, SettingsSchedulePage& page);

  void Enter();

  wxCheckBox* start_with_windows = nullptr;  // Panel5CCheck1
  wxCheckBox* timed_scan = nullptr;          // Panel5CCheck2
  TimeOfDayPicker* time = nullptr;           // Panel5CBox1
  wxChoice* mode = nullptr;                  // Panel5CBox2
  wxCheckBox* smart_scan = nullptr;          // Panel5CCheck3
  wxChoice* smart_mode = nullptr;            // Panel5CBox3
  wxButton* apply = nullptr;                 // Panel5CButton1

 private:
  SchedulePageValues Values() const;
  SettingsSchedulePage& page_;
};

}  // namespace tav
