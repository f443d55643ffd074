// The debug aid "Check URL": every page address the program is configured
// with (home, support, uninstall and after-install pages, and the
// companion product's addresses when its offer is on), each fetched and
// checked for the name of the product it belongs to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"

namespace tav {

struct UrlToCheck {
  std::string name;     // the settings value ("HomePageURL")
  std::string address;  // as configured
  std::string product;  // whose page it is
};

std::vector<UrlToCheck> ConfiguredUrls(const ProductValues& product);

// The page's text lines, false when it cannot be opened.
using PageFetch = std::function<bool(const std::string& url, std::vector<std::string>* lines)>;
// Through the browser's agent, at most kUrlCheckTimeoutMs per page.
PageFetch InternetPageFetch();
inline constexpr int32_t kUrlCheckTimeoutMs = 5000;

struct UrlCheckResult {
  bool success = false;
  // "SUCCESS    " or "FAILED    ", the name, four blanks, the address,
  // "    for    ", the product, and what failed (" URL is empty", " URL is
  // not trimmed", " Cannot open the URL", " Cannot find program's name").
  std::string line;
  std::vector<std::string> page;
};

UrlCheckResult CheckUrl(const UrlToCheck& url, const PageFetch& fetch);

}  // namespace tav
