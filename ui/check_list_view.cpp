/*
 * Draws and drives a scrolled list of CheckListItem rows, painted by hand rather than by native
 * controls. The items live in items_; the setters change them and repaint only the touched row
 * where they can, while the mouse and key handlers turn clicks and keys into selection or check
 * changes and report them through on_select and on_check. Row geometry comes from one measured
 * line_height_ plus the first visible row, so ItemRect, CheckRect, RowAt and DrawRow must agree on
 * the same margins and on the 18-pixel indent of rows under group lines.
 */
#include "ui/check_list_view.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include <algorithm>

#include "ui/artwork.h"
#include "ui/skin_controls.h"

namespace tav {

namespace {

constexpr int kMargin = 6;
constexpr int kCheckSize = 16;
constexpr int kIconSize = 16;
const wxColour kSelection(0xE3, 0xEC, 0xFD);

// The small picture of a device class (DeviceClassImageIndex's index).
wxBitmap DeviceClassBitmap(int image, const wxDC& dc) {
  return Artwork::BitmapFor(wxString::Format("device_class_%02d_small", image).ToStdString(), dc);
}

}  // namespace

CheckListView::CheckListView(wxWindow* parent,
                             const wxRect& rect,
                             const wxString& name,
                             bool check_boxes,
                             std::vector<int> column_widths)
    : check_boxes_(check_boxes), columns_(std::move(column_widths)) {
  // The paint style is set before Create, as wxWidgets needs for a window drawn with
  // wxAutoBufferedPaintDC.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, wxID_ANY, rect.GetTopLeft(), rect.GetSize(),
         wxBORDER_NONE | wxWANTS_CHARS | wxVSCROLL, name);
  SetBackgroundColour(*wxWHITE);
  // Measured once: every row has the height of a line of the list's type.
  wxClientDC dc(this);
  dc.SetFont(UiFont(9));
  // Eight pixels of padding are added to the font's char height, with 22 as the floor: a char
  // height of 13 gives 22, and one of 16 gives 24.
  line_height_ = std::max(22, dc.GetCharHeight() + 8);
  SetRowCount(0);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
  });
  Bind(wxEVT_LEFT_DOWN, &CheckListView::OnMouse, this);
  Bind(wxEVT_LEFT_DCLICK, &CheckListView::OnMouse, this);
  Bind(wxEVT_KEY_DOWN, &CheckListView::OnKey, this);
  // Focus changes repaint the list so the dotted focus frame on the selected row appears or goes
  // away; Skip keeps the default focus handling.
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    Refresh();
    e.Skip();
  });
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    Refresh();
    e.Skip();
  });
}

wxCoord CheckListView::OnGetRowHeight(size_t) const {
  return line_height_;
}

void CheckListView::SetItems(std::vector<CheckListItem> items) {
  Freeze();
  items_ = std::move(items);
  // A new filling drops the selection, since the old index may now name another row or none.
  selected_ = -1;
  SetRowCount(items_.size());
  ScrollToRow(0);
  Thaw();
  Refresh();
}

void CheckListView::AddItem(CheckListItem item) {
  items_.push_back(std::move(item));
  SetRowCount(items_.size());
  ScrollToRow(items_.size() - 1);
  Refresh();
}

void CheckListView::SetCell(int index, int column, const std::string& text) {
  if (index < 0 || index >= static_cast<int>(items_.size()))
    return;
  std::vector<std::string>& cells = items_[index].cells;
  // A column past the row's cells grows them with empty texts: setting column 3 on a one-cell row
  // leaves cells 1 and 2 empty.
  if (static_cast<int>(cells.size()) <= column)
    cells.resize(column + 1);
  cells[column] = text;
  RefreshRow(index);
}

void CheckListView::SetChecked(int index, bool checked) {
  if (index < 0 || index >= static_cast<int>(items_.size()))
    return;
  // Changes made by the program repaint the row but do not call on_check; only Toggle reports to
  // the page.
  items_[index].checked = checked;
  RefreshRow(index);
}

void CheckListView::SetAllChecked(bool checked) {
  for (CheckListItem& item : items_)
    item.checked = checked;
  Refresh();
}

void CheckListView::Select(int index) {
  // Any index outside the rows, -1 included, clears the selection.
  selected_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
  if (selected_ >= 0 && !IsRowVisible(selected_))
    ScrollToRow(selected_);
  Refresh();
}

wxRect CheckListView::ItemRect(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size()) || !IsRowVisible(index))
    return {};
  // The offset counts from the first visible row: with rows from 5 on visible and a height of 22,
  // row 7 starts at y 44.
  const int y = static_cast<int>(index - GetVisibleRowsBegin()) * line_height_;
  return wxRect(0, y, GetClientSize().x, line_height_);
}

wxRect CheckListView::CheckRect(int index) const {
  const wxRect row = ItemRect(index);
  if (row.IsEmpty() || !check_boxes_)
    return {};
  // This indent must match the one in DrawRow, or clicks would miss the drawn box; group lines
  // themselves get no indent.
  const int indent = items_[index].group ? 0 : (HasGroups() ? 18 : 0);
  return wxRect(kMargin + indent, row.y + (line_height_ - kCheckSize) / 2, kCheckSize, kCheckSize);
}

bool CheckListView::HasGroups() const {
  return std::any_of(items_.begin(), items_.end(), [](const CheckListItem& i) { return i.group; });
}

int CheckListView::RowAt(const wxPoint& point) const {
  // A point below the last row gives -1, and so does any point in an empty list.
  const int row = static_cast<int>(GetVisibleRowsBegin()) + point.y / line_height_;
  return row >= 0 && row < static_cast<int>(items_.size()) ? row : -1;
}

void CheckListView::Draw(wxDC& dc) {
  const wxSize size = GetClientSize();
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(0, 0, size.x, size.y);
  // Computed once per paint and passed to each row, rather than scanned again for every row.
  const bool groups = HasGroups();
  int y = 0;
  for (size_t row = GetVisibleRowsBegin(); row < items_.size() && y < size.y; ++row) {
    DrawRow(dc, static_cast<int>(row), wxRect(0, y, size.x, line_height_), groups);
    y += line_height_;
  }
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.SetPen(wxPen(skin::kSeparator));
  // The frame is drawn after the rows so that their fills do not cover it.
  dc.DrawRectangle(0, 0, size.x, size.y);
}

void CheckListView::DrawRow(wxDC& dc, int index, const wxRect& rect, bool groups) {
  const CheckListItem& item = items_[index];
  if (index == selected_) {
    dc.SetBrush(wxBrush(kSelection));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
    if (HasFocus()) {
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.SetPen(wxPen(skin::kAccent, 1, wxPENSTYLE_DOT));
      dc.DrawRectangle(wxRect(rect).Deflate(1));
    }
  } else if (item.group) {
    dc.SetBrush(wxBrush(skin::kPage));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
  }
  int x = kMargin + (groups && !item.group ? 18 : 0);
  if (check_boxes_) {
    const wxRect box(x, rect.y + (line_height_ - kCheckSize) / 2, kCheckSize, kCheckSize);
    dc.SetPen(wxPen(item.checked ? skin::kAccent : skin::kSecondary));
    dc.SetBrush(item.checked ? wxBrush(skin::kAccent) : *wxWHITE_BRUSH);
    dc.DrawRoundedRectangle(box, 3);
    if (item.checked) {
      dc.SetPen(wxPen(*wxWHITE, 2));
      dc.DrawLine(box.x + 4, box.y + 8, box.x + 7, box.y + 11);
      dc.DrawLine(box.x + 7, box.y + 11, box.x + 12, box.y + 5);
    }
    x += kCheckSize + kMargin;
  }
  if (item.image >= 0) {
    dc.DrawBitmap(DeviceClassBitmap(item.image, dc), x, rect.y + (line_height_ - kIconSize) / 2,
                  true);
    x += kIconSize + kMargin;
  }
  dc.SetFont(UiFont(9, item.group));
  dc.SetTextForeground(skin::kBodyText);
  int left = 0;
  for (size_t column = 0; column < item.cells.size(); ++column) {
    // The first cell beyond the given widths takes the rest of the row and ends the loop, so any
    // later cell is not drawn. With widths {200, 100}, a 500-wide row and text starting at 28,
    // cell 0 has room 166, cell 1 starts at 206 with room 88, and cell 2 starts at 306 with room
    // 188.
    const bool last = column >= columns_.size();
    const int width = last ? rect.width - left : columns_[column];
    const int start = column == 0 ? x : left + kMargin;
    const int room = left + width - start - kMargin;
    // A column narrower than its margins draws nothing, rather than a label with a negative width.
    if (room > 0) {
      const wxString text =
          wxControl::Ellipsize(wxString::FromUTF8(item.cells[column]), dc, wxELLIPSIZE_END, room);
      dc.DrawLabel(text, wxRect(start, rect.y, room, rect.height),
                   wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    }
    if (last)
      break;
    left += width;
  }
}

void CheckListView::Toggle(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size()) || !check_boxes_)
    return;
  // The mark is flipped before on_check runs, so the handler reads the new state from items().
  items_[index].checked = !items_[index].checked;
  RefreshRow(index);
  if (on_check)
    on_check(index, items_[index].checked);
}

void CheckListView::OnMouse(wxMouseEvent& event) {
  SetFocus();
  const int row = RowAt(event.GetPosition());
  if (row < 0)
    return;
  // The box is grown by 2 pixels on each side to make it easier to hit; a hit toggles the mark
  // without moving the selection or calling on_select.
  if (CheckRect(row).Inflate(2).Contains(event.GetPosition())) {
    Toggle(row);
    return;
  }
  Select(row);
  if (on_select)
    on_select(row);
}

void CheckListView::OnKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  const int count = static_cast<int>(items_.size());
  if ((key == WXK_DOWN || key == WXK_UP) && count > 0) {
    // The index is clamped to the ends: Up on row 0 stays at 0, and with no selection both Up and
    // Down pick row 0. on_select fires even when the row did not change.
    const int next = std::clamp(selected_ + (key == WXK_DOWN ? 1 : -1), 0, count - 1);
    Select(next);
    if (on_select)
      on_select(next);
    return;
  }
  if (key == WXK_SPACE && selected_ >= 0) {
    Toggle(selected_);
    return;
  }
  // The window takes all keys (wxWANTS_CHARS), so Tab has to move the focus here.
  if (key == WXK_TAB) {
    Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward
                               : wxNavigationKeyEvent::IsForward);
    return;
  }
  event.Skip();
}

}  // namespace tav
