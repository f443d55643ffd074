/*
 * Builds the Settings panel: title, hint, a strip of three clickable caption texts, and a
 * wxSimplebook holding the General, Internet and Schedule views, each built over a page object
 * this panel owns. Select ties them together: it switches the book page, recolours and rebolds the
 * captions from SettingsTabCaptions, and refills the shown view from the running settings. The
 * panel opens on General.
 */
#include "ui/settings_view.h"

#include <wx/sizer.h>

#include "ui/form_style.h"

namespace tav {

SettingsView::SettingsView(wxWindow* parent, SettingsPageHost& host)
    : wxPanel(parent, wxID_ANY), general_page_(host), internet_page_(host), schedule_page_(host) {
  StylePage(this);
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* title = new wxStaticText(this, wxID_ANY, Wx(SettingsTitle()));
  StyleTitle(title);
  column->Add(title, 0, wxLEFT | wxTOP, 12);
  auto* hint = new wxStaticText(this, wxID_ANY, Wx(SettingsHint()));
  hint->SetForegroundColour(kSecondaryText);
  column->Add(hint, 0, wxLEFT | wxBOTTOM, 12);
  auto* strip = new wxBoxSizer(wxHORIZONTAL);
  const std::vector<SettingsTabCaption> texts = SettingsTabCaptions(SettingsSubPage::kGeneral);
  // The array fixes three captions and the text list has three entries in the same order, so index
  // i is both the caption and the sub-page value.
  for (size_t i = 0; i < captions.size(); ++i) {
    captions[i] = new wxStaticText(this, wxID_ANY, Wx(texts[i].text), wxDefaultPosition,
                                   wxSize(150, -1), wxALIGN_CENTRE_HORIZONTAL);
    captions[i]->SetCursor(wxCursor(wxCURSOR_HAND));
    captions[i]->Bind(wxEVT_LEFT_UP,
                      [this, i](wxMouseEvent&) { Select(static_cast<SettingsSubPage>(i)); });
    strip->Add(captions[i], 0, wxRIGHT, 2);
  }
  column->Add(strip, 0, wxLEFT | wxBOTTOM, 12);
  book_ = new wxSimplebook(this, wxID_ANY);
  general = new SettingsGeneralView(book_, general_page_);
  internet = new SettingsInternetView(book_, internet_page_);
  schedule = new SettingsScheduleView(book_, schedule_page_);
  book_->AddPage(general, "");
  book_->AddPage(internet, "");
  book_->AddPage(schedule, "");
  column->Add(book_, 1, wxEXPAND);
  SetSizerAndFit(column);
  // Called last, because Select uses the book and all three views.
  Select(SettingsSubPage::kGeneral);
}

void SettingsView::Select(SettingsSubPage page) {
  selected_ = page;
  book_->SetSelection(static_cast<size_t>(page));
  const std::vector<SettingsTabCaption> texts = SettingsTabCaptions(page);
  for (size_t i = 0; i < captions.size(); ++i) {
    const uint32_t rgb = texts[i].rgb;
    // Unpacks 0xRRGGBB: 0x0066CC gives red 0x00, green 0x66 and blue 0xCC.
    captions[i]->SetForegroundColour(wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    wxFont font = captions[i]->GetFont();
    font.SetWeight(texts[i].bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    captions[i]->SetFont(font);
    // Forces a repaint so the new colour and weight show at once.
    captions[i]->Refresh();
  }
  // Values edited but not applied are dropped: the page shows the copies.
  switch (page) {
    case SettingsSubPage::kGeneral:
      general->Enter();
      break;
    case SettingsSubPage::kInternet:
      internet->Enter();
      break;
    case SettingsSubPage::kSchedule:
      schedule->Enter();
      break;
  }
}

}  // namespace tav
