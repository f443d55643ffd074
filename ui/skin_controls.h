// The window's custom-painted pieces: a page that draws its pictures and
// texts (SkinPanel), and the controls on it that draw what lies under them
// first, so they look transparent: picture buttons and text links. Every
// text is handed in by the caller (from the language file); the pictures
// come from the artwork. Keyboard: the controls take the focus by Tab, show
// a dotted focus mark and answer Enter and Space like a click.
#pragma once

#include <wx/containr.h>
#include <wx/window.h>

#include <string>
#include <string_view>
#include <vector>

namespace tav {

namespace skin {
extern const wxColour kPage;     // #F5F7FA
extern const wxColour kNavy;     // #1F3A5F, title band and dialog titles
extern const wxColour kTabNavy;  // #000080, the active tab's caption
extern const wxColour kWhite;
extern const wxColour kBodyText;   // #1E2329
extern const wxColour kSecondary;  // #5F6B7A
extern const wxColour kSeparator;  // #D5DBE3
extern const wxColour kAccent;     // #2F6FEB
extern const wxColour kSuccess;    // #2E9E5B
extern const wxColour kFailure;    // #D64545
extern const wxColour kDarkGrey;   // #3E3E3E
}  // namespace skin

// The program's font: the system's UI font at the given size.
wxFont UiFont(int points, bool bold = false, bool underline = false);

struct TextStyle {
  int points = 9;
  bool bold = false;
  bool underline = false;
  wxColour colour = skin::kBodyText;
  int align = wxALIGN_LEFT | wxALIGN_TOP;
  bool wrap = false;       // word-wrapped to the rectangle's width
  bool ellipsize = false;  // cut with "..." to the width
};

// Splits text into lines that fit width (words kept whole where possible).
wxString WrapText(wxDC& dc, const wxString& text, int width);

class SkinPanel : public wxNavigationEnabled<wxWindow> {
 public:
  SkinPanel(wxWindow* parent,
            const wxPoint& pos,
            const wxSize& size,
            const wxString& name,
            const wxColour& background = skin::kPage);

  void SetBackgroundPicture(std::string_view name);
  // Further pictures, drawn in the order added; index for the setters.
  int AddPicture(std::string_view name, const wxPoint& pos);
  void SetPicture(int index, std::string_view name);
  void ShowPicture(int index, bool show);
  // A text in a rectangle of the panel.
  int AddText(const wxRect& rect, const std::string& text, const TextStyle& style = {});
  void SetText(int index, const std::string& text);
  void SetTextColour(int index, const wxColour& colour);
  void SetTextRect(int index, const wxRect& rect);
  void ShowText(int index, bool show);
  std::string TextOf(int index) const;
  // Every visible text, top to bottom (tests and screenshots check them).
  std::vector<std::string> VisibleTexts() const;

  // Paints what the panel shows in area (panel coordinates) into dc, whose
  // origin is area's top left corner.
  void DrawBackground(wxDC& dc, const wxRect& area);

 private:
  struct Picture {
    std::string name;
    wxPoint pos;
    bool shown = true;
  };
  struct Text {
    wxRect rect;
    std::string text;
    TextStyle style;
    bool shown = true;
  };
  void OnPaint(wxPaintEvent& event);

  wxColour background_;
  std::string background_picture_;
  std::vector<Picture> pictures_;
  std::vector<Text> texts_;
};

// The base of the controls on a SkinPanel: draws the panel under it.
class SkinControl : public wxWindow {
 public:
  SkinControl(wxWindow* parent,
              wxWindowID id,
              const wxPoint& pos,
              const wxSize& size,
              const wxString& name);
  bool AcceptsFocus() const override { return IsEnabled() && focusable_; }
  bool Show(bool show = true) override;
  // Raises the click (wxEVT_BUTTON) as a mouse click or a key does.
  void Click();
  // Draws the control as its paint does, into any dc (screen or picture).
  virtual void Draw(wxDC& dc) = 0;

 protected:
  void PaintUnder(wxDC& dc);
  void DrawFocusMark(wxDC& dc, const wxColour& colour);
  bool focusable_ = true;
  bool hover_ = false;
  bool pressed_ = false;
  // The control came (back) under the pointer since its last press: the
  // toolkit may still take the next press for the second half of a double
  // click, but for the user it is a new click.
  bool appeared_ = true;

 private:
  void OnKey(wxKeyEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnFocus(wxFocusEvent& event);
};

// A button drawn from a picture and its "_hover", "_pressed" and
// "_disabled" forms where they exist, with an optional caption on top.
class PictureButton : public SkinControl {
 public:
  PictureButton(wxWindow* parent,
                wxWindowID id,
                std::string_view picture,
                const wxPoint& pos,
                const std::string& caption = {},
                const wxString& name = "PictureButton");
  void SetCaption(const std::string& caption);
  const std::string& caption() const { return caption_; }
  void SetCaptionStyle(int points, bool bold, const wxColour& colour);
  bool Enable(bool enable = true) override;
  void Draw(wxDC& dc) override;

 private:
  std::string picture_;
  std::string caption_;
  int points_ = 9;
  bool bold_ = false;
  wxColour colour_ = skin::kWhite;
};

// A text that may be a link: clickable with the hand cursor and the focus,
// or plain.
class LinkLabel : public SkinControl {
 public:
  LinkLabel(wxWindow* parent,
            wxWindowID id,
            const wxRect& rect,
            const std::string& text,
            const TextStyle& style,
            bool clickable,
            const wxString& name = "LinkLabel");
  void SetText(const std::string& text);
  const std::string& text() const { return text_; }
  void SetStyle(const TextStyle& style);
  const TextStyle& style() const { return style_; }
  void SetClickable(bool clickable);
  bool clickable() const { return clickable_; }
  void Draw(wxDC& dc) override;

 private:
  std::string text_;
  TextStyle style_;
  bool clickable_ = false;
};

// A window that paints itself in one pass and draws the same into any dc
// (the screenshots).
class SelfDrawn {
 public:
  virtual ~SelfDrawn() = default;
  virtual void DrawInto(wxDC& dc) = 0;
};

// Draws window and its children as they look on screen into dc, at dc's
// scaling (the screenshots). Other windows show their background colour.
void RenderWindow(wxWindow* window, wxDC& dc);

// The SkinPanel a window lies on, or nullptr.
SkinPanel* PanelUnder(wxWindow* window);

}  // namespace tav
