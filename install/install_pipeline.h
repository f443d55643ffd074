// The install pipeline of one downloaded package, run on the install
// thread: devices, network warning, restore point, extraction, each
// distinct installer, the checks in rounds, the outcome in the package's
// ".status", the per-device storage and the ".dul" record, the upload of the
// record, and the final status.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tav {

// Reports a status and returns the answer byte: true is cancel (for status
// 8: a manual success). Carried to the main thread by the install thread.
using InstallReport = std::function<bool(uint8_t code, uint64_t total, uint64_t done)>;

// package: the package's file name as the service names it; the downloads
// folder holds it under its key. Result: a device was updated, or the user
// declared a manual success.
bool InstallDriverLL(std::string_view package, const InstallReport& report);

// The folder a package is extracted to: downloads folder + the downloaded
// file's name without its last four characters.
std::string ExtractionFolder(std::string_view package);

}  // namespace tav
