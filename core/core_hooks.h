// Steps of the core start that belong to higher layers (device access,
// installation, uploads), and the reports that lower layers start. Written
// once by the program's main before CoreInit; read by CoreInit, main-window
// creation and the scan. A step that nobody registered is skipped.
#pragma once

#include <functional>
#include <string>

namespace tav {

struct CoreHooks {
  std::function<void()> load_device_api;            // the Setup API tables
  std::function<void()> after_reboot_check;         // confirm installations after a reboot
  std::function<void()> resend_install_statistics;  // pending installation records
  std::function<void()> register_startup_task;      // the log-on task, when a schedule is on
  // Sends a saved "Snapshot.ini" (its path) to the service, on its own thread.
  std::function<void(const std::string& path)> send_snapshot;
};

void SetCoreHooks(CoreHooks hooks);
const CoreHooks& GetCoreHooks();

}  // namespace tav
