// A time of day as hours and minutes, the way the schedule's time is kept
// (no seconds): two lists, "00".."23" and "00".."59", side by side with ":".
#pragma once

#include <wx/panel.h>

#include <string>

class wxChoice;

namespace tav {

class TimeOfDayPicker : public wxPanel {
 public:
  TimeOfDayPicker(wxWindow* parent, wxWindowID id, const wxString& name = "TimeOfDayPicker");

  void SetTime(int hour, int minute);
  void GetTime(int* hour, int* minute) const;
  // What the control shows: "HH:MM".
  std::string Text() const;

  wxChoice* hours() { return hours_; }
  wxChoice* minutes() { return minutes_; }

 private:
  wxChoice* hours_;
  wxChoice* minutes_;
};

}  // namespace tav
