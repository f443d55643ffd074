/*
 * Builds the result list's screen from three stacked parts: a banner with the headline and the two
 * selection links, the row list in the middle, and a bottom panel whose overlaid texts show either
 * the summary, a device's details or a pending or installed note. Every click is forwarded to the
 * presenter, which owns all decisions. The constructor points the presenter's two callbacks at
 * this view: a row rebuild goes to the row list's Follow, and any other change goes to Sync, which
 * copies the presenter's strings and visibility flags onto the controls. The destructor clears
 * both callbacks, so the presenter never calls into a view that is gone.
 */
#include "ui/result_list_view.h"

#include "core/language_text.h"

namespace tav {

namespace {

// The row list takes whatever height is left between these two bands; for example, a 600 pixel
// high client area leaves 600 - 48 - 76 = 476 pixels for the rows.
constexpr int kTopHeight = 48;
constexpr int kBottomHeight = 76;

}  // namespace

// The panel covers the parent's client area from its top-left corner, and every child below is
// placed from that size, so the layout is fixed when the panel is built.
ResultListView::ResultListView(wxWindow* parent, ResultListPresenter& list)
    : wxPanel(parent,
              wxID_ANY,
              wxPoint(0, 0),
              parent->GetClientSize(),
              wxBORDER_NONE,
              "TfrmResult"),
      list_(list) {
  const wxSize size = GetClientSize();
  top_ = new SkinPanel(this, wxPoint(0, 0), wxSize(size.x, kTopHeight), "pnlTopPanel");
  top_->SetBackgroundPicture("ResultBanner");
  TextStyle headline;
  headline.points = 14;
  headline.bold = true;
  headline.colour = skin::kWhite;
  headline.align = wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL;
  headline.ellipsize = true;
  // The headline starts 52 pixels in and stops 200 pixels short of the right edge, which keeps it
  // clear of the two 90 pixel links at size.x - 190 and size.x - 96; with a width of 800 it is 548
  // wide and is cut off with an ellipsis.
  attention_ = top_->AddText(wxRect(52, 0, size.x - 52 - 200, kTopHeight), "", headline);
  TextStyle link;
  link.colour = skin::kWhite;
  link.underline = true;
  link.align = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
  select_all_ = new LinkLabel(top_, wxID_ANY, wxRect(size.x - 190, 14, 90, 20), "Select All", link,
                              true, "lblSelectAll");
  select_none_ = new LinkLabel(top_, wxID_ANY, wxRect(size.x - 96, 14, 90, 20), "Deselect All",
                               link, true, "lblSelectNone");
  select_all_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { list_.SelectAll(); });
  select_none_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { list_.DeselectAll(); });

  rows_ = new ResultRowList(this, wxPoint(0, kTopHeight),
                            wxSize(size.x, size.y - kTopHeight - kBottomHeight));

  bottom_ = new SkinPanel(this, wxPoint(0, size.y - kBottomHeight), wxSize(size.x, kBottomHeight),
                          "pnlBottom");
  TextStyle body;
  body.points = 10;
  body.ellipsize = true;
  // Leaves a 12 pixel left margin and 215 pixels on the right for the 200 pixel Download button
  // and the Cancel button, which share that corner.
  const int text_width = size.x - 12 - 215;
  total_found_ = bottom_->AddText(wxRect(12, 12, text_width, 20), "", body);
  TextStyle secondary = body;
  secondary.points = 9;
  secondary.colour = skin::kSecondary;
  hint_ = bottom_->AddText(wxRect(12, 38, text_width, 20), "", secondary);
  TextStyle bold = body;
  bold.bold = true;
  // The device name and the current and latest lines sit over the same area as the summary and
  // hint; Sync shows only one group at a time, picked by the presenter's info panel.
  device_name_ = bottom_->AddText(wxRect(12, 4, text_width, 20), "", bold);
  current_ = bottom_->AddText(wxRect(12, 28, text_width, 18), "", secondary);
  latest_ = bottom_->AddText(wxRect(12, 48, text_width, 18), "", secondary);
  TextStyle wrapped = body;
  wrapped.ellipsize = false;
  wrapped.wrap = true;
  // Only this note wraps; its 48 pixel height gives the longer pending message room for more than
  // one line.
  pending_ = bottom_->AddText(wxRect(12, 12, text_width, 48),
                              ReadString("Engine", "HintPending",
                                         "This driver did not install correctly. We are looking "
                                         "for a better solution."),
                              wrapped);
  installed_ = bottom_->AddText(
      wxRect(12, 12, text_width, 20),
      ReadString("Engine", "HintInstalled", "This driver was successfully installed"), body);
  download_ =
      new PictureButton(bottom_, wxID_ANY, "FixNow", wxPoint(size.x - 2 - 200, 20),
                        ReadString("Panel2", "DownloadSelected", "Download selected"), "btnFixAll");
  download_->SetCaptionStyle(12, false, skin::kWhite);
  download_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { list_.DownloadSelectedClick(); });
  cancel_all_ =
      new PictureButton(bottom_, wxID_ANY, "ButtonCancel152x29", wxPoint(size.x - 7 - 152, 24),
                        ReadString("Buttons", "Cancel", "Cancel"), "btnCancelAll");
  cancel_all_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { list_.CancelAllClick(true); });

  // Installed before the first Rebuild and Sync, so the view starts with whatever rows and state
  // the presenter already held and then follows its later changes.
  list_.on_rows_rebuilt = [this] { rows_->Follow(list_.rows()); };
  list_.on_changed = [this] { Sync(); };
  rows_->Rebuild(list_.rows());
  Sync();
}

ResultListView::~ResultListView() {
  list_.on_rows_rebuilt = nullptr;
  list_.on_changed = nullptr;
}

// Sets every text on each call, hidden ones included, then picks visibility by panel: the hint
// panel shows the summary and hint, details shows name, current and latest, pending shows its
// note, and installed shows its note together with the latest line.
void ResultListView::Sync() {
  top_->SetText(attention_, list_.attention());
  select_all_->Show(list_.select_all_visible());
  select_none_->Show(list_.select_none_visible());
  download_->Show(list_.download_visible());
  cancel_all_->Show(list_.cancel_all_visible());
  const ResultInfoPanel panel = list_.info_panel();
  bottom_->SetText(total_found_, list_.total_found());
  bottom_->SetText(hint_, list_.hint());
  bottom_->ShowText(total_found_, panel == ResultInfoPanel::kHint);
  bottom_->ShowText(hint_, panel == ResultInfoPanel::kHint);
  const DeviceDetails& d = list_.details();
  bottom_->SetText(device_name_, d.device_name);
  // The current line reads as the label, the date, three spaces and then the bare version; the
  // latest line below also labels its version.
  bottom_->SetText(current_, ReadString("Panel2", "DetailInfo1", "Current driver date") + ": " +
                                 d.current_date + "   " + d.current_version);
  bottom_->SetText(latest_, ReadString("Panel2", "DetailInfo3", "Latest driver date") + ": " +
                                d.latest_date + "   " +
                                ReadString("Panel2", "DetailInfo4", "Latest driver version") +
                                ": " + d.latest_version);
  bottom_->ShowText(device_name_, panel == ResultInfoPanel::kDetails);
  bottom_->ShowText(current_, panel == ResultInfoPanel::kDetails);
  bottom_->ShowText(latest_,
                    panel == ResultInfoPanel::kDetails || panel == ResultInfoPanel::kInstalled);
  bottom_->ShowText(pending_, panel == ResultInfoPanel::kPending);
  bottom_->ShowText(installed_, panel == ResultInfoPanel::kInstalled);
  // Repaints both panels without erasing their backgrounds first.
  top_->Refresh(false);
  bottom_->Refresh(false);
}

}  // namespace tav
