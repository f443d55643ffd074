// The companion product's offer on the status page (Panel1C): its state
// (not installed, downloading, downloaded, installing, installed), the
// status line and the one link, and what the link does: "Download now"
// fetches the installer into the work folder on a worker (the gauge follows
// the bytes received), "Install now" runs it with "/verysilent", "Start
// program" runs the installed product. The product is installed when its
// uninstall entry names a program file that exists. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/worker_thread.h"

namespace tav {

enum class CompanionState { kNotInstalled, kDownloading, kDownloaded, kInstalling, kInstalled };

struct CompanionProduct {
  std::string name;            // AdsName
  std::string download_url;    // AdsDownloadURL, else AdsDownloadURL2
  std::string installer_path;  // work folder + the address's file name
  std::string program_path;    // the installed program; empty when none
};
// The product as the settings, the work folder and the registry say.
CompanionProduct ReadCompanionProduct();
// Where the product's uninstall entry lies; its value "DisplayIcon" names
// the program.
std::string CompanionUninstallKey(const std::string& name);

class CompanionOffer {
 public:
  CompanionOffer();
  ~CompanionOffer();
  CompanionOffer(const CompanionOffer&) = delete;
  CompanionOffer& operator=(const CompanionOffer&) = delete;

  // The state from the disk and the registry (not while a download runs).
  void Refresh();
  CompanionState state() const { return state_; }
  const CompanionProduct& product() const { return product_; }
  // "Not installed", "Downloaded" or empty (installed), from the language.
  std::string StatusText() const;
  // "Download now", "Install now", "Start program"; empty while busy.
  std::string LinkText() const;

  // Download now: the installer fetched on a worker; changed runs on the
  // main thread at every step of the gauge and at the end. False when it
  // could not start.
  bool StartDownload(std::function<void()> changed);
  // The gauge: 0..100.
  int gauge() const { return gauge_; }
  bool gauge_shown() const {
    return state_ == CompanionState::kDownloading || state_ == CompanionState::kInstalling;
  }
  // Install now: the installer started with "/verysilent"; Tick, once a
  // second, advances the gauge by 25 and after the fourth ends the
  // installation (false then).
  bool StartInstall();
  bool Tick();
  // Start program.
  bool StartProgram();

 private:
  struct Transfer;
  CompanionProduct product_;
  CompanionState state_ = CompanionState::kNotInstalled;
  int gauge_ = 0;
  std::shared_ptr<Transfer> transfer_;
  WorkerHandle worker_;
};

}  // namespace tav
