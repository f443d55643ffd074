// A page of the backup, restore and deletion wizards: the page picture with
// the action's icon, a title and a hint (texts 0 and 1), and the helpers
// that place their texts, links and buttons.
#pragma once

#include <string>
#include <string_view>

#include "core/language_file.h"
#include "ui/skin_controls.h"

namespace tav {

// A text of the language file with its English default.
std::string Say(const LanguageText& text);

class WizardPage : public SkinPanel {
 public:
  WizardPage(wxWindow* parent,
             const wxString& name,
             std::string_view icon,
             const std::string& title,
             const std::string& hint);

  int AddLine(const wxRect& rect, const std::string& text, int points = 9, bool bold = false);
  int AddGrey(const wxRect& rect, const std::string& text, bool wrap = false);
  LinkLabel* AddLink(const wxRect& rect, const std::string& text, const wxString& name);
  PictureButton* AddButton(std::string_view picture,
                           const wxPoint& pos,
                           const std::string& caption,
                           const wxString& name);
};

// Enables a link or dims it.
void EnableLink(LinkLabel* link, bool enable);

}  // namespace tav
