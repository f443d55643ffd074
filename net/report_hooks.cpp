/*
 * Points the core's snapshot hook at a snapshot upload, ignoring its string argument, and the
 * resend hook at CheckUploadToInstallStat.
 */
#include "net/report_hooks.h"

#include "net/install_statistics.h"
#include "net/upload_thread.h"

namespace tav {

void ConnectReports(CoreHooks* hooks) {
  hooks->send_snapshot = [](const std::string&) { TUploadThread::StartSnapshot(); };
  hooks->resend_install_statistics = [] { CheckUploadToInstallStat(); };
}

}  // namespace tav
