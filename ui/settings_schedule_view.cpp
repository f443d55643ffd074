/*
 * Builds the Schedule settings panel in three rows: the log-on check box; the timed-scan check box
 * with its time picker and frequency choice; the idle-scan check box with its wrapped description
 * and period choice; then Apply. Enter copies the page's values into the controls and Values reads
 * them back, and Apply passes that result to the page. Unlike the Internet panel, no control here
 * enables or disables another.
 */
#include "ui/settings_schedule_view.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ui/form_style.h"

namespace tav {

SettingsScheduleView::SettingsScheduleView(wxWindow* parent, SettingsSchedulePage& page)
    : wxPanel(parent, wxID_ANY), page_(page) {
  StylePage(this);
  const SchedulePageTexts t = SettingsSchedulePage::Texts();
  auto* column = new wxBoxSizer(wxVERTICAL);
  start_with_windows = new wxCheckBox(this, wxID_ANY, Wx(t.scan_at_startup));
  column->Add(start_with_windows, 0, wxBOTTOM, 12);

  auto* timed = new wxBoxSizer(wxHORIZONTAL);
  // Created with an empty caption; the text beside it in the row is a separate static text, so
  // clicking that text does not toggle the box.
  timed_scan = new wxCheckBox(this, wxID_ANY, "");
  time = new TimeOfDayPicker(this, wxID_ANY, "Panel5CBox1");
  mode = new wxChoice(this, wxID_ANY);
  for (const std::string& item : t.modes)
    mode->Append(Wx(item));
  timed->Add(timed_scan, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  timed->Add(new wxStaticText(this, wxID_ANY, Wx(t.select_time)), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  timed->Add(time, 0, wxRIGHT, 16);
  timed->Add(new wxStaticText(this, wxID_ANY, Wx(t.frequency)), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  timed->Add(mode, 0);
  column->Add(timed, 0, wxBOTTOM, 12);

  auto* smart = new wxBoxSizer(wxHORIZONTAL);
  smart_scan = new wxCheckBox(this, wxID_ANY, "");
  auto* smart_text = new wxStaticText(this, wxID_ANY, Wx(t.smart_mode));
  // Breaking the description into lines of at most 360 pixels before layout makes the row grow
  // taller rather than wider.
  smart_text->Wrap(360);
  smart_mode = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(150, -1));
  for (const std::string& item : t.smart_modes)
    smart_mode->Append(Wx(item));
  smart->Add(smart_scan, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  // Proportion 1 gives the description the row's spare width, keeping the period choice at the
  // right end.
  smart->Add(smart_text, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  smart->Add(smart_mode, 0, wxALIGN_CENTER_VERTICAL);
  column->Add(smart, 0, wxEXPAND | wxBOTTOM, 8);

  apply = new wxButton(this, wxID_APPLY, Wx(t.apply));
  column->Add(apply, 0, wxALIGN_RIGHT | wxTOP, 8);
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(column, 1, wxEXPAND | wxALL, 12);
  SetSizerAndFit(outer);

  apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { page_.Apply(Values()); });
  Enter();
}

void SettingsScheduleView::Enter() {
  const SchedulePageValues v = page_.Enter();
  start_with_windows->SetValue(v.start_with_windows);
  timed_scan->SetValue(v.timed_scan);
  time->SetTime(v.hour, v.minute);
  // The page limits both indexes to their lists, so these selections always name an existing
  // entry.
  mode->SetSelection(v.mode);
  smart_scan->SetValue(v.smart_scan);
  smart_mode->SetSelection(v.smart_mode);
}

SchedulePageValues SettingsScheduleView::Values() const {
  SchedulePageValues v;
  v.start_with_windows = start_with_windows->GetValue();
  v.timed_scan = timed_scan->GetValue();
  // GetTime writes hour and minute through the two pointers.
  time->GetTime(&v.hour, &v.minute);
  // Gives -1 when nothing is chosen; the page's Apply clamps that to the first entry.
  v.mode = mode->GetSelection();
  v.smart_scan = smart_scan->GetValue();
  v.smart_mode = smart_mode->GetSelection();
  return v;
}

}  // namespace tav
