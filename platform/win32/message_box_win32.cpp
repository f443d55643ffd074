/*
 * Shows a message box from UTF-8 text, and sounds a beep.
 */
#include "platform/message_box.h"
#include "platform/win32/windows_api.h"

namespace tav::platform {

int MessageBox(std::string_view text, std::string_view caption, uint32_t flags) {
  // MB_TASKMODAL is always added, so with no owner window the calling thread's top-level windows
  // are disabled while the box shows.
  return ::MessageBoxW(nullptr, win32::Wide(text).c_str(), win32::Wide(caption).c_str(),
                       flags | MB_TASKMODAL);
}

void Beep(uint32_t frequency, uint32_t duration_ms) {
  ::Beep(frequency, duration_ms);
}

}  // namespace tav::platform
