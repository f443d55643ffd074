/*
 * Gives a page the shared colours and a 9 pt font, and a title 11 pt bold, keeping each window's
 * own font face.
 */
#include "ui/form_style.h"

#include <wx/font.h>

namespace tav {

void StylePage(wxWindow* page) {
  page->SetBackgroundColour(kPageBackground);
  page->SetForegroundColour(kBodyText);
  wxFont font = page->GetFont();
  font.SetPointSize(9);
  page->SetFont(font);
}

void StyleTitle(wxWindow* title) {
  wxFont font = title->GetFont();
  font.SetPointSize(11);
  font.SetWeight(wxFONTWEIGHT_BOLD);
  title->SetFont(font);
}

}  // namespace tav
