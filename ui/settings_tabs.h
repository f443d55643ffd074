// The settings page's three sub-pages (General, Internet, Schedule) and
// their captions: the selected one drawn in the highlight colour, the
// others in black. The Settings tab opens General.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tav {

enum class SettingsSubPage { kGeneral = 0, kInternet = 1, kSchedule = 2 };

// 0xRRGGBB. The framework's colour value 0xCC6600 is blue first: #0066CC.
inline constexpr uint32_t kSelectedCaptionRgb = 0x0066CC;
inline constexpr uint32_t kCaptionRgb = 0x000000;

struct SettingsTabCaption {
  std::string text;
  uint32_t rgb = kCaptionRgb;
  bool bold = false;
};

// General, Internet, Schedule, in this order.
std::vector<SettingsTabCaption> SettingsTabCaptions(SettingsSubPage selected);
// "Settings" and its hint "Customize your settings".
std::string SettingsTitle();
std::string SettingsHint();

}  // namespace tav
