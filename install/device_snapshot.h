// The install verification's reading and comparison of device states: the
// package's devices collected from its ".pre" file, the current state of
// each read into "Temp.ini", and the test whether any device's driver
// really changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "install/install_device.h"

namespace tav {

class TMemIniFile;

struct CollectFlags {
  bool is_network = false;
  bool is_all_connected = true;
  bool is_any_changed = false;
};

// The devices of a package (its key names the ".pre" file).
TDeviceList CollectDevices(std::string_view package_name, CollectFlags* flags);
void ExtractSnapshot(const TMemIniFile& pre, TDevice* device);

// Reads every device's current state; a device that is gone gets its hashes
// from its driver key. Throws std::runtime_error when the system's device
// set cannot be opened.
bool GetCurrentSnapshot(TDeviceList& devices, bool with_files, bool quiet);

// The per-device comparison; every difference appends its word to the
// device's detected update and is logged. True when any differs.
bool DeviceUpdated(TDevice* device, bool with_files);

// A current snapshot and the comparison of every device.
bool IsAnyDeviceUpdated(TDeviceList& devices);

// The record dump of a device: "[" + N + "-" + suffix + "]" and its fields.
std::vector<std::string> DumpDevice(const TDevice& device, std::string_view suffix);

}  // namespace tav
