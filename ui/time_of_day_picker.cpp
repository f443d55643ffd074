/*
 * Shows a time of day as two lists of two-digit numbers, hours and minutes, joined by a colon;
 * SetTime selects within range, and GetTime and Text read the selections back.
 */
#include "ui/time_of_day_picker.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace tav {

namespace {

// The items are 0 to count-1, each printed with two digits, so an item's index equals its value:
// for count 24 the list runs "00" to "23".
wxChoice* Numbers(wxWindow* parent, int count, const wxString& name) {
  wxArrayString items;
  for (int i = 0; i < count; ++i)
    items.Add(wxString::Format("%02d", i));
  return new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, items, 0,
                      wxDefaultValidator, name);
}

}  // namespace

TimeOfDayPicker::TimeOfDayPicker(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name),
      hours_(Numbers(this, 24, "hours")),
      minutes_(Numbers(this, 60, "minutes")) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(hours_, 0, wxALIGN_CENTER_VERTICAL);
  row->Add(new wxStaticText(this, wxID_ANY, ":"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 3);
  row->Add(minutes_, 0, wxALIGN_CENTER_VERTICAL);
  SetSizerAndFit(row);
  // Both lists get a selection from the start, so Text has numbers to join.
  SetTime(0, 0);
}

void TimeOfDayPicker::SetTime(int hour, int minute) {
  // Out-of-range input is clamped rather than rejected: 25 selects 23 and -3 selects 0.
  hours_->SetSelection(std::clamp(hour, 0, 23));
  minutes_->SetSelection(std::clamp(minute, 0, 59));
}

void TimeOfDayPicker::GetTime(int* hour, int* minute) const {
  *hour = std::max(0, hours_->GetSelection());
  *minute = std::max(0, minutes_->GetSelection());
}

std::string TimeOfDayPicker::Text() const {
  return (hours_->GetStringSelection() + ":" + minutes_->GetStringSelection()).ToStdString();
}

}  // namespace tav
