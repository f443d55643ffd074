// The top-level windows of the virtual PC's programs: one table for the
// whole PC, kept as one small record per window in the PC's run folder
// ("windows"), so that every process of the PC sees the same windows. A
// window names its owner by pid and start time and goes with it: a record
// whose owner no longer runs is dropped when the table is read. The PC's
// monitors come from its profile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tav::vpc {

class VirtualPc;

struct WindowRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

struct PcWindow {
  uint64_t handle = 0;
  uint32_t pid = 0;
  uint64_t start_ticks = 0;  // of the owner, which tells a reused pid apart
  std::string class_name;
  std::string title;
  bool visible = false;
  bool topmost = false;      // WS_EX_TOPMOST
  bool layered = false;      // WS_EX_LAYERED
  bool transparent = false;  // WS_EX_TRANSPARENT
  WindowRect rect;           // the normal (restored) position
};

// Every window of a running owner, in handle order.
std::vector<PcWindow> ListWindows(const VirtualPc& pc);
bool FindPcWindow(const VirtualPc& pc, uint64_t handle, PcWindow* window);

// Opens a window for the owner window.pid (its start time is looked up);
// the new handle, 0 when the owner does not run or the record cannot be
// written.
uint64_t OpenWindow(const VirtualPc& pc, PcWindow window);
// Writes the window's state (title, flags, position) over its record;
// false when there is no such window.
bool UpdateWindow(const VirtualPc& pc, const PcWindow& window);
bool CloseWindow(const VirtualPc& pc, uint64_t handle);

// The PC's monitors: the profile's "display": {"monitors": [{"left", "top",
// "width", "height"}]}, one of 1920 x 1080 at 0,0 when it names none.
std::vector<WindowRect> Monitors(const VirtualPc& pc);
// MonitorFromRect with MONITOR_DEFAULTTONULL: whether the rectangle meets
// any monitor.
bool RectOnSomeMonitor(const VirtualPc& pc, const WindowRect& rect);

}  // namespace tav::vpc
