// The plain look of the settings pages and the feedback form: the page
// background, body and secondary text colours and the title font of the
// program's style, applied to standard wx controls.
#pragma once

#include <string>

#include <wx/colour.h>
#include <wx/string.h>
#include <wx/window.h>

namespace tav {

inline const wxColour kPageBackground(0xF5, 0xF7, 0xFA);
inline const wxColour kBodyText(0x1E, 0x23, 0x29);
inline const wxColour kSecondaryText(0x5F, 0x6B, 0x7A);

// The page's background and body text on the window and its children.
void StylePage(wxWindow* page);
// 11 pt bold, for a page's title.
void StyleTitle(wxWindow* title);

inline wxString Wx(const std::string& utf8) {
  return wxString::FromUTF8(utf8.c_str());
}
inline std::string Utf8(const wxString& text) {
  return std::string(text.utf8_str());
}

}  // namespace tav
