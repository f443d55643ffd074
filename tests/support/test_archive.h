// Archives made for tests with libarchive, as the service publishes them.
#pragma once

#include <string>

namespace tav::testing {

// A 7z archive at a host path holding one item; the path's folders are made.
void Write7z(const std::string& path, const std::string& item, const std::string& bytes);

}  // namespace tav::testing
