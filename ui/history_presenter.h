// The download history's state and decisions (TfrmHistory), apart from its
// drawing: one row per downloaded package, the details of the highlighted
// row, installing it again and deleting it. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/result_item.h"
#include "ui/scan_window_presenter.h"

namespace tav {

enum class HistoryDetailPanel { kNone, kDownloaded, kInstalled, kPending };

struct HistoryDetails {
  HistoryDetailPanel panel = HistoryDetailPanel::kNone;
  std::string name;
  std::string date;
  bool install_visible = false;
};

class HistoryPresenter : public ResultRowOwner {
 public:
  explicit HistoryPresenter(ScanWindowPresenter& window);
  ~HistoryPresenter() override;

  // The Download history tab: the rows rebuilt (the list reloaded after the
  // first time) and the history or the empty page in front.
  void ShowHistory();
  void Fill(bool reload);
  void RefreshDetails();
  void DeleteClick();
  void InstallClick();

  // ResultRowOwner.
  ScanWindowPresenter& scan_window() override { return window_; }
  void RefreshAfterInstall() override { RefreshDetails(); }
  void RowHighlighted(ResultItem&) override { RefreshDetails(); }
  void UpdateListState() override {}
  void CountFailedDownload() override {}
  void DownloadCancelledByUser() override {}

  const std::vector<std::unique_ptr<ResultItem>>& rows() const { return rows_; }
  const HistoryDetails& details() const { return details_; }
  std::string title() const;
  size_t visible_rows() const;

  std::function<void()> on_rows_rebuilt;
  std::function<void()> on_changed;

 private:
  ResultItem* Highlighted() const;
  void Changed();

  ScanWindowPresenter& window_;
  std::vector<std::unique_ptr<ResultItem>> rows_;
  bool filled_once_ = false;
  HistoryDetails details_;
};

}  // namespace tav
