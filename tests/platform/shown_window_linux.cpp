/*
 * Opens a test window on the virtual PC. The title, rectangle and style flags are copied into a
 * PcWindow owned by this process's id. That window is handed to the current PC's window table,
 * whose handle is returned.
 */
#include <unistd.h>

#include "tests/platform/shown_window.h"
#include "vpc/current_pc.h"
#include "vpc/virtual_pc.h"
#include "vpc/windows/window_table.h"

namespace tav::testing {

platform::WindowHandle ShowTestWindow(const std::string& title,
                                      const platform::WindowRect& rect,
                                      const ShownWindowStyle& style) {
  vpc::PcWindow window;
  window.pid = static_cast<uint32_t>(getpid());
  window.title = title;
  window.visible = style.visible;
  window.topmost = style.topmost;
  window.layered = style.layered;
  window.rect = {rect.left, rect.top, rect.right, rect.bottom};
  return vpc::OpenWindow(vpc::CurrentPc::Get(), window);
}

}  // namespace tav::testing
