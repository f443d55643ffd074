/*
 * Builds the General settings panel: two labelled rows of a read-only folder edit with a "..."
 * button, four check boxes and Apply, all in one padded column. A Browse button passes its edit's
 * current text to the page's Browse and writes back what it returns. Apply gathers every control
 * into GeneralPageValues and hands them to the page, which checks and stores them. The constructor
 * ends by filling the controls from the page, and Enter can run again later to replace unapplied
 * edits with the running copies.
 */
#include "ui/settings_general_view.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ui/form_style.h"

namespace tav {

namespace {

// Creates the edit and its button as children of parent and returns them through the two
// out-pointers, so the caller keeps the control pointers while the returned sizer only places
// them. The edit takes the row's spare width (proportion 1); the button keeps its 40-pixel width
// with a 4-pixel gap before it.
wxBoxSizer* FolderRow(wxWindow* parent,
                      wxTextCtrl** edit,
                      wxButton** browse,
                      const std::string& hint) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  *edit = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(360, -1), wxTE_READONLY);
  *browse = new wxButton(parent, wxID_ANY, "...", wxDefaultPosition, wxSize(40, -1));
  (*browse)->SetToolTip(Wx(hint));
  row->Add(*edit, 1, wxALIGN_CENTER_VERTICAL);
  row->Add(*browse, 0, wxLEFT, 4);
  return row;
}

}  // namespace

SettingsGeneralView::SettingsGeneralView(wxWindow* parent, SettingsGeneralPage& page)
    : wxPanel(parent, wxID_ANY), page_(page) {
  StylePage(this);
  const GeneralPageTexts t = SettingsGeneralPage::Texts();
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(this, wxID_ANY, Wx(t.backup_folder)), 0, wxBOTTOM, 2);
  column->Add(FolderRow(this, &backup_folder, &browse_backup, t.browse), 0, wxEXPAND | wxBOTTOM, 8);
  column->Add(new wxStaticText(this, wxID_ANY, Wx(t.download_folder)), 0, wxBOTTOM, 2);
  column->Add(FolderRow(this, &download_folder, &browse_download, t.browse), 0, wxEXPAND | wxBOTTOM,
              8);
  alert_messages = new wxCheckBox(this, wxID_ANY, Wx(t.alert_messages));
  reboot_message = new wxCheckBox(this, wxID_ANY, Wx(t.reboot_message));
  feedback_message = new wxCheckBox(this, wxID_ANY, Wx(t.feedback_message));
  // The box is still added to the column below so that Enter and Values read and write it like the
  // others; a box sizer gives a hidden window no space.
  feedback_message->Hide();
  notifications_off = new wxCheckBox(this, wxID_ANY, Wx(t.notifications_off));
  for (wxCheckBox* box : {alert_messages, reboot_message, feedback_message, notifications_off})
    column->Add(box, 0, wxBOTTOM, 4);
  apply = new wxButton(this, wxID_APPLY, Wx(t.apply));
  column->Add(apply, 0, wxALIGN_RIGHT | wxTOP, 8);
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(column, 1, wxEXPAND | wxALL, 12);
  SetSizerAndFit(outer);

  // The edit is read-only, so Browse is the only way the user changes a folder; on cancel Browse
  // returns the current text, which is written back unchanged.
  browse_backup->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    backup_folder->SetValue(Wx(page_.Browse(Utf8(backup_folder->GetValue()))));
  });
  browse_download->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    download_folder->SetValue(Wx(page_.Browse(Utf8(download_folder->GetValue()))));
  });
  // Apply's result is ignored: on a failed check the page has already shown its message, and the
  // controls keep the user's entries.
  apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { page_.Apply(Values()); });
  // Must come after every control is created, since Enter dereferences each member pointer.
  Enter();
}

void SettingsGeneralView::Enter() {
  const GeneralPageValues v = page_.Enter();
  backup_folder->SetValue(Wx(v.backup_folder));
  download_folder->SetValue(Wx(v.download_folder));
  alert_messages->SetValue(v.alert_messages);
  reboot_message->SetValue(v.reboot_message);
  feedback_message->SetValue(v.feedback_message);
  notifications_off->SetValue(v.notifications_off);
}

// The inverse of Enter, converting the wx strings back to UTF-8; the hidden box returns whatever
// Enter last set.
GeneralPageValues SettingsGeneralView::Values() const {
  GeneralPageValues v;
  v.backup_folder = Utf8(backup_folder->GetValue());
  v.download_folder = Utf8(download_folder->GetValue());
  v.alert_messages = alert_messages->GetValue();
  v.reboot_message = reboot_message->GetValue();
  v.feedback_message = feedback_message->GetValue();
  v.notifications_off = notifications_off->GetValue();
  return v;
}

}  // namespace tav
