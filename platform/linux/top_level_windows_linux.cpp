// The windows of the virtual PC's table (vpc/windows/window_table.h).
#include "platform/top_level_windows.h"

#include "platform/win_errors.h"
#include "vpc/current_pc.h"
#include "vpc/virtual_pc.h"
#include "vpc/windows/window_table.h"

namespace tav::platform {

namespace {

// Looks the handle up in the current PC's window table; each query below returns a neutral value
// when it is absent.
bool Find(WindowHandle window, vpc::PcWindow* found) {
  return vpc::FindPcWindow(vpc::CurrentPc::Get(), window, found);
}

}  // namespace

std::vector<WindowHandle> EnumTopLevelWindows() {
  std::vector<WindowHandle> handles;
  // Handles come in the order that ListWindows returns them.
  for (const vpc::PcWindow& w : vpc::ListWindows(vpc::CurrentPc::Get()))
    handles.push_back(w.handle);
  return handles;
}

uint32_t GetWindowProcessId(WindowHandle window) {
  vpc::PcWindow w;
  return Find(window, &w) ? w.pid : 0;
}

bool IsWindowVisible(WindowHandle window) {
  vpc::PcWindow w;
  return Find(window, &w) && w.visible;
}

uint32_t GetWindowExStyle(WindowHandle window) {
  vpc::PcWindow w;
  if (!Find(window, &w))
    return 0;
  // Each flag of the table entry adds its extended style bit; an entry with none set gives 0.
  return (w.topmost ? kExStyleTopMost : 0) | (w.layered ? kExStyleLayered : 0) |
         (w.transparent ? kExStyleTransparent : 0);
}

std::string GetWindowCaption(WindowHandle window) {
  vpc::PcWindow w;
  return Find(window, &w) ? w.title : std::string();
}

bool GetWindowPlacement(WindowHandle window, WindowRect* normal, int32_t* error) {
  vpc::PcWindow w;
  if (!Find(window, &w)) {
    // The error out-parameter is optional, and normal is not written on failure.
    if (error)
      *error = win_error::kInvalidWindowHandle;
    return false;
  }
  *normal = {w.rect.left, w.rect.top, w.rect.right, w.rect.bottom};
  return true;
}

bool MonitorFromRect(const WindowRect& rect) {
  // The rect is copied field by field into the PC's own rectangle type before the monitor test.
  return vpc::RectOnSomeMonitor(vpc::CurrentPc::Get(),
                                {rect.left, rect.top, rect.right, rect.bottom});
}

}  // namespace tav::platform
