/*
 * Draws a skinned interface by hand. SkinPanel paints a fill colour, an optional background
 * picture, a list of positioned pictures and a list of styled text boxes, each later changed
 * through the index AddPicture or AddText returned. SkinControl is a borderless window that tracks
 * hover, press and focus, turns a release inside it or Enter and Space into a button event, and
 * paints by first having its SkinPanel parent draw the content behind it; PictureButton and
 * LinkLabel build on it. RenderWindow walks a window tree and draws each known kind into one DC,
 * shifting the origin for each child.
 */
#include "ui/skin_controls.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

#include <map>
#include <utility>

#include "ui/artwork.h"
#include "ui/check_list_view.h"
#include "ui/image_button.h"

namespace tav {

namespace skin {
const wxColour kPage(0xF5, 0xF7, 0xFA);
const wxColour kNavy(0x1F, 0x3A, 0x5F);
const wxColour kTabNavy(0x00, 0x00, 0x80);
const wxColour kWhite(0xFF, 0xFF, 0xFF);
const wxColour kBodyText(0x1E, 0x23, 0x29);
const wxColour kSecondary(0x5F, 0x6B, 0x7A);
const wxColour kSeparator(0xD5, 0xDB, 0xE3);
const wxColour kAccent(0x2F, 0x6F, 0xEB);
const wxColour kSuccess(0x2E, 0x9E, 0x5B);
const wxColour kFailure(0xD6, 0x45, 0x45);
const wxColour kDarkGrey(0x3E, 0x3E, 0x3E);
}  // namespace skin

// Starts from the system GUI font so the face follows the platform, then sets size, weight and
// underline.
wxFont UiFont(int points, bool bold, bool underline) {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  font.SetPointSize(points);
  font.SetWeight(bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
  font.SetUnderlined(underline);
  return font;
}

// Greedy wrap in the DC's current font: words join a line until adding the next would exceed
// width. A single word wider than width stays alone on its line, unbroken, and existing newlines
// start new paragraphs. With room for "a b" but not "a b c", "a b c" becomes "a b\nc".
wxString WrapText(wxDC& dc, const wxString& text, int width) {
  wxString out;
  // With '\0' as the escape character no escaping happens, so backslashes stay in the text as they
  // are.
  for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
    wxString line;
    for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
      const wxString candidate = line.empty() ? word : line + " " + word;
      // The empty-line test makes the first word of each line go in even when it alone is too
      // wide.
      if (!line.empty() && dc.GetTextExtent(candidate).x > width) {
        out += line + "\n";
        line = word;
      } else {
        line = candidate;
      }
    }
    out += line + "\n";
  }
  // Drops the newline added after the last paragraph; empty text gives an empty result.
  if (!out.empty())
    out.RemoveLast();
  return out;
}

namespace {

// When a style asks for both wrapping and ellipsis, wrapping wins.
void DrawStyledText(wxDC& dc, const wxRect& rect, const std::string& text, const TextStyle& style) {
  dc.SetFont(UiFont(style.points, style.bold, style.underline));
  dc.SetTextForeground(style.colour);
  wxString shown = wxString::FromUTF8(text);
  if (style.wrap)
    shown = WrapText(dc, shown, rect.width);
  else if (style.ellipsize)
    shown = wxControl::Ellipsize(shown, dc, wxELLIPSIZE_END, rect.width);
  dc.DrawLabel(shown, rect, style.align);
}

// A page's background as the page is laid out: right to left it is the
// picture's mirror image (a mirrored page places its pictures mirrored but
// draws them as they are).
wxBitmap BackgroundFor(const std::string& name, const wxDC& dc, wxLayoutDirection direction) {
  wxBitmap bitmap = Artwork::BitmapFor(name, dc);
  if (direction != wxLayout_RightToLeft || !bitmap.IsOk())
    return bitmap;
  // Mirrored bitmaps are kept by name and scale factor, so each is flipped once per scale; the map
  // only ever grows.
  static std::map<std::pair<std::string, double>, wxBitmap> mirrored;
  const auto key = std::make_pair(name, bitmap.GetScaleFactor());
  auto found = mirrored.find(key);
  if (found == mirrored.end()) {
    // Mirror(true) flips left to right; the scale factor is copied so a high-resolution bitmap
    // keeps its logical size.
    wxBitmap flipped(bitmap.ConvertToImage().Mirror(true));
    flipped.SetScaleFactor(bitmap.GetScaleFactor());
    found = mirrored.emplace(key, flipped).first;
  }
  return found->second;
}

}  // namespace

SkinPanel::SkinPanel(wxWindow* parent,
                     const wxPoint& pos,
                     const wxSize& size,
                     const wxString& name,
                     const wxColour& background)
    : background_(background) {
  // The paint handler covers the whole client area, so the default background erase is turned off;
  // the panel is created in two steps so this is in place first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, wxID_ANY, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE | wxTAB_TRAVERSAL,
         name);
  Bind(wxEVT_PAINT, &SkinPanel::OnPaint, this);
}

void SkinPanel::SetBackgroundPicture(std::string_view name) {
  background_picture_ = name;
  Refresh();
}

int SkinPanel::AddPicture(std::string_view name, const wxPoint& pos) {
  pictures_.push_back({std::string(name), pos, true});
  Refresh();
  // Nothing removes entries, so a returned index stays valid; at() throws std::out_of_range for an
  // index never returned.
  return static_cast<int>(pictures_.size()) - 1;
}

void SkinPanel::SetPicture(int index, std::string_view name) {
  pictures_.at(index).name = name;
  Refresh();
}

void SkinPanel::ShowPicture(int index, bool show) {
  pictures_.at(index).shown = show;
  Refresh();
}

int SkinPanel::AddText(const wxRect& rect, const std::string& text, const TextStyle& style) {
  texts_.push_back({rect, text, style, true});
  Refresh();
  return static_cast<int>(texts_.size()) - 1;
}

void SkinPanel::SetText(int index, const std::string& text) {
  texts_.at(index).text = text;
  Refresh();
}

void SkinPanel::SetTextRect(int index, const wxRect& rect) {
  // Skips the repaint when the rectangle is unchanged, so repeated calls with the same rectangle
  // cost nothing.
  if (texts_.at(index).rect == rect)
    return;
  texts_.at(index).rect = rect;
  Refresh();
}

void SkinPanel::SetTextColour(int index, const wxColour& colour) {
  texts_.at(index).style.colour = colour;
  Refresh();
}

void SkinPanel::ShowText(int index, bool show) {
  texts_.at(index).shown = show;
  Refresh();
}

std::string SkinPanel::TextOf(int index) const {
  return texts_.at(index).text;
}

// Only texts that are shown and not empty, in the order they were added.
std::vector<std::string> SkinPanel::VisibleTexts() const {
  std::vector<std::string> texts;
  for (const Text& t : texts_) {
    if (t.shown && !t.text.empty())
      texts.push_back(t.text);
  }
  return texts;
}

// area is in panel client coordinates while the DC's origin is the area's top-left, so everything
// is shifted by minus that corner; a child control passing its own rectangle gets exactly the
// panel content behind it. With area at (100,40), a picture at (120,50) is drawn at (20,10).
void SkinPanel::DrawBackground(wxDC& dc, const wxRect& area) {
  const wxPoint shift = -area.GetTopLeft();
  dc.SetBrush(wxBrush(background_));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(0, 0, area.width, area.height);
  if (!background_picture_.empty())
    dc.DrawBitmap(BackgroundFor(background_picture_, dc, GetLayoutDirection()), shift, true);
  for (const Picture& p : pictures_) {
    if (p.shown && !p.name.empty())
      dc.DrawBitmap(Artwork::BitmapFor(p.name, dc), p.pos + shift, true);
  }
  for (const Text& t : texts_) {
    // Texts outside area are skipped; pictures are always drawn, and whatever falls outside the DC
    // simply does not show.
    if (t.shown && !t.text.empty() && t.rect.Intersects(area))
      DrawStyledText(dc, wxRect(t.rect.GetTopLeft() + shift, t.rect.GetSize()), t.text, t.style);
  }
}

void SkinPanel::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  DrawBackground(dc, GetClientRect());
}

// Returns nullptr when the parent is not a SkinPanel.
SkinPanel* PanelUnder(wxWindow* window) {
  return dynamic_cast<SkinPanel*>(window->GetParent());
}

SkinControl::SkinControl(wxWindow* parent,
                         wxWindowID id,
                         const wxPoint& pos,
                         const wxSize& size,
                         const wxString& name)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS, name) {
  // The control paints every pixel, first the background behind it, so the default erase is turned
  // off.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // wxWANTS_CHARS delivers Enter and Tab to this window, which is why OnKey handles Tab navigation
  // itself.
  Bind(wxEVT_KEY_DOWN, &SkinControl::OnKey, this);
  Bind(wxEVT_ENTER_WINDOW, &SkinControl::OnMouse, this);
  Bind(wxEVT_LEAVE_WINDOW, &SkinControl::OnMouse, this);
  Bind(wxEVT_LEFT_DOWN, &SkinControl::OnMouse, this);
  Bind(wxEVT_LEFT_DCLICK, &SkinControl::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &SkinControl::OnMouse, this);
  Bind(wxEVT_SET_FOCUS, &SkinControl::OnFocus, this);
  Bind(wxEVT_KILL_FOCUS, &SkinControl::OnFocus, this);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
  });
}

// wxWindow::Show returns false when nothing changed, so appeared_ is set only when a hidden
// control becomes visible.
bool SkinControl::Show(bool show) {
  const bool changed = wxWindow::Show(show);
  if (changed && show)
    appeared_ = true;
  return changed;
}

// A disabled control ignores clicks; otherwise a wxEVT_BUTTON carrying the control's id goes
// through its handlers and up to its parents.
void SkinControl::Click() {
  if (!IsEnabled())
    return;
  wxCommandEvent click(wxEVT_BUTTON, GetId());
  click.SetEventObject(this);
  ProcessWindowEvent(click);
}

// GetRect is in the parent's coordinates, matching what DrawBackground expects; without a
// SkinPanel parent the parent's colour fills the control.
void SkinControl::PaintUnder(wxDC& dc) {
  if (SkinPanel* panel = PanelUnder(this)) {
    panel->DrawBackground(dc, GetRect());
  } else {
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
  }
}

void SkinControl::DrawFocusMark(wxDC& dc, const wxColour& colour) {
  if (!HasFocus())
    return;
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.SetPen(wxPen(colour, 1, wxPENSTYLE_DOT));
  const wxSize size = GetClientSize();
  // A dotted rectangle inset 2 pixels on each side.
  dc.DrawRectangle(2, 2, size.x - 4, size.y - 4);
}

void SkinControl::OnKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  // Only a focusable control turns Enter or Space into a click; other keys go on to Tab handling.
  if (focusable_ && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_SPACE)) {
    Click();
    return;
  }
  if (key == WXK_TAB) {
    Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward
                               : wxNavigationKeyEvent::IsForward);
    return;
  }
  event.Skip();
}

void SkinControl::OnMouse(wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_ENTER_WINDOW) {
    hover_ = true;
  } else if (type == wxEVT_LEAVE_WINDOW) {
    hover_ = false;
    pressed_ = false;
    // Leaving counts as reappearing, so a second press arriving as a double click after the
    // pointer left and came back is a new press.
    appeared_ = true;
  } else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
    // Two presses in one place within the double-click time arrive as a
    // press and a double click. A control that its first click hid and that
    // came back is pressed anew; a double click on a control that stayed
    // under the pointer is one click.
    pressed_ = type == wxEVT_LEFT_DOWN || appeared_;
    appeared_ = false;
  } else if (type == wxEVT_LEFT_UP) {
    const bool was_pressed = pressed_;
    pressed_ = false;
    Refresh();
    // A click needs a press that began on this control and a release inside it; pressing, dragging
    // out and releasing does nothing, since leaving also clears pressed_.
    if (was_pressed && focusable_ && GetClientRect().Contains(event.GetPosition()))
      Click();
    // Returns without Skip, so no default handling follows the release.
    return;
  }
  // Every other mouse event repaints for the new hover or press state and is passed on.
  Refresh();
  event.Skip();
}

void SkinControl::OnFocus(wxFocusEvent& event) {
  Refresh();
  event.Skip();
}

// The button takes the size of its picture.
PictureButton::PictureButton(wxWindow* parent,
                             wxWindowID id,
                             std::string_view picture,
                             const wxPoint& pos,
                             const std::string& caption,
                             const wxString& name)
    : SkinControl(parent, id, pos, Artwork::Size(picture), name),
      picture_(picture),
      caption_(caption) {
  // Hand cursor while enabled; Enable changes it later.
  SetCursor(wxCursor(wxCURSOR_HAND));
}

void PictureButton::SetCaption(const std::string& caption) {
  caption_ = caption;
  Refresh();
}

void PictureButton::SetCaptionStyle(int points, bool bold, const wxColour& colour) {
  points_ = points;
  bold_ = bold;
  colour_ = colour;
  Refresh();
}

bool PictureButton::Enable(bool enable) {
  // The hand cursor appears only while enabled, and Refresh makes the disabled picture show.
  SetCursor(enable ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
  const bool changed = SkinControl::Enable(enable);
  Refresh();
  return changed;
}

void PictureButton::Draw(wxDC& dc) {
  PaintUnder(dc);
  // Disabled wins over pressed, and pressed over hover: picture "ok" while pressed looks for
  // "ok_pressed", and falls back to "ok" when that artwork does not exist.
  std::string state = picture_;
  if (!IsEnabled())
    state += "_disabled";
  else if (pressed_)
    state += "_pressed";
  else if (hover_)
    state += "_hover";
  if (!Artwork::Exists(state))
    state = picture_;
  dc.DrawBitmap(Artwork::BitmapFor(state, dc), 0, 0, true);
  if (!caption_.empty()) {
    TextStyle style;
    style.points = points_;
    style.bold = bold_;
    style.colour = colour_;
    style.align = wxALIGN_CENTER;
    DrawStyledText(dc, GetClientRect(), caption_, style);
  }
  // White focus mark on a button without caption, the caption colour otherwise.
  DrawFocusMark(dc, caption_.empty() ? skin::kWhite : colour_);
}

LinkLabel::LinkLabel(wxWindow* parent,
                     wxWindowID id,
                     const wxRect& rect,
                     const std::string& text,
                     const TextStyle& style,
                     bool clickable,
                     const wxString& name)
    : SkinControl(parent, id, rect.GetTopLeft(), rect.GetSize(), name), text_(text), style_(style) {
  SetClickable(clickable);
}

void LinkLabel::SetText(const std::string& text) {
  text_ = text;
  Refresh();
}

void LinkLabel::SetStyle(const TextStyle& style) {
  style_ = style;
  Refresh();
}

void LinkLabel::SetClickable(bool clickable) {
  clickable_ = clickable;
  // focusable_ gates both the key click in OnKey and the mouse click in OnMouse, so a label that
  // is not clickable never sends a button event.
  focusable_ = clickable;
  SetCursor(clickable ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
  Refresh();
}

void LinkLabel::Draw(wxDC& dc) {
  PaintUnder(dc);
  DrawStyledText(dc, GetClientRect(), text_, style_);
  DrawFocusMark(dc, style_.colour);
}

namespace {

// A report list's rows as its native control shows them.
void DrawReportList(wxListCtrl* list, wxDC& dc) {
  // Imitates a report list in a DC: a white box with a separator-coloured border, then each
  // column's item texts in 20-pixel row steps from 4 pixels in, columns advancing by their widths;
  // no headers are drawn. Rows stop once they would start at or below the bottom: with height 100,
  // rows 0 to 4 draw (row 4 at 84) and row 5, at 104, does not.
  const wxSize size = list->GetSize();
  dc.SetPen(wxPen(skin::kSeparator));
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(0, 0, size.x, size.y);
  dc.SetFont(UiFont(9));
  dc.SetTextForeground(skin::kBodyText);
  int x = 4;
  for (int column = 0; column < list->GetColumnCount(); ++column) {
    for (long row = 0; row < list->GetItemCount() && 4 + row * 20 < size.y; ++row) {
      dc.DrawText(list->GetItemText(row, column), x, 4 + static_cast<int>(row) * 20);
    }
    x += list->GetColumnWidth(column);
  }
}

}  // namespace

namespace {

// Windows of no known kind get a plain fill in their own background colour.
void FillBackground(wxWindow* window, wxDC& dc) {
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(window->GetBackgroundColour()));
  dc.DrawRectangle(wxPoint(0, 0), window->GetSize());
}

}  // namespace

// Draws a window and then its children, recursively, into one DC; a hidden window is skipped with
// all its children.
void RenderWindow(wxWindow* window, wxDC& dc) {
  if (!window->IsShown())
    return;
  const wxPoint origin = dc.GetLogicalOrigin();
  // The first matching kind wins, so a window that is both a SkinControl and another listed kind
  // draws as a SkinControl.
  if (auto* panel = dynamic_cast<SkinPanel*>(window))
    panel->DrawBackground(dc, window->GetClientRect());
  else if (auto* control = dynamic_cast<SkinControl*>(window))
    control->Draw(dc);
  else if (auto* list = dynamic_cast<wxListCtrl*>(window))
    DrawReportList(list, dc);
  else if (auto* rows = dynamic_cast<CheckListView*>(window))
    rows->Draw(dc);
  else if (auto* bar = dynamic_cast<TImageProgressBar*>(window))
    bar->Draw(dc);
  else if (auto* drawn = dynamic_cast<SelfDrawn*>(window))
    drawn->DrawInto(dc);
  else if (!window->IsTopLevel())
    FillBackground(window, dc);
  for (wxWindow* child : window->GetChildren()) {
    // Top-level children are separate windows on screen and are left out.
    if (child->IsTopLevel())
      continue;
    // Moves the origin so that a child's (0,0) lands at its position in the parent: with the
    // parent origin at (0,0) and a child at (10,20), the origin becomes (-10,-20), and a
    // grandchild at (5,5) then gets (-15,-25).
    dc.SetLogicalOrigin(origin.x - child->GetPosition().x, origin.y - child->GetPosition().y);
    // A window draws only inside itself, as on screen.
    wxDCClipper clip(dc, wxRect(wxPoint(0, 0), child->GetSize()));
    RenderWindow(child, dc);
  }
  // Restores the origin so later siblings and the caller draw where they expect.
  dc.SetLogicalOrigin(origin.x, origin.y);
}

}  // namespace tav
