/*
 * Supplies the Internet settings page with its texts, its starting values from the running
 * settings and its Apply step. Apply trims address and port, refuses an enabled proxy missing
 * either, and refuses a non-empty port that IsPortNumber rejects, showing a message each time.
 * Only after both checks does it write every value to the settings key, copy the same values into
 * the running settings and confirm. The download count is a list index in the page values and a
 * count from 1 to kMostDownloads in storage.
 */
#include "ui/settings_internet_page.h"

#include <algorithm>

#include "core/language_text.h"
#include "core/settings_access.h"
#include "core/text_utils.h"

namespace tav {

namespace {

// Upper end of the download-count list; Texts, Enter and Apply all derive from it, so changing it
// resizes the list and both clamps together.
constexpr int kMostDownloads = 5;

}  // namespace

InternetPageTexts SettingsInternetPage::Texts() {
  InternetPageTexts t;
  t.enable_proxy = Panel5Text("EnableProxy", "Enable proxy settings");
  t.address = Panel5Text("Address", "Address");
  t.port = Panel5Text("Port", "Port");
  t.login = Panel5Text("Login", "Login");
  t.password = Panel5Text("Password", "Password");
  t.downloads =
      Panel5Text("SimultaneousDownloads", "Maximum number of simultaneous driver downloads") + ":";
  t.apply = ReadString("Buttons", "Apply", "Apply");
  // The list holds "1" to "5", so entry i stands for a count of i + 1.
  for (int n = 1; n <= kMostDownloads; ++n)
    t.download_counts.push_back(std::to_string(n));
  return t;
}

InternetPageValues SettingsInternetPage::Enter() const {
  const RunningSettings& s = GetRunningSettings();
  InternetPageValues v;
  v.use_proxy = s.use_proxy;
  v.address = s.proxy_address;
  v.port = s.proxy_port;
  v.login = s.proxy_login;
  v.password = s.proxy_password;
  // A count outside the list (a value the key should not hold) shows the
  // nearest entry.
  v.downloads_index = std::clamp(s.n_downloads - 1, 0, kMostDownloads - 1);
  return v;
}

// The length check before std::stoi keeps the number within int range and rejects "123456"
// outright. Leading zeros pass: "0080" has four digits and gives 80, while "0" and "65536" fail
// the range check. Signs and spaces fail the digit test.
bool IsPortNumber(const std::string& text) {
  if (text.empty() || text.size() > 5 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const int port = std::stoi(text);
  return port >= 1 && port <= 65535;
}

bool SettingsInternetPage::Apply(const InternetPageValues& in) {
  InternetPageValues v = in;
  v.address = Trim(v.address);
  v.port = Trim(v.port);
  // Trimming first makes an address of only spaces count as empty. With the proxy off, an empty
  // port is allowed and skips the number check below.
  if (v.use_proxy && (v.address.empty() || v.port.empty())) {
    host_.dialogs.ShowInformation(Panel5Text("ProxyError", "Please specify your proxy settings!"));
    return false;
  }
  if (!v.port.empty() && !IsPortNumber(v.port)) {
    host_.dialogs.ShowInformation(
        Panel5Text("PortError", "Please specify the proxy port as a number from 1 to 65535!"));
    return false;
  }
  // A selection of -1 (no entry chosen) clamps to index 0 and stores 1 download; index 2 stores 3.
  const int downloads = std::clamp(v.downloads_index, 0, kMostDownloads - 1) + 1;
  // Nothing is written until both checks have passed, so a refused Apply leaves both the key and
  // the running copies as they were.
  RegWriteBool(kSettingsRoot, kSettingsKey, "UseProxy", v.use_proxy);
  RegWriteString(kSettingsRoot, kSettingsKey, "ProxyAddress", v.address);
  RegWriteString(kSettingsRoot, kSettingsKey, "ProxyPort", v.port);
  RegWriteString(kSettingsRoot, kSettingsKey, "ProxyLogin", v.login);
  RegWriteString(kSettingsRoot, kSettingsKey, "ProxyPassword", v.password);
  RegWriteInteger(kSettingsRoot, kSettingsKey, "nDownloads", downloads);
  RunningSettings& s = GetRunningSettings();
  s.use_proxy = v.use_proxy;
  s.proxy_address = v.address;
  s.proxy_port = v.port;
  s.proxy_login = v.login;
  s.proxy_password = v.password;
  s.n_downloads = downloads;
  ConfirmSettingsSaved(host_);
  return true;
}

}  // namespace tav
