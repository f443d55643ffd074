// Archives made for tests with libarchive, as the service publishes them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tav::testing {

// A 7z archive at a host path holding one item; the path's folders are made.
void Write7z(const std::string& path, const std::string& item, const std::string& bytes);

// A zip archive at a host path with these items (name, content), names as
// given, "../" and all.
void WriteZip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& items);

}  // namespace tav::testing
