/*
 * Tracks the companion product's offer as a small state machine and carries out its three actions.
 * ReadCompanionProduct builds the product from the settings values, the work folder and the
 * registry's uninstall entry, and Refresh turns that into a state unless a download or an install
 * is in progress. StartDownload runs the HTTP fetch on a worker whose reports are queued back to
 * the main thread through a shared Transfer, so they can be dropped once the offer is destroyed.
 * StartInstall and Tick run a timed gauge for the silent installer.
 */
#include "ui/companion_offer.h"

#include <algorithm>

#include "core/folders.h"
#include "core/language_text.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "net/indy_client.h"
#include "net/transfer_stream.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace tav {

namespace {

// Four ticks of 25 reach 100, the point at which Tick ends the installation.
constexpr int kInstallTicks = 4;
constexpr int kGaugeStep = 25;
constexpr std::string_view kPartial = ".downloading";

// The file name of an address: its last path segment without the query.
std::string FileNameOf(const std::string& url) {
  // With a/b/setup.exe?v=2 the query is cut off, and the text after the last slash gives
  // setup.exe. An address without a slash gives an empty name, which leaves installer_path empty
  // and makes StartDownload refuse.
  std::string path = url.substr(0, url.find_first_of("?#"));
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

}  // namespace

// What the worker reports to the main thread; the offer may be gone by then.
struct CompanionOffer::Transfer {
  int64_t received = 0;
  int64_t total = 0;
  bool ended = false;
  bool ok = false;
  std::function<void()> changed;
};

std::string CompanionUninstallKey(const std::string& name) {
  return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name;
}

CompanionProduct ReadCompanionProduct() {
  const ProductValues& values = GetProductValues();
  CompanionProduct product;
  // The as-read name wins when it is set; the download address falls back to the second value only
  // when the first is empty.
  product.name = values.ads_name_as_read.empty() ? values.ads_name : values.ads_name_as_read;
  product.download_url =
      values.ads_download_url.empty() ? values.ads_download_url2 : values.ads_download_url;
  const std::string file = FileNameOf(product.download_url);
  if (!file.empty())
    product.installer_path = GetFolders().core_work + file;
  const std::string program = RegReadString(platform::RegRoot::kLocalMachine,
                                            CompanionUninstallKey(product.name), "DisplayIcon");
  // An entry whose program file is gone counts as not installed.
  if (!program.empty() && platform::FileExists(program))
    product.program_path = program;
  return product;
}

CompanionOffer::CompanionOffer() {
  Refresh();
}

CompanionOffer::~CompanionOffer() {
  // Clearing changed makes every report still in the queue return early, before it touches this.
  if (transfer_)
    transfer_->changed = nullptr;
  if (worker_)
    worker_.RequestStop();
}

void CompanionOffer::Refresh() {
  // The busy states are left alone, so a running transfer or install is not overwritten by what
  // the disk shows.
  if (state_ == CompanionState::kDownloading || state_ == CompanionState::kInstalling)
    return;
  product_ = ReadCompanionProduct();
  if (!product_.program_path.empty())
    state_ = CompanionState::kInstalled;
  else if (!product_.installer_path.empty() && platform::FileExists(product_.installer_path))
    state_ = CompanionState::kDownloaded;
  else
    state_ = CompanionState::kNotInstalled;
}

std::string CompanionOffer::StatusText() const {
  switch (state_) {
    // The busy states keep the status line of the state they started from.
    case CompanionState::kNotInstalled:
    case CompanionState::kDownloading:
      return ReadString("Panel1C", "NotInstalled", "Not installed");
    case CompanionState::kDownloaded:
    case CompanionState::kInstalling:
      return ReadString("Panel1C", "Downloaded", "Downloaded");
    case CompanionState::kInstalled:
      return {};
  }
  return {};
}

std::string CompanionOffer::LinkText() const {
  switch (state_) {
    case CompanionState::kNotInstalled:
      return ReadString("Panel1C", "DownloadNow", "Download now");
    case CompanionState::kDownloaded:
      return ReadString("Panel1C", "InstallNow", "Install now");
    case CompanionState::kInstalled:
      return ReadString("Panel1C", "StartProgram", "Start program");
    case CompanionState::kDownloading:
    case CompanionState::kInstalling:
      return {};
  }
  return {};
}

// The installer arrives as file + ".downloading" and takes its name only
// when it is whole: an interrupted download never offers "Install now".
bool CompanionOffer::StartDownload(std::function<void()> changed) {
  if (state_ != CompanionState::kNotInstalled || product_.installer_path.empty())
    return false;
  // Each download gets a new Transfer; the worker and its queued reports hold it by shared_ptr, so
  // it outlives the offer.
  transfer_ = std::make_shared<Transfer>();
  transfer_->changed = std::move(changed);
  state_ = CompanionState::kDownloading;
  gauge_ = 0;
  const std::string url = product_.download_url;
  const std::string path = product_.installer_path;
  std::shared_ptr<Transfer> transfer = transfer_;
  auto report = [transfer, this](int64_t received, int64_t total, bool ended, bool ok) {
    MainThread::Queue([transfer, this, received, total, ended, ok] {
      if (!transfer->changed)
        return;  // the offer is gone
      transfer->received = received;
      transfer->total = total;
      // The gauge is the percent of bytes received, capped at 100: 512 of 2048 gives 25. An
      // unknown total leaves the gauge unchanged.
      if (total > 0)
        gauge_ = static_cast<int>(std::min<int64_t>(100, received * 100 / total));
      if (ended) {
        // The end report decides the state: downloaded with a full gauge, or back to not installed
        // with an empty one.
        state_ = ok ? CompanionState::kDownloaded : CompanionState::kNotInstalled;
        gauge_ = ok ? 100 : 0;
      }
      transfer->changed();
    });
  };
  worker_ = StartWorker("TCompanionDownload", [url, path, report](const StopToken& stop) {
    const std::string partial = path + std::string(kPartial);
    // Any partial file left from an earlier attempt is removed first.
    platform::DeleteFile(partial);
    bool ok = false;
    {
      FileStream file;
      int32_t error = 0;
      if (file.Open(partial, &error)) {
        IndyHttpClient client;
        client.agent = std::string(kBrowserAgent);
        client.max_redirects = 10;
        client.progress = [&](int32_t position, int32_t total) {
          report(position, total, false, false);
          return !stop.StopRequested();
        };
        const IndyResult result = client.Get(url, file);
        // Success needs no client error, a 2xx code (200 / 100 is 2, while 404 gives 4) and no
        // stop request.
        ok = result.error == IndyError::kNone && result.response_code / 100 == 2 &&
             !stop.StopRequested();
        if (!ok) {
          XLog::Error("TForm1a.IdHTTP0Work", "Download failed: " + result.message, 0, url);
        }
      } else {
        XLog::Error("TForm1a.IdHTTP0Work", "Cannot write the installer", error, partial);
      }
    }
    // The block above has already ended the FileStream when the partial file is moved over the
    // installer path; any failure removes the partial file.
    ok = ok && platform::MoveFile(partial, path, true);
    if (!ok)
      platform::DeleteFile(partial);
    report(0, 0, true, ok);
  });
  // A worker that could not start puts the state back to not installed.
  if (!worker_) {
    state_ = CompanionState::kNotInstalled;
    return false;
  }
  return true;
}

bool CompanionOffer::StartInstall() {
  if (state_ != CompanionState::kDownloaded)
    return false;
  int32_t error = 0;
  if (!platform::ShellExecute("open", product_.installer_path, "/verysilent", "",
                              platform::ShowWindow::kNormal, nullptr, &error)) {
    XLog::Error("TForm1a.Panel1CInstall", "Cannot start the installer", error,
                product_.installer_path);
  }
  state_ = CompanionState::kInstalling;
  gauge_ = 0;
  return true;
}

bool CompanionOffer::Tick() {
  if (state_ != CompanionState::kInstalling)
    return false;
  // Each call adds 25; after the fourth call the gauge is 100 and the ticking ends.
  gauge_ = std::min(100, gauge_ + kGaugeStep);
  if (gauge_ < kInstallTicks * kGaugeStep)
    return true;
  // The state is set to downloaded first because Refresh ignores the installing state; Refresh
  // then reads the registry again and moves to installed if the program now exists.
  state_ = CompanionState::kDownloaded;
  Refresh();
  return false;
}

bool CompanionOffer::StartProgram() {
  if (state_ != CompanionState::kInstalled)
    return false;
  return platform::ShellExecute("open", product_.program_path, "", "",
                                platform::ShowWindow::kNormal);
}

}  // namespace tav
