// The download history on screen (TfrmHistory): the headline, the rows'
// scroll box and the bottom with the highlighted row's details and the
// Delete and Install buttons. The decisions are HistoryPresenter's.
#pragma once

#include <wx/panel.h>

#include "ui/history_presenter.h"
#include "ui/result_item_view.h"
#include "ui/skin_controls.h"

namespace tav {

class HistoryView : public wxPanel {
 public:
  HistoryView(wxWindow* parent, HistoryPresenter& history);
  ~HistoryView() override;

  ResultRowList* rows() const { return rows_; }
  PictureButton* delete_button() const { return delete_; }
  PictureButton* install_button() const { return install_; }
  SkinPanel* bottom() const { return bottom_; }
  void Sync();

 private:
  HistoryPresenter& history_;
  SkinPanel* top_ = nullptr;
  SkinPanel* bottom_ = nullptr;
  ResultRowList* rows_ = nullptr;
  PictureButton* delete_ = nullptr;
  PictureButton* install_ = nullptr;
  int name_ = -1, date_ = -1, status_ = -1;
};

}  // namespace tav
