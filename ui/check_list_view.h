// The lists of the backup, restore and deletion pages: rows of texts in
// columns (the page draws their captions above), each with an optional check box and
// device-class icon, and, for the device list, group lines between them.
// Custom-painted on the page's look; the line height is measured once; a
// filling is one update (frozen while it is made). Keyboard: Up and Down
// move the selection, Space turns the selected row's check mark.
#pragma once

#include <wx/vscroll.h>

#include <functional>
#include <string>
#include <vector>

namespace tav {

struct CheckListItem {
  std::vector<std::string> cells;  // one text per column
  int image = -1;                  // device-class icon, -1 for none
  bool checked = false;
  bool group = false;  // a group line: bold, its own check mark
};

class CheckListView : public wxVScrolledWindow {
 public:
  CheckListView(wxWindow* parent,
                const wxRect& rect,
                const wxString& name,
                bool check_boxes,
                std::vector<int> column_widths);

  void SetItems(std::vector<CheckListItem> items);
  // One more row at the end, scrolled into view.
  void AddItem(CheckListItem item);
  void SetCell(int index, int column, const std::string& text);
  void SetChecked(int index, bool checked);
  void SetAllChecked(bool checked);
  void Select(int index);

  const std::vector<CheckListItem>& items() const { return items_; }
  int selected() const { return selected_; }
  int line_height() const { return line_height_; }
  // Where a row and its check box lie in client coordinates (the tests
  // click there); empty when the row is scrolled out of view.
  wxRect ItemRect(int index) const;
  wxRect CheckRect(int index) const;

  // The user's doing: a row chosen (by mouse or key), a check mark turned.
  std::function<void(int index)> on_select;
  std::function<void(int index, bool checked)> on_check;

  // Paints the visible rows into any dc (screen or picture).
  void Draw(wxDC& dc);

 protected:
  wxCoord OnGetRowHeight(size_t row) const override;

 private:
  bool HasGroups() const;
  int RowAt(const wxPoint& point) const;
  void DrawRow(wxDC& dc, int index, const wxRect& rect, bool groups);
  void OnMouse(wxMouseEvent& event);
  void OnKey(wxKeyEvent& event);
  void Toggle(int index);

  bool check_boxes_;
  std::vector<int> columns_;  // the last column takes the rest
  std::vector<CheckListItem> items_;
  int selected_ = -1;
  int line_height_ = 22;
};

}  // namespace tav
