/*
 * Keeps the download-history rows and the details of the highlighted row, telling the view through
 * on_rows_rebuilt and on_changed. Fill builds one ResultItem per package in the history list.
 * RefreshDetails derives the detail panel from the highlighted row's state and file, and
 * DeleteClick and InstallClick act on that row. As the rows' ResultRowOwner it gets highlight and
 * install notices back and answers both with RefreshDetails.
 */
#include "ui/history_presenter.h"

#include <algorithm>

#include "core/folders.h"
#include "core/format_settings.h"
#include "core/language_text.h"
#include "core/log_engine.h"
#include "drivers/download_thread.h"
#include "drivers/process_driver_lists.h"
#include "install/install_driver.h"
#include "platform/file_system.h"
#include "ui/scan_flow_state.h"

namespace tav {

namespace {

constexpr std::string_view kFill = "TfrmHistory.Fill";

std::string SelectDriverText() {
  return ReadString("Panel4", "SelectDriver", "Please select a driver!");
}

}  // namespace

HistoryPresenter::HistoryPresenter(ScanWindowPresenter& window) : window_(window) {}

HistoryPresenter::~HistoryPresenter() {
  // Each row is built with a reference to this presenter, so the rows are destroyed here, before
  // the other members.
  rows_.clear();
}

void HistoryPresenter::Changed() {
  if (on_changed)
    on_changed();
}

std::string HistoryPresenter::title() const {
  return ReadString("Engine", "DriverHistory", "Download history");
}

void HistoryPresenter::ShowHistory() {
  // The first call passes false and later calls true, so the list is reloaded only after the first
  // fill.
  Fill(filled_once_);
  window_.SetActivePage(rows_.empty() ? ScanPage::kHistoryEmpty : ScanPage::kHistory);
}

void HistoryPresenter::Fill(bool reload) {
  XLog::Log(kFill, "begin");
  filled_once_ = true;
  // The highlight and expansion are cleared before rows_ is emptied, so neither points at a
  // destroyed row; RefreshDetails then blanks the details.
  SetHighlightedRow(nullptr);
  SetExpandedRow(nullptr);
  RefreshDetails();
  rows_.clear();
  TDriversList& list = GetDriverHistoryList(reload, GetFolders().core_work);
  const size_t count = list.Count();
  for (size_t i = 0; i < count; ++i) {
    // Stripes count from the end: with 3 packages rows 0 and 2 get true and row 1 false.
    auto row = std::make_unique<ResultItem>(*this, true, (count - i) % 2 == 1, list[i]);
    XLog::Log(kFill, "Added item: " + row->caption());
    rows_.push_back(std::move(row));
  }
  if (on_rows_rebuilt)
    on_rows_rebuilt();
  Changed();
}

// The highlighted row is used only if it is one of this presenter's rows; otherwise null.
ResultItem* HistoryPresenter::Highlighted() const {
  ResultItem* row = HighlightedRow();
  for (const auto& own : rows_) {
    if (own.get() == row)
      return row;
  }
  return nullptr;
}

void HistoryPresenter::RefreshDetails() {
  ResultItem* row = Highlighted();
  details_ = {};
  if (!row) {
    Changed();
    return;
  }
  TDriverPackageEntry& package = row->package();
  details_.name = package.GetName();
  details_.date = DateToStr(package.DownloadedDate, UserFormatSettings());
  const RowState state = row->state();
  // A package can be installed while its file is still in the download folder.
  const bool installable = platform::FileExists(TDownloadThread::TargetFile(package.Key));
  // Install is offered only for downloaded or pending rows whose file still exists, and only when
  // install buttons are not hidden.
  details_.install_visible = (state == RowState::kDownloaded || state == RowState::kPending) &&
                             installable && !InstallButtonsHidden();
  // kFailed shares the pending panel; any other state keeps kNone, which hides the details.
  if (state == RowState::kDownloaded)
    details_.panel = HistoryDetailPanel::kDownloaded;
  else if (state == RowState::kInstalled || state == RowState::kRebootRequired)
    details_.panel = HistoryDetailPanel::kInstalled;
  else if (state == RowState::kPending || state == RowState::kFailed)
    details_.panel = HistoryDetailPanel::kPending;
  Changed();
}

void HistoryPresenter::DeleteClick() {
  ResultItem* row = Highlighted();
  UserDialogs& dialogs = window_.dialogs();
  if (!row) {
    dialogs.ShowInformation(SelectDriverText());
    return;
  }
  if (!dialogs.AskYesNo(
          ReadString("Panel4", "DeleteQuestion", "Are you sure you wish to delete driver?"))) {
    return;
  }
  DeletePackageFiles(row->package().FileName);
  // The row is hidden rather than erased, so its ResultItem stays owned by rows_.
  row->set_hidden(true);
  ForgetRow(row);
  // With rows left the details are refreshed; with none the empty page is put in front.
  if (visible_rows() > 0)
    RefreshDetails();
  else
    window_.SetActivePage(ScanPage::kHistoryEmpty);
  // Stripes are recomputed so the remaining rows still alternate after the gap.
  RestripeRows(rows_);
  if (on_rows_rebuilt)
    on_rows_rebuilt();
  Changed();
}

void HistoryPresenter::InstallClick() {
  ResultItem* row = Highlighted();
  if (!row) {
    window_.dialogs().ShowInformation(SelectDriverText());
    return;
  }
  // The row installs itself and reports back through RefreshAfterInstall.
  row->InstallClick();
}

size_t HistoryPresenter::visible_rows() const {
  // Deleted rows are hidden, so they are left out of the count.
  return static_cast<size_t>(
      std::count_if(rows_.begin(), rows_.end(), [](const auto& row) { return !row->hidden(); }));
}

}  // namespace tav
