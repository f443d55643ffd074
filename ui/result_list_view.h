// The result list on screen (TfrmResult): the banner with the headline and
// Select All / Deselect All, the rows' scroll box, and the bottom with the
// summary or the chosen device's details and the Download selected and
// Cancel buttons. The decisions are ResultListPresenter's.
#pragma once

#include <wx/panel.h>

#include "ui/result_item_view.h"
#include "ui/result_list_presenter.h"
#include "ui/skin_controls.h"

namespace tav {

class ResultListView : public wxPanel {
 public:
  ResultListView(wxWindow* parent, ResultListPresenter& list);
  ~ResultListView() override;

  ResultRowList* rows() const { return rows_; }
  PictureButton* download_button() const { return download_; }
  PictureButton* cancel_all_button() const { return cancel_all_; }
  LinkLabel* select_all() const { return select_all_; }
  LinkLabel* select_none() const { return select_none_; }
  SkinPanel* bottom() const { return bottom_; }
  void Sync();

 private:
  ResultListPresenter& list_;
  SkinPanel* top_ = nullptr;
  SkinPanel* bottom_ = nullptr;
  ResultRowList* rows_ = nullptr;
  LinkLabel* select_all_ = nullptr;
  LinkLabel* select_none_ = nullptr;
  PictureButton* download_ = nullptr;
  PictureButton* cancel_all_ = nullptr;
  int attention_ = -1;
  int total_found_ = -1, hint_ = -1;
  int device_name_ = -1, current_ = -1, latest_ = -1;
  int pending_ = -1, installed_ = -1;
};

}  // namespace tav
