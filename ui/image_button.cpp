/*
 * Draws a skinned picture button and a flat progress bar, each keeping its state in a separate
 * model. TImageButton passes picture, caption, enable, hover and animation changes to its
 * ImageButtonModel and repaints, and Draw reads back the picture to show, the caption margins and
 * the animated background. A timer owned by the button asks the model for the next colour on each
 * tick. TImageProgressBar hands maximum and position to its ImageProgressBarModel and repaints
 * when that model asks for it.
 */
#include "ui/image_button.h"

#include <wx/dcbuffer.h>

#include "ui/artwork.h"

namespace tav {

namespace {

// The model works only in Rgb, and these two convert at its boundary.
Rgb ToRgb(const wxColour& c) {
  return {c.Red(), c.Green(), c.Blue()};
}

wxColour ToColour(Rgb c) {
  return wxColour(c.r, c.g, c.b);
}

}  // namespace

// The control and the model's rect both start 75 by 25 at pos, since later resizes take the
// model's rect.
TImageButton::TImageButton(wxWindow* parent,
                           wxWindowID id,
                           const wxPoint& pos,
                           const wxString& name)
    : SkinControl(parent, id, pos, wxSize(75, 25), name), font_(UiFont(9)), timer_(this) {
  model_.rect() = {pos.x, pos.y, 75, 25};
  SetCursor(wxCursor(wxCURSOR_HAND));
  Bind(wxEVT_TIMER, &TImageButton::OnTick, this);
  Bind(wxEVT_ENTER_WINDOW, &TImageButton::OnHover, this);
  Bind(wxEVT_LEAVE_WINDOW, &TImageButton::OnHover, this);
}

// A repeated name changes nothing. Otherwise the model keeps the right edge fixed: left 100, width
// 75 and a 90-wide picture give left 85, and the window then takes the model's rect.
void TImageButton::SetImageActiveResID(std::string_view name) {
  if (name == model_.active_resource())
    return;
  const wxSize size = Artwork::Size(name);
  model_.SetActiveResource(name, size.x, size.y);
  const ButtonRect& r = model_.rect();
  SetSize(r.left, r.top, r.width, r.height);
  Refresh();
}

void TImageButton::SetImageInactiveResID(std::string_view name) {
  model_.SetInactiveResource(name);
  Refresh();
}

void TImageButton::SetCaption(const std::string& caption) {
  model_.SetCaption(caption);
  Refresh();
}

void TImageButton::SetCaptionFont(const wxFont& font) {
  font_ = font;
  Refresh();
}

// The model changes before the repaint, so a disabled button draws its inactive picture; the
// result returned is the base class's.
bool TImageButton::Enable(bool enable) {
  model_.SetEnabled(enable);
  SetCursor(enable ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
  const bool changed = SkinControl::Enable(enable);
  Refresh();
  return changed;
}

void TImageButton::SetMargins(int left, int right) {
  model_.margin_left = left;
  model_.margin_right = right;
  Refresh();
}

// interval counts ramp colours, not milliseconds: the timer fires every 100 ms and steps one
// colour per tick. Turning off stops the timer and keeps the ramp's first colour when the ramp had
// more than one.
void TImageButton::SetAnimation(bool on, const wxColour& from, const wxColour& to, int interval) {
  if (on) {
    model_.StartAnimation(ToRgb(from), ToRgb(to), interval);
    own_background_ = true;
    timer_.Start(100);
    return;
  }
  timer_.Stop();
  own_background_ = false;
  Rgb first;
  if (model_.StopAnimation(&first))
    background_ = ToColour(first);
  Refresh();
}

// The model returns false while hovered, stopped or without a ramp, so the colour holds under the
// mouse and no repaint happens.
void TImageButton::OnTick(wxTimerEvent&) {
  Rgb colour;
  if (model_.Tick(&colour)) {
    background_ = ToColour(colour);
    Refresh();
  }
}

void TImageButton::OnHover(wxMouseEvent& event) {
  if (event.GetEventType() == wxEVT_ENTER_WINDOW)
    model_.MouseEnter();
  else
    model_.MouseLeave();
  Refresh();
  event.Skip();
}

void TImageButton::Draw(wxDC& dc) {
  if (own_background_) {
    dc.SetBackground(wxBrush(background_));
    dc.Clear();
  } else {
    PaintUnder(dc);
  }
  // The active picture shows only while hovered and enabled; the inactive name falls back to the
  // active one, and an empty name draws no bitmap.
  const std::string& picture = model_.shown() == ImageButtonModel::Picture::kActive
                                   ? model_.active_resource()
                                   : model_.inactive_resource();
  if (!picture.empty())
    dc.DrawBitmap(Artwork::BitmapFor(picture, dc), 0, 0, true);
  if (model_.caption_visible()) {
    dc.SetFont(font_);
    dc.SetTextForeground(skin::kWhite);
    wxRect area = GetClientRect();
    area.x += model_.CaptionMarginLeft();
    area.width -= model_.CaptionMarginLeft() + model_.CaptionMarginRight();
    dc.DrawLabel(WrapText(dc, wxString::FromUTF8(model_.caption()), area.width), area,
                 wxALIGN_CENTER);
  }
  DrawFocusMark(dc, skin::kWhite);
}

TImageProgressBar::TImageProgressBar(wxWindow* parent,
                                     wxWindowID id,
                                     const wxPoint& pos,
                                     const wxSize& size,
                                     const wxString& name)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE, name) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &TImageProgressBar::OnPaint, this);
}

void TImageProgressBar::SetMax(int max) {
  // Repaints only when the model reports a new fill width, so position updates within one pixel
  // cost no paint.
  if (model_.SetMax(max, GetClientSize().x))
    Repaint(true);
}

void TImageProgressBar::SetPosition(int position) {
  if (model_.SetPosition(position, GetClientSize().x))
    Repaint(true);
}

void TImageProgressBar::Reset() {
  model_.Reset();
  Repaint(true);
}

void TImageProgressBar::SetCaption(const std::string& caption) {
  caption_ = caption;
  Refresh();
}

void TImageProgressBar::SetColours(const wxColour& empty,
                                   const wxColour& filled,
                                   const wxColour& border) {
  empty_ = empty;
  filled_ = filled;
  border_colour_ = border;
  border_ = true;
  Refresh();
}

void TImageProgressBar::Repaint(bool) {
  ++paints_;
  Refresh();
}

void TImageProgressBar::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Draw(dc);
}

void TImageProgressBar::Draw(wxDC& dc) {
  const wxSize size = GetClientSize();
  // Layers in order: empty background, filled part from the left, border outline, then the centred
  // caption; fill_width starts at -1, so nothing is filled before the first computation.
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(empty_));
  dc.DrawRectangle(0, 0, size.x, size.y);
  if (model_.fill_width() > 0) {
    dc.SetBrush(wxBrush(filled_));
    dc.DrawRectangle(0, 0, model_.fill_width(), size.y);
  }
  if (border_) {
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(border_colour_));
    dc.DrawRectangle(0, 0, size.x, size.y);
  }
  if (!caption_.empty()) {
    dc.SetFont(UiFont(9));
    dc.SetTextForeground(skin::kBodyText);
    dc.DrawLabel(wxString::FromUTF8(caption_), wxRect(size), wxALIGN_CENTER);
  }
}

}  // namespace tav
