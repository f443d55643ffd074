/*
 * Builds the Internet settings panel: the proxy check box, a two-column grid of captions and edits
 * for address, port, login and password, the download-count choice and Apply. Ticking or clearing
 * the check box enables or disables the four edits at once. Enter fills every control from the
 * page and reapplies that enabling; Apply passes the collected values to the page.
 */
#include "ui/settings_internet_view.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ui/form_style.h"

namespace tav {

SettingsInternetView::SettingsInternetView(wxWindow* parent, SettingsInternetPage& page)
    : wxPanel(parent, wxID_ANY), page_(page) {
  StylePage(this);
  const InternetPageTexts t = SettingsInternetPage::Texts();
  auto* column = new wxBoxSizer(wxVERTICAL);
  use_proxy = new wxCheckBox(this, wxID_ANY, Wx(t.enable_proxy));
  column->Add(use_proxy, 0, wxBOTTOM, 8);
  // Two columns with a 4-pixel gap between rows and 8 pixels between columns; column 1, the edits,
  // grows with the panel.
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  grid->AddGrowableCol(1);
  // Adds a caption and then its edit, so the grid fills row by row in caption-edit pairs; the edit
  // is returned for its member pointer.
  auto add = [&](const std::string& caption, long style) {
    grid->Add(new wxStaticText(this, wxID_ANY, Wx(caption)), 0, wxALIGN_CENTER_VERTICAL);
    auto* edit = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(240, -1), style);
    grid->Add(edit, 1, wxEXPAND);
    return edit;
  };
  address = add(t.address, 0);
  port = add(t.port, 0);
  login = add(t.login, 0);
  // wxTE_PASSWORD masks the characters typed into this edit.
  password = add(t.password, wxTE_PASSWORD);
  column->Add(grid, 0, wxEXPAND | wxLEFT | wxBOTTOM, 8);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, Wx(t.downloads)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
           8);
  downloads = new wxChoice(this, wxID_ANY);
  for (const std::string& count : t.download_counts)
    downloads->Append(Wx(count));
  row->Add(downloads, 0);
  column->Add(row, 0, wxBOTTOM, 8);
  apply = new wxButton(this, wxID_APPLY, Wx(t.apply));
  column->Add(apply, 0, wxALIGN_RIGHT | wxTOP, 8);
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(column, 1, wxEXPAND | wxALL, 12);
  SetSizerAndFit(outer);

  // Reacting to the check box at once lets the user see which edits count before pressing Apply.
  use_proxy->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableEdits(); });
  apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { page_.Apply(Values()); });
  Enter();
}

void SettingsInternetView::Enter() {
  const InternetPageValues v = page_.Enter();
  use_proxy->SetValue(v.use_proxy);
  address->SetValue(Wx(v.address));
  port->SetValue(Wx(v.port));
  login->SetValue(Wx(v.login));
  password->SetValue(Wx(v.password));
  // The page clamps the index to 0..4, so it always names one of the five entries appended above.
  downloads->SetSelection(v.downloads_index);
  // Needed because SetValue on the check box sends no checkbox event, so the edits would otherwise
  // keep their previous enabled state.
  EnableEdits();
}

void SettingsInternetView::EnableEdits() {
  const bool on = use_proxy->GetValue();
  for (wxTextCtrl* edit : {address, port, login, password})
    edit->Enable(on);
}

InternetPageValues SettingsInternetView::Values() const {
  InternetPageValues v;
  v.use_proxy = use_proxy->GetValue();
  v.address = Utf8(address->GetValue());
  v.port = Utf8(port->GetValue());
  v.login = Utf8(login->GetValue());
  v.password = Utf8(password->GetValue());
  // GetSelection gives -1 when no entry is chosen; the page's Apply clamps that.
  v.downloads_index = downloads->GetSelection();
  return v;
}

}  // namespace tav
