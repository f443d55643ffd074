// The Internet settings page: the proxy and the number of simultaneous
// downloads. Apply refuses an enabled proxy without address or port, and a
// port that is not a number from 1 to 65535; nothing is stored then.
#pragma once

#include <string>
#include <vector>

#include "ui/settings_page_host.h"

namespace tav {

struct InternetPageValues {
  bool use_proxy = false;
  std::string address, port, login, password;
  int downloads_index = 2;  // the list "1".."5"; nDownloads = index + 1
};

struct InternetPageTexts {
  std::string enable_proxy, address, port, login, password, downloads, apply;
  std::vector<std::string> download_counts;  // "1".."5"
};

class SettingsInternetPage {
 public:
  explicit SettingsInternetPage(SettingsPageHost& host) : host_(host) {}

  static InternetPageTexts Texts();
  InternetPageValues Enter() const;
  // The four proxy edits are enabled exactly when the proxy is.
  static bool ProxyEditsEnabled(const InternetPageValues& v) { return v.use_proxy; }
  bool Apply(const InternetPageValues& values);

 private:
  SettingsPageHost& host_;
};

// A port as the proxy settings take it: digits only, 1 to 65535.
bool IsPortNumber(const std::string& text);

}  // namespace tav
