/*
 * Connects one package's download thread to its line on the board. The thread reports through the
 * DownloadRow overrides, each of which records an outcome and rewrites the line.
 * DownloadThreadEnded drops the handle and runs the summary callback. Leave, called on Ctrl-C and
 * by the destructor, releases the thread once and marks a still-waiting row cancelled.
 */
#include "app/tavrolin_cli/cli_download_row.h"

#include "core/text_utils.h"
#include "drivers/download_texts.h"
#include "drivers/download_thread.h"
#include "drivers/package_md5_check.h"
#include "platform/file_system.h"

namespace tav::cli {

CliDownloadRow::CliDownloadRow(const TDriverPackageEntry& package,
                               DownloadBoard& board,
                               size_t line,
                               std::function<void()> summary)
    : package_(package), board_(board), line_(line), summary_(std::move(summary)) {
  Show(QueuedText());
}

CliDownloadRow::~CliDownloadRow() {
  Leave();
}

void CliDownloadRow::Start() {
  // A file already there is taken only when it passes the check a download
  // would pass; a wrong one is deleted by the check and downloaded again.
  const std::string target = TDownloadThread::TargetFile(package_.Key);
  // An empty target path, a missing file or a failed check starts a download.
  if (!target.empty() && platform::FileExists(target) &&
      CheckPackageMd5(target, package_.Key, package_.Md5Hash) == Md5Check::kPassed) {
    already_there_ = true;
    outcome_ = RowOutcome::kDownloaded;
    Show("Downloaded (already in the download folder)");
    return;
  }
  thread_ = DownloadHandle(this);
  thread_.Start();
}

void CliDownloadRow::Leave() {
  // gone_ makes Leave run once, so the destructor does nothing after a Ctrl-C Leave.
  if (gone_)
    return;
  gone_ = true;
  if (thread_) {
    thread_.ReleaseRow();
    thread_ = {};
  }
  // Rows that already have an outcome keep their line.
  if (outcome_ != RowOutcome::kWaiting)
    return;
  outcome_ = RowOutcome::kNotDownloaded;
  // A caption past the queued and preparing texts means data arrived, so the line mentions the
  // partial file.
  const bool received =
      !caption_.empty() && caption_ != QueuedText() && caption_ != PreparingText();
  Show(received ? "Cancelled, " + Trim(caption_) + " kept for the next run" : "Cancelled");
}

void CliDownloadRow::SetProgressCaption(const std::string& caption) {
  caption_ = caption;
  // Only captions past the queued and preparing texts are drawn as progress.
  Show(caption, caption != QueuedText() && caption != PreparingText());
}

void CliDownloadRow::ShowDownloaded() {
  outcome_ = RowOutcome::kDownloaded;
  Show("Downloaded");
}

void CliDownloadRow::ShowNotDownloaded() {
  outcome_ = RowOutcome::kNotDownloaded;
  // A row still showing the queued text counts as cancelled.
  Show(caption_ == QueuedText() ? "Cancelled" : "Not downloaded");
}

void CliDownloadRow::CountFailedDownload() {
  outcome_ = RowOutcome::kFailed;
  Show("Failed");
}

void CliDownloadRow::RefreshSummary() {
  summary_();
}

// A thread that ends without a last report (an unreadable file) leaves the
// package not downloaded.
void CliDownloadRow::DownloadThreadEnded(const DownloadHandle& thread) {
  // An end reported by a thread other than the row's current one is ignored.
  if (thread_ != thread)
    return;
  thread_ = {};
  if (outcome_ == RowOutcome::kWaiting) {
    outcome_ = RowOutcome::kNotDownloaded;
    Show("Not downloaded");
  }
  summary_();
}

void CliDownloadRow::Show(const std::string& text, bool progress) {
  board_.Update(line_, text, progress);
}

}  // namespace tav::cli
