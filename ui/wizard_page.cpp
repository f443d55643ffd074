#include "ui/wizard_page.h"

#include "core/language_text.h"
#include "ui/main_window_view.h"

namespace tav {

std::string Say(const LanguageText& text) {
  return ReadString(text.section, text.key, text.english);
}

WizardPage::WizardPage(wxWindow* parent,
                       const wxString& name,
                       std::string_view icon,
                       const std::string& title,
                       const std::string& hint)
    : SkinPanel(parent, kPagePlace, kPageSize, name) {
  SetBackgroundPicture("Panel");
  AddPicture(icon, wxPoint(16, 12));
  AddLine(wxRect(76, 14, 700, 24), title, 11, true);
  AddGrey(wxRect(76, 40, 700, 24), hint);
}

int WizardPage::AddLine(const wxRect& rect, const std::string& text, int points, bool bold) {
  TextStyle style;
  style.points = points;
  style.bold = bold;
  style.colour = skin::kBodyText;
  style.ellipsize = true;
  return AddText(rect, text, style);
}

int WizardPage::AddGrey(const wxRect& rect, const std::string& text, bool wrap) {
  TextStyle style;
  style.colour = skin::kSecondary;
  style.wrap = wrap;
  style.ellipsize = !wrap;
  return AddText(rect, text, style);
}

LinkLabel* WizardPage::AddLink(const wxRect& rect, const std::string& text, const wxString& name) {
  TextStyle style;
  style.colour = skin::kAccent;
  style.underline = true;
  return new LinkLabel(this, wxID_ANY, rect, text, style, true, name);
}

PictureButton* WizardPage::AddButton(std::string_view picture,
                                     const wxPoint& pos,
                                     const std::string& caption,
                                     const wxString& name) {
  auto* button = new PictureButton(this, wxID_ANY, picture, pos, caption, name);
  button->SetCaptionStyle(10, false, skin::kWhite);
  return button;
}

void EnableLink(LinkLabel* link, bool enable) {
  TextStyle style = link->style();
  style.colour = enable ? skin::kAccent : skin::kSeparator;
  link->SetStyle(style);
  link->SetClickable(enable);
}

}  // namespace tav
