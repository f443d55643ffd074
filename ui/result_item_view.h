// A package row on screen (TResultItem): painted in one pass (logo,
// caption, class or device count, selection mark, status, and the device
// lines when expanded), double-buffered, with the Install and Cancel
// buttons and the progress bar made only when the row's state shows them.
// The decisions are ResultItem's.
#pragma once

#include <wx/scrolwin.h>
#include <wx/window.h>

#include <memory>
#include <vector>

#include "ui/image_button.h"
#include "ui/result_item.h"
#include "ui/skin_controls.h"

namespace tav {

class ResultItemView : public wxWindow, public SelfDrawn {
 public:
  ResultItemView(wxWindow* parent, ResultItem& row, int width);
  ~ResultItemView() override;

  ResultItem& row() { return row_; }
  // Shows what the row's state says (called after each change).
  void Sync();
  // The height of one device line, measured once per run.
  static int DeviceLineHeight(wxWindow* window);

  // For the tests and the screenshots: the controls the state made.
  PictureButton* install_button() const { return install_; }
  PictureButton* cancel_button() const { return cancel_; }
  TImageProgressBar* progress_bar() const { return progress_; }
  wxRect CheckRect() const;
  wxRect ExpandRect() const;

  // A click as the user makes it (tests).
  void ClickAt(const wxPoint& point);
  // The row as its paint draws it: whole, or the part in area (row
  // coordinates) that a paint event asks for.
  void DrawInto(wxDC& dc) override;
  void Draw(wxDC& dc, const wxRect& area);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnWheel(wxMouseEvent& event);
  void PlaceControls();
  int RightMargin() const;
  wxColour RowColour() const;

  // Texts cut to their width, kept until the width changes: measuring text
  // is the dearest part of a repaint.
  const wxString& CaptionFor(wxDC& dc, int width);
  const wxString& DeviceLineFor(wxDC& dc, size_t index, int width, int* class_width);

  ResultItem& row_;
  wxString caption_;
  int caption_width_ = -1;
  struct DeviceLine {
    wxString text;
    int width = -1;
    int class_width = 0;
  };
  std::vector<DeviceLine> device_lines_;
  PictureButton* install_ = nullptr;
  PictureButton* cancel_ = nullptr;
  TImageProgressBar* progress_ = nullptr;
};

}  // namespace tav

namespace tav {

// The scroll box of the rows (srlList): stacked top-aligned, vertical
// scrolling only, rebuilt with scrolling off and repaints held back.
class ResultRowList : public wxScrolledWindow {
 public:
  ResultRowList(wxWindow* parent, const wxPoint& pos, const wxSize& size);
  void Rebuild(const std::vector<std::unique_ptr<ResultItem>>& rows);
  // Shows and hides the rows as their hidden flags say.
  void SyncVisibility();
  // After the presenter rebuilt its rows: the same rows only change their
  // visibility (rows hidden by a finished session or a deletion); new rows
  // are built anew.
  void Follow(const std::vector<std::unique_ptr<ResultItem>>& rows);
  const std::vector<ResultItemView*>& views() const { return views_; }

 private:
  std::vector<ResultItemView*> views_;
};

}  // namespace tav
