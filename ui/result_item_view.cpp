/*
 * Draws one package row from its ResultItem and sends the row's clicks back to it, and holds the
 * scroll list that stacks those row views. Each view sets itself as the row's on_changed, so every
 * state change in ResultItem runs Sync. Sync makes the Install, Cancel and progress controls the
 * first time the state needs them, then shows or hides them, sets the row height for expanded
 * device lines, and repaints. Painting reads only the row's getters and keeps cut texts per width.
 * ResultRowList rebuilds its views when the presenter's rows are new, and only shows or hides them
 * when they are the same rows.
 */
#include "ui/result_item_view.h"

#include <wx/dcbuffer.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <cstdio>
#include <map>

#include "backup/device_class_icons.h"
#include "core/language_text.h"
#include "ui/artwork.h"
#include "ui/form_style.h"

namespace tav {

namespace {

const wxColour kGreyRow(0xF6, 0xF6, 0xF6);
const wxColour kHighlight(0xCC, 0xE6, 0xFF);  // 0xFFE6CC as BGR
const wxColour kBlue(0x00, 0x61, 0xFE);
const wxColour kFillColour(0xD8, 0xD9, 0xDB);
const wxColour kFrameColour(0xAE, 0xB0, 0xB2);
const wxColour kInstalledGreen(0x00, 0x80, 0x00);
const wxColour kPendingRed(0xFF, 0x00, 0x00);
// The left edge of all text, to the right of the class icon drawn at x 7. The expand link, the
// class text and the device lines all start here.
constexpr int kCaptionLeft = 7 + 32 + 7;
constexpr int kButtonHeight = 29;

// Shared by every row view. Zero means not measured yet; DeviceLineHeight sets it on first use and
// then keeps it.
int device_line_height = 0;

// The row's fonts, made once: a new font per paint costs more than the
// drawing.
const wxFont& RowFont(int points, bool bold = false, bool underline = false) {
  // Cached for the whole run and never removed. The key packs the three arguments: 9-point bold
  // gives 9*4+2 = 38, and 8-point underlined gives 8*4+1 = 33.
  static std::map<int, wxFont> fonts;
  const int key = points * 4 + (bold ? 2 : 0) + (underline ? 1 : 0);
  auto it = fonts.find(key);
  if (it == fonts.end())
    it = fonts.emplace(key, UiFont(points, bold, underline)).first;
  return it->second;
}

std::string ClassIcon(const std::string& class_name, bool small) {
  char name[40];
  // The index is printed with two digits; for example, index 3 with small set gives
  // "device_class_03_small".
  std::snprintf(name, sizeof name, "device_class_%02d%s", DeviceClassImageIndex(class_name),
                small ? "_small" : "");
  return name;
}

// The main device's class, or the shared package icon.
std::string IconName(TDriverPackageEntry& package) {
  // A package with no main device gets the shared group icon.
  const TDeviceEntry* main = package.GetMainDevice();
  return main ? ClassIcon(main->ClassName, false) : "icon_group";
}

}  // namespace

ResultItemView::ResultItemView(wxWindow* parent, ResultItem& row, int width)
    : wxWindow(parent,
               wxID_ANY,
               wxDefaultPosition,
               wxSize(width, ResultItem::kCollapsedHeight),
               wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE,
               "TResultItem"),
      row_(row) {
  // Draw fills the whole row itself, so no background erase is needed, and the double buffer keeps
  // the repaint free of flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetDoubleBuffered(true);
  Bind(wxEVT_PAINT, &ResultItemView::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &ResultItemView::OnMouse, this);
  Bind(wxEVT_MOUSEWHEEL, &ResultItemView::OnWheel, this);
  // The list's scroll bar comes and goes: the buttons keep to the right edge.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    PlaceControls();
    Refresh(false);
  });
  // The destructor clears this again, so a row that outlives its view never calls into a deleted
  // window.
  row_.on_changed = [this] { Sync(); };
  // Makes the controls and the size match the row's current state before the first paint.
  Sync();
}

ResultItemView::~ResultItemView() {
  row_.on_changed = nullptr;
}

int ResultItemView::DeviceLineHeight(wxWindow* window) {
  // Measured once with the 9-point device font plus 4 pixels of spacing. The first view that asks
  // sets the height for all views.
  if (device_line_height == 0) {
    wxClientDC dc(window);
    dc.SetFont(RowFont(9));
    device_line_height = dc.GetCharHeight() + 4;
  }
  return device_line_height;
}

wxColour ResultItemView::RowColour() const {
  // The highlight wins over the grey stripe.
  if (row_.highlighted())
    return kHighlight;
  return row_.grey() ? kGreyRow : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
}

int ResultItemView::RightMargin() const {
  auto* list = dynamic_cast<wxScrolledWindow*>(GetParent());
  // The margin is 12 pixels while the parent list shows its vertical scroll bar, and 14 pixels
  // otherwise.
  return list && list->HasScrollbar(wxVERTICAL) ? 12 : 14;
}

wxRect ResultItemView::CheckRect() const {
  const wxSize size = Artwork::Size("button_checked");
  // Falls back to 24 by 24 when the artwork has no size.
  const int w = size.x > 0 ? size.x : 24;
  const int h = size.y > 0 ? size.y : 24;
  // Centred in the collapsed band. For example, a 24-pixel mark gives y = (46-24)/2 = 11, whatever
  // the row's expanded height.
  return wxRect(GetClientSize().x - RightMargin() - w, (ResultItem::kCollapsedHeight - h) / 2, w,
                h);
}

wxRect ResultItemView::ExpandRect() const {
  // A fixed hit and draw area: 14 pixels high, ending 8 pixels above the collapsed bottom (y 24),
  // and 160 pixels wide whatever the text's length.
  return wxRect(kCaptionLeft, ResultItem::kCollapsedHeight - 8 - 14, 160, 14);
}

void ResultItemView::Sync() {
  const bool show_install = row_.install_visible();
  // Controls are made only on first need and are never destroyed afterwards, only hidden. Their
  // handlers capture this because the controls are the view's children.
  if (show_install && !install_) {
    install_ = new PictureButton(this, wxID_ANY, "ButtonOkay152x29", wxDefaultPosition,
                                 ReadString("Panel4", "Install", "Install"), "btnInstall");
    install_->SetCaptionStyle(10, false, skin::kWhite);
    install_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { row_.InstallClick(); });
  }
  if (install_)
    install_->Show(show_install);
  const bool show_progress = row_.progress_visible();
  if (show_progress && !progress_) {
    progress_ =
        new TImageProgressBar(this, wxID_ANY, wxDefaultPosition, wxSize(100, 22), "prgDownload");
    progress_->SetColours(RowColour(), kFillColour, kFrameColour);
  }
  if (row_.cancel_visible() && !cancel_) {
    cancel_ =
        new PictureButton(this, wxID_ANY, "ButtonCancelMicro", wxDefaultPosition, "", "btnCancel");
    cancel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { row_.CancelClick(true); });
  }
  if (cancel_)
    cancel_->Show(row_.cancel_visible());
  if (progress_) {
    progress_->Show(show_progress);
    if (show_progress) {
      // Both values at zero count as a fresh start, so the bar is reset before the maximum and
      // position are applied.
      if (row_.progress_maximum() == 0 && row_.progress_position() == 0)
        progress_->Reset();
      progress_->SetMax(row_.progress_maximum());
      progress_->SetPosition(row_.progress_position());
      progress_->SetCaption(row_.progress_caption());
    }
  }
  SetBackgroundColour(RowColour());
  // For example, 5 devices expanded at 17-pixel lines give 46 + 5*17 + 4 = 135; a collapsed row is
  // 46.
  const int height =
      ResultItem::kCollapsedHeight +
      (row_.expanded()
           ? static_cast<int>(row_.package().Devices.size()) * DeviceLineHeight(this) + 4
           : 0);
  Show(!row_.hidden());
  // Resizes only when the height changed. The parent is then laid out again and FitInside makes
  // the scroll range cover the new height.
  if (GetSize().y != height) {
    SetMinSize(wxSize(-1, height));
    SetSize(wxSize(GetSize().x, height));
    if (GetParent())
      GetParent()->Layout();
    if (auto* list = dynamic_cast<wxScrolledWindow*>(GetParent()))
      list->FitInside();
  }
  // Placed on every Sync because a control may have just been created.
  PlaceControls();
  Refresh(false);
}

void ResultItemView::PlaceControls() {
  const int right = GetClientSize().x - RightMargin();
  const int middle = ResultItem::kCollapsedHeight / 2;
  if (install_)
    install_->Move(right - install_->GetSize().x, middle - kButtonHeight / 2);
  if (cancel_)
    cancel_->Move(right - cancel_->GetSize().x, middle - cancel_->GetSize().y / 2);
  if (progress_) {
    // The bar runs from x 346 to 12 pixels left of the Cancel button, and is at least 40 pixels
    // wide. Without a Cancel button, one 22 pixels wide is assumed.
    const int cancel_left = cancel_ ? cancel_->GetPosition().x : right - 22;
    const int left = kCaptionLeft + 300;
    progress_->SetSize(left, middle - 11, std::max(40, cancel_left - 12 - left), 22);
  }
}

void ResultItemView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  // Only the box of the update region is passed on, so device lines outside it are skipped.
  Draw(dc, GetUpdateRegion().GetBox());
}

void ResultItemView::DrawInto(wxDC& dc) {
  Draw(dc, wxRect(GetClientSize()));
}

void ResultItemView::Draw(wxDC& dc, const wxRect& area) {
  const wxSize size = GetClientSize();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(RowColour()));
  // The background, icon, caption and status are drawn whole whatever the area; only the device
  // lines use it.
  dc.DrawRectangle(wxPoint(0, 0), size);
  dc.DrawBitmap(Artwork::BitmapFor(IconName(row_.package()), dc), 7, 7, true);
  if (row_.disconnected_visible())
    dc.DrawBitmap(Artwork::BitmapFor("icon_disconnected", dc), 5, 3, true);
  dc.SetFont(RowFont(9, true));
  dc.SetTextForeground(skin::kBodyText);
  // Capped at 540 pixels, leaving 200 pixels for the right-hand side.
  const int caption_width = std::min(540, size.x - kCaptionLeft - 200);
  // CaptionFor cuts the caption again only when this width differs from the last one.
  dc.DrawText(CaptionFor(dc, caption_width), kCaptionLeft, 4);
  dc.SetFont(RowFont(8, false, row_.expandable()));
  if (row_.expandable()) {
    dc.SetTextForeground(row_.expanded() ? skin::kSecondary : kBlue);
    dc.DrawText(Wx(row_.expanded() ? row_.collapse_text() : row_.expand_text()),
                ExpandRect().GetTopLeft());
  } else {
    dc.SetTextForeground(skin::kSecondary);
    // Single-device rows show their class at y 46-7-14 = 25 instead of the expand link.
    dc.DrawText(Wx(row_.class_text()), kCaptionLeft, ResultItem::kCollapsedHeight - 7 - 14);
  }
  const int right = size.x - RightMargin();
  if (row_.checked_visible() || row_.unchecked_visible()) {
    const wxRect check = CheckRect();
    dc.DrawBitmap(
        Artwork::BitmapFor(row_.checked_visible() ? "button_checked" : "button_unchecked", dc),
        check.GetTopLeft(), true);
  }
  const std::string status = row_.status_text();
  if (!status.empty()) {
    const bool pending = row_.pending_visible();
    dc.SetFont(RowFont(pending ? 14 : 10, pending));
    // Order of precedence: pending text is red in 14-point bold, then installed green, then reboot
    // blue, else body text in 10 point.
    dc.SetTextForeground(pending                    ? kPendingRed
                         : row_.installed_visible() ? kInstalledGreen
                         : row_.reboot_visible()    ? kBlue
                                                    : skin::kBodyText);
    // The status is right-aligned in a 304-pixel box whose right edge is one pixel past the
    // margin.
    dc.DrawLabel(Wx(status), wxRect(right + 1 - 304, 0, 304, ResultItem::kCollapsedHeight),
                 wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
  }
  if (row_.disconnected_visible()) {
    dc.SetFont(RowFont(10));
    dc.SetTextForeground(row_.grey() ? wxColour(0xDB, 0xD9, 0xD6) : wxColour(0xDD, 0xDD, 0xDD));
    // The label ends one margin left of the selection mark when one is shown, otherwise one margin
    // left of the right margin. It is right-aligned in 200 pixels.
    const int end = (row_.checked_visible() || row_.unchecked_visible() ? CheckRect().x : right) -
                    RightMargin();
    dc.DrawLabel(Wx(ReadString("Engine", "StatusDisconnected", "Disconnected")),
                 wxRect(end - 200, 0, 200, ResultItem::kCollapsedHeight),
                 wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
  }
  if (row_.expanded()) {
    const int line = DeviceLineHeight(this);
    int y = ResultItem::kCollapsedHeight;
    dc.SetFont(RowFont(9));
    const auto& devices = row_.package().Devices;
    // Only the lines in the area: a long device list scrolls by parts.
    const size_t first = static_cast<size_t>(std::max(0, (area.y - y) / line));
    const size_t end = std::min(
        devices.size(), static_cast<size_t>(std::max(0, (area.GetBottom() - y) / line + 1)));
    y += static_cast<int>(first) * line;
    for (size_t i = first; i < end; ++i, y += line) {
      // The chosen device gets the system highlight behind its line.
      if (static_cast<int>(i) == row_.selected_device()) {
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(kCaptionLeft - 2, y, size.x - kCaptionLeft - 10, line);
      }
      int class_width = 0;
      const wxString& text = DeviceLineFor(dc, i, size.x, &class_width);
      dc.DrawBitmap(Artwork::BitmapFor(ClassIcon(devices[i]->ClassName, true), dc), kCaptionLeft,
                    y + (line - 16) / 2, true);
      dc.SetTextForeground(skin::kBodyText);
      dc.DrawText(text, kCaptionLeft + 18, y + 2);
      if (class_width > 0) {
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        // The class text is right-aligned, ending 15 pixels from the row's right edge.
        dc.DrawText(Wx(devices[i]->Class), size.x - 5 - class_width - 10, y + 2);
      }
    }
  }
}

const wxString& ResultItemView::CaptionFor(wxDC& dc, int width) {
  if (width != caption_width_) {
    caption_width_ = width;
    caption_ = wxControl::Ellipsize(Wx(row_.caption()), dc, wxELLIPSIZE_END, width);
  }
  return caption_;
}

const wxString& ResultItemView::DeviceLineFor(wxDC& dc, size_t index, int width, int* class_width) {
  const auto& devices = row_.package().Devices;
  // A change in device count throws the whole cache away, so every line is measured again.
  if (device_lines_.size() != devices.size())
    device_lines_.assign(devices.size(), DeviceLine());
  DeviceLine& line = device_lines_[index];
  if (line.width != width) {
    const TDeviceEntry& device = *devices[index];
    line.width = width;
    // Measured with the 9-point font that Draw set before calling.
    line.class_width = device.Class.empty() ? 0 : dc.GetTextExtent(Wx(device.Class)).x;
    const std::string text = device.DeviceName + (device.IsUnfiltered ? " (UNFILTERED)" : "");
    // The name gets the width left after the left edge, the class text and 32 pixels of spacing.
    // For example, 700 - 46 - 80 - 32 = 542 for a class 80 pixels wide.
    line.text = wxControl::Ellipsize(Wx(text), dc, wxELLIPSIZE_END,
                                     width - kCaptionLeft - line.class_width - 7 - 5 - 20);
  }
  *class_width = line.class_width;
  return line.text;
}

void ResultItemView::ClickAt(const wxPoint& point) {
  // Hit order: the selection mark, then the expand link, then a device line; anything else
  // highlights the row.
  if ((row_.checked_visible() || row_.unchecked_visible()) && CheckRect().Contains(point)) {
    if (row_.checked_visible())
      row_.CheckedClick();
    else
      row_.UncheckedClick();
    return;
  }
  if (row_.expandable() && ExpandRect().Contains(point)) {
    if (row_.expanded())
      row_.Collapse();
    else
      row_.Expand();
    return;
  }
  if (row_.expanded() && point.y >= ResultItem::kCollapsedHeight) {
    // For example, y 80 with 17-pixel lines gives device (80-46)/17 = 2.
    row_.SelectDevice((point.y - ResultItem::kCollapsedHeight) / DeviceLineHeight(this));
    return;
  }
  row_.SelectRow();
}

void ResultItemView::OnMouse(wxMouseEvent& event) {
  ClickAt(event.GetPosition());
}

void ResultItemView::OnWheel(wxMouseEvent& event) {
  // The wheel reaches the row's own window, so it scrolls the parent list here. Outside a scrolled
  // list, Skip lets the event travel on.
  auto* list = dynamic_cast<wxScrolledWindow*>(GetParent());
  if (!list) {
    event.Skip();
    return;
  }
  int x = 0, y = 0;
  list->GetViewStart(&x, &y);
  int unit_x = 1, unit_y = 1;
  list->GetScrollPixelsPerUnit(&unit_x, &unit_y);
  // Negated so that turning the wheel away scrolls up. For example, a rotation of -120 gives 40
  // pixels, which is 5 units at the 8-pixel rate; the result never goes above the top.
  const int pixels = -event.GetWheelRotation() / 3;
  list->Scroll(x, std::max(0, y + pixels / std::max(1, unit_y)));
}

}  // namespace tav

namespace tav {

ResultRowList::ResultRowList(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : wxScrolledWindow(parent, wxID_ANY, pos, size, wxVSCROLL | wxBORDER_NONE, "srlList") {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  SetSizer(new wxBoxSizer(wxVERTICAL));
  // There is never a horizontal bar; the vertical bar shows when needed, at 8 pixels per scroll
  // unit.
  ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
  SetScrollRate(0, 8);
}

void ResultRowList::Rebuild(const std::vector<std::unique_ptr<ResultItem>>& rows) {
  Freeze();
  // Scrolling off while the rows are made: no scroll arithmetic per row.
  SetScrollRate(0, 0);
  // Deletes the old view windows. Their destructors unhook on_changed from rows that may now be
  // gone.
  GetSizer()->Clear(true);
  views_.clear();
  const int width = GetClientSize().x;
  for (const auto& row : rows) {
    auto* view = new ResultItemView(this, *row, width);
    GetSizer()->Add(view, 0, wxEXPAND);
    views_.push_back(view);
  }
  SetScrollRate(0, 8);
  // A rebuilt list always starts at the top.
  Scroll(0, 0);
  FitInside();
  Layout();
  Thaw();
}

void ResultRowList::Follow(const std::vector<std::unique_ptr<ResultItem>>& rows) {
  // "Same rows" is judged only by the count and by whether the first view still shows the first
  // row.
  if (views_.size() == rows.size() && !rows.empty() && &views_.front()->row() == rows.front().get())
    SyncVisibility();
  else
    Rebuild(rows);
}

void ResultRowList::SyncVisibility() {
  Freeze();
  for (ResultItemView* view : views_)
    view->Show(!view->row().hidden());
  FitInside();
  Layout();
  Thaw();
}

}  // namespace tav
