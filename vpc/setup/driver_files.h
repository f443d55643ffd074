// The driver files of a new machine, as Windows leaves them after it has
// installed the drivers the profile's devices name: each INF in the
// Windows "inf" folder, written from the sections its devices use; the
// driver of each device's service in System32\drivers ("pci.sys"); for a
// third-party INF ("oemNN.inf") its catalogue in System32\CatRoot and a
// co-installer library in System32. So a backup of the PC finds real files,
// and the INFs name them the way real INFs do.
#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace tav::vpc {

// Windows path → content, for the profile's devices (children included).
// Paths use the native System32 (the machine's own view).
std::map<std::string, std::string> DriverFilesOf(const nlohmann::json& profile,
                                                 const std::string& windows_dir,
                                                 bool is_64bit);

}  // namespace tav::vpc
