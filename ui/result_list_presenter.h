// The result list's state and decisions (TfrmResult), apart from its
// drawing: the start of the flow (the database update when one is due,
// then the scan) with their reports turned into the scan window's pages,
// one row per package of the latest scan, the summary, hint and details,
// Select All and Deselect All, Download selected and Cancel All, and the
// download session. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "matching/generate_job.h"
#include "net/database_updater.h"
#include "net/proxy_settings.h"
#include "ui/result_item.h"
#include "ui/scan_window_presenter.h"

namespace tav {

enum class DownloadSession { kNone = 0, kStarted = 1, kCancelled = 2, kFinished = 3 };
// Which of the bottom's overlaid panels is in front.
enum class ResultInfoPanel { kHint, kDetails, kPending, kInstalled };

// The details area for the chosen device.
struct DeviceDetails {
  std::string device_name;
  std::string current_version;
  std::string current_date;
  std::string latest_version;
  std::string latest_date;
};

class ResultListPresenter : public ResultRowOwner {
 public:
  static constexpr uint64_t kRestartGuardMs = 2000;

  explicit ResultListPresenter(ScanWindowPresenter& window);
  ~ResultListPresenter() override;

  void InitAndScanResultFrame(int scan_argument);
  // The database updater's and the scan's reports.
  void UpdateCallback(int status, int32_t position, int32_t total, bool* stop);
  void Callback(int status,
                const std::string& device_text,
                bool* stop,
                int total,
                int found,
                int done);
  void Fill(bool reload);
  void SelectAll();
  void DeselectAll();
  void DownloadSelectedClick();
  // by_user asks first.
  void CancelAllClick(bool by_user);
  void LoadSettings();

  // ResultRowOwner.
  ScanWindowPresenter& scan_window() override { return window_; }
  void RefreshAfterInstall() override { UpdateListState(); }
  void RowHighlighted(ResultItem& row) override;
  void UpdateListState() override;
  void CountFailedDownload() override { ++failed_downloads_; }
  void DownloadCancelledByUser() override { session_ = DownloadSession::kCancelled; }

  const std::vector<std::unique_ptr<ResultItem>>& rows() const { return rows_; }
  DownloadSession session() const { return session_; }
  int failed_downloads() const { return failed_downloads_; }
  const std::string& attention() const { return attention_; }
  const std::string& total_found() const { return total_found_; }
  const std::string& hint() const { return hint_; }
  bool download_visible() const { return download_visible_; }
  bool cancel_all_visible() const { return cancel_all_visible_; }
  bool select_all_visible() const { return select_all_visible_; }
  bool select_none_visible() const { return select_none_visible_; }
  ResultInfoPanel info_panel() const { return info_panel_; }
  const DeviceDetails& details() const { return details_; }
  const ProxySettings& proxy() const { return proxy_; }
  int scan_argument() const { return scan_argument_; }
  bool updating() const { return updater_ && updater_->IsUpdating(); }
  bool scanning() const { return job_ && job_->IsGenerateInProgress(); }

  // The clock of the restart guard (milliseconds).
  std::function<uint64_t()> tick_count;
  // The view rebuilds its rows after Fill, and redraws the rest after any
  // other change.
  std::function<void()> on_rows_rebuilt;
  std::function<void()> on_changed;

 private:
  void StartScan();
  void ScanFinished(bool reload, int found, int total);
  void ShowDetails(const ResultItem& row, const TDeviceEntry& device);
  void Changed();

  ScanWindowPresenter& window_;
  std::vector<std::unique_ptr<ResultItem>> rows_;
  bool created_ = false;
  bool filled_once_ = false;
  int scan_argument_ = 10;
  uint64_t last_start_ = 0;
  bool started_once_ = false;
  DownloadSession session_ = DownloadSession::kNone;
  int failed_downloads_ = 0;
  int requested_packages_ = 0;
  std::string attention_;
  std::string total_found_;
  std::string hint_;
  bool download_visible_ = false;
  bool cancel_all_visible_ = false;
  bool select_all_visible_ = false;
  bool select_none_visible_ = false;
  ResultInfoPanel info_panel_ = ResultInfoPanel::kHint;
  DeviceDetails details_;
  ProxySettings proxy_;
  // Declared last: their workers' reports reach this object, so they wait
  // for them before anything else goes.
  std::unique_ptr<TDatabaseUpdater> updater_;
  std::unique_ptr<TGenerateJob> job_;
};

// The flow's texts that name counts.
std::string ScanResultText(int devices, int packages, bool downloaded);
std::string DownloadQuestion(int devices, int packages);

}  // namespace tav
