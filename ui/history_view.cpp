/*
 * Lays out the history page in three bands filling the parent: a banner with the title, the row
 * list, and a bottom panel with name, date and status texts and Delete and Install buttons. It
 * subscribes to the presenter's two hooks: rebuilt rows are followed by the list, and each change
 * redraws the bottom band through Sync. The destructor clears both hooks, so the presenter never
 * calls a destroyed view.
 */
#include "ui/history_view.h"

#include "core/language_text.h"

namespace tav {

namespace {

constexpr int kTopHeight = 48;
constexpr int kBottomHeight = 76;

std::string Caption(std::string_view key, std::string_view text) {
  // A "Panel4" text with a colon added, e.g. "Driver name:".
  return ReadString("Panel4", key, text) + ":";
}

}  // namespace

HistoryView::HistoryView(wxWindow* parent, HistoryPresenter& history)
    : wxPanel(parent,
              wxID_ANY,
              wxPoint(0, 0),
              parent->GetClientSize(),
              wxBORDER_NONE,
              "TfrmHistory"),
      history_(history) {
  const wxSize size = GetClientSize();
  top_ = new SkinPanel(this, wxPoint(0, 0), wxSize(size.x, kTopHeight), "pnlTopPanel");
  top_->SetBackgroundPicture("ResultBanner");
  TextStyle headline;
  headline.points = 14;
  headline.bold = true;
  headline.colour = skin::kWhite;
  headline.align = wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL;
  top_->AddText(wxRect(52, 0, size.x - 60, kTopHeight), history_.title(), headline);
  rows_ = new ResultRowList(this, wxPoint(0, kTopHeight),
                            wxSize(size.x, size.y - kTopHeight - kBottomHeight));
  bottom_ = new SkinPanel(this, wxPoint(0, size.y - kBottomHeight), wxSize(size.x, kBottomHeight),
                          "pnlBottom");
  TextStyle body;
  body.points = 9;
  body.ellipsize = true;
  // The texts leave 330 px on the right, room for both buttons: 7 + 152 + 8 + 152 = 319.
  const int width = size.x - 12 - 330;
  name_ = bottom_->AddText(wxRect(12, 6, width, 18), "", body);
  date_ = bottom_->AddText(wxRect(12, 26, width, 18), "", body);
  TextStyle wrapped = body;
  wrapped.ellipsize = false;
  wrapped.wrap = true;
  status_ = bottom_->AddText(wxRect(12, 44, width, 32), "", wrapped);
  delete_ =
      new PictureButton(bottom_, wxID_ANY, "ButtonCancel152x29", wxPoint(size.x - 7 - 152, 24),
                        ReadString("Panel4", "Delete", "Delete"), "btnDelete");
  install_ = new PictureButton(bottom_, wxID_ANY, "ButtonOkay152x29",
                               wxPoint(size.x - 7 - 152 - 8 - 152, 24),
                               ReadString("Panel4", "Install", "Install"), "btnInstall");
  // Stays hidden until Sync finds install_visible.
  install_->Hide();
  delete_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { history_.DeleteClick(); });
  install_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { history_.InstallClick(); });
  history_.on_rows_rebuilt = [this] { rows_->Follow(history_.rows()); };
  history_.on_changed = [this] { Sync(); };
  // The first build uses Rebuild; later rebuilds go through Follow.
  rows_->Rebuild(history_.rows());
  Sync();
}

HistoryView::~HistoryView() {
  history_.on_rows_rebuilt = nullptr;
  history_.on_changed = nullptr;
}

void HistoryView::Sync() {
  const HistoryDetails& d = history_.details();
  const bool shown = d.panel != HistoryDetailPanel::kNone;
  // The name shows only on the downloaded panel; date and status show on any panel except kNone.
  bottom_->ShowText(name_, d.panel == HistoryDetailPanel::kDownloaded);
  bottom_->ShowText(date_, shown);
  bottom_->ShowText(status_, shown);
  bottom_->SetText(name_, Caption("DriverName", "Driver name") + " " + d.name);
  bottom_->SetText(date_, Caption("DriverDownloaded", "Download date") + " " + d.date);
  std::string status;
  switch (d.panel) {
    case HistoryDetailPanel::kDownloaded:
      status = ReadString("Panel4", "StatusDownloaded", "This driver has not yet been installed");
      break;
    case HistoryDetailPanel::kInstalled:
      status = ReadString("Panel4", "StatusSuccess", "Successfully installed");
      break;
    case HistoryDetailPanel::kPending:
      status = ReadString("Panel4", "StatusPending",
                          "There was a problem installing this drive. Future scans will search "
                          "for a better solution.");
      break;
    case HistoryDetailPanel::kNone:
      break;
  }
  // With kNone the status is empty, and the text was hidden above.
  bottom_->SetText(status_, Caption("DriverStatus", "Driver status") + " " + status);
  install_->Show(d.install_visible);
  // false: repaint without erasing the background.
  bottom_->Refresh(false);
}

}  // namespace tav
