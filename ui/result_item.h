// One package row of the result list or of the download history
// (TResultItem), apart from its drawing: its state (not downloaded,
// downloading, downloaded, pending, failed, installed, reboot required),
// its selection, what it shows, its download thread, and its installation
// with the statuses the install pipeline reports. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drivers/download_row.h"
#include "drivers/download_thread.h"
#include "drivers/driver_package_entry.h"
#include "ui/scan_window_presenter.h"

namespace tav {

class ResultItem;

// The list a row lives in: the result list or the history.
class ResultRowOwner {
 public:
  virtual ~ResultRowOwner() = default;
  virtual ScanWindowPresenter& scan_window() = 0;
  // After an installation's end: the result list recounts (UpdateListState),
  // the history shows the highlighted row's details again.
  virtual void RefreshAfterInstall() = 0;
  // The row became the highlighted one.
  virtual void RowHighlighted(ResultItem& row) = 0;
  // Download reports.
  virtual void UpdateListState() = 0;
  virtual void CountFailedDownload() = 0;
  virtual void DownloadCancelledByUser() = 0;
};

enum class RowState {
  kNew = 0,
  kNotDownloaded = 2,
  kDownloading = 3,
  kDownloaded = 4,
  kPending = 5,
  kFailed = 6,
  kInstalled = 7,
  kRebootRequired = 9
};

class ResultItem : public DownloadRow {
 public:
  static constexpr int kCollapsedHeight = 46;

  // The package is the list model's; it outlives the row.
  ResultItem(ResultRowOwner& owner, bool history, bool grey, TDriverPackageEntry& package);
  ~ResultItem() override;
  ResultItem(const ResultItem&) = delete;
  ResultItem& operator=(const ResultItem&) = delete;

  // requested 1 refreshes from the package and its file; 2 back to not
  // downloaded; 3 starts the download; others set the state.
  void UpdateState(int requested);
  void UpdateStatusVisibility(bool hide_all);
  void SetSelected(bool selected);
  void SetInstallEnabled(bool enabled);
  // The selection marks: the checked one deselects, the unchecked one
  // selects (asking first for a package of disconnected devices).
  void CheckedClick();
  void UncheckedClick();
  // The row's Cancel button (by_user asks first; Cancel All does not).
  void CancelClick(bool by_user);
  void InstallClick();
  // Install progress from the install pipeline: count is the devices
  // handled (the total while extracting), done the extraction's position.
  void InstallCallback(uint8_t status, uint64_t count, uint8_t* stop, uint64_t done = 0);
  // Highlights the row.
  void SelectRow();
  void Expand();
  void Collapse();
  // The device chosen in the row's device list (-1: none).
  void SelectDevice(int index);

  // DownloadRow.
  const TDriverPackageEntry& Package() const override { return package_; }
  void SetProgressMaximum(int32_t maximum) override;
  void SetProgressPosition(int32_t position) override;
  void SetProgressCaption(const std::string& caption) override;
  void ShowDownloaded() override;
  void ShowNotDownloaded() override;
  void RefreshSummary() override;
  void CountFailedDownload() override;
  bool IsGone() const override { return false; }
  void DownloadThreadEnded(const DownloadHandle& thread) override;

  TDriverPackageEntry& package() const { return package_; }
  bool history() const { return history_; }
  RowState state() const { return state_; }
  bool downloading() const { return downloading_; }
  bool selected() const { return selected_; }
  bool install_enabled() const { return install_enabled_; }
  bool expandable() const { return expandable_; }
  bool expanded() const { return expanded_; }
  bool hidden() const { return hidden_; }
  void set_hidden(bool hidden) { hidden_ = hidden; }
  bool grey() const { return grey_; }
  void set_grey(bool grey);
  bool highlighted() const;
  bool any_device_present() const { return present_; }
  int selected_device() const { return selected_device_; }
  bool has_download_thread() const { return static_cast<bool>(thread_); }

  // What the row shows.
  std::string caption() const;
  std::string class_text() const;   // single-device rows
  std::string expand_text() const;  // "Show all %d devices"
  std::string collapse_text() const;
  std::vector<std::string> device_lines() const;
  bool checked_visible() const { return checked_visible_; }
  bool unchecked_visible() const { return unchecked_visible_; }
  bool install_visible() const { return install_visible_; }
  bool cancel_visible() const { return cancel_visible_; }
  bool progress_visible() const { return progress_visible_; }
  const std::string& progress_caption() const { return progress_caption_; }
  int32_t progress_maximum() const { return progress_maximum_; }
  int32_t progress_position() const { return progress_position_; }
  bool pending_visible() const { return pending_visible_; }
  bool waiting_visible() const { return waiting_visible_; }
  bool installed_visible() const { return installed_visible_; }
  bool reboot_visible() const { return reboot_visible_; }
  bool disconnected_visible() const { return !present_ && !history_; }
  bool downloaded_visible() const { return downloaded_visible_; }
  // The status line a row shows on its right, empty for none.
  std::string status_text() const;

  // The view redraws the row after every change.
  std::function<void()> on_changed;

 private:
  void Changed();
  bool PackageFileExists() const;
  void StopDownload();
  void ReturnToList(ScanPage return_page);
  ScanPage ReturnPage() const { return history_ ? ScanPage::kHistory : ScanPage::kResult; }
  void CountInstall(uint64_t count, bool installed_correctly);

  ResultRowOwner& owner_;
  TDriverPackageEntry& package_;
  const bool history_;
  bool grey_;
  const bool present_;
  const bool expandable_;
  RowState state_ = RowState::kNew;
  bool downloading_ = false;
  bool selected_ = false;
  bool install_enabled_ = true;
  bool expanded_ = false;
  bool hidden_ = false;
  bool pending_before_ = false;
  bool slot_granted_ = false;
  int selected_device_ = -1;
  DownloadHandle thread_;
  // Install reports check it: the row may be gone before the last one.
  std::shared_ptr<ResultItem*> alive_;

  bool checked_visible_ = false;
  bool unchecked_visible_ = false;
  bool install_visible_ = false;
  bool cancel_visible_ = false;
  bool progress_visible_ = false;
  std::string progress_caption_;
  int32_t progress_maximum_ = 0;
  int32_t progress_position_ = 0;
  bool pending_visible_ = false;
  bool waiting_visible_ = false;
  bool installed_visible_ = false;
  bool reboot_visible_ = false;
  bool downloaded_visible_ = false;
};

// Greys every other shown row, counted from the last one up, as both row
// lists draw their stripes; hidden rows take no part.
void RestripeRows(const std::vector<std::unique_ptr<ResultItem>>& rows);

}  // namespace tav
