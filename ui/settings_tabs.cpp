/*
 * Builds the three sub-page captions from the Panel5 language texts, marking the selected one
 * coloured and bold, and reads the Settings title and its hint.
 */
#include "ui/settings_tabs.h"

#include "core/language_text.h"
#include "ui/settings_page_host.h"

namespace tav {

std::vector<SettingsTabCaption> SettingsTabCaptions(SettingsSubPage selected) {
  std::vector<SettingsTabCaption> captions = {{Panel5Text("General", "General")},
                                              {Panel5Text("Internet", "Internet")},
                                              {Panel5Text("Schedule", "Schedule")}};
  // The enum values 0, 1 and 2 follow the order of the three entries, so kInternet marks the
  // second caption.
  SettingsTabCaption& chosen = captions[static_cast<size_t>(selected)];
  chosen.rgb = kSelectedCaptionRgb;
  chosen.bold = true;
  return captions;
}

std::string SettingsTitle() {
  return ReadString("Actions", "Settings", "Settings");
}

std::string SettingsHint() {
  return Panel5Text("Panel5Hint", "Customize your settings");
}

}  // namespace tav
