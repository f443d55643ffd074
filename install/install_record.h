// The installation record, the package's ".dul" file: the installation's
// settings, every device's state before, after and as compared, the setup
// logs' new lines, this installation's log lines, the program's other log
// lines and the process list. The statistics upload sends it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "install/install_device.h"
#include "install/setup_logs.h"

namespace tav {

std::string DulPath(std::string_view package_name);

struct InstallRecordInput {
  std::string package;  // the package's key
  const TDeviceList* devices = nullptr;
  const std::vector<std::string>* processes = nullptr;
  bool send_stat = false;
  bool allow_upload = false;
  uint32_t duration_ms = 0;
  SetupLogCounts log_counts;
};

// Writes the ".dul"; false when it could not be written.
bool SaveInstallLogs(const InstallRecordInput& input);

// A ".dul"'s text written whole: the old file deleted, then saved; one
// retry after 1000 ms.
bool SaveRecordText(const std::string& path, const std::string& text, std::string_view routine);

}  // namespace tav
