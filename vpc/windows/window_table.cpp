/*
 * Keeps each window as a JSON file named by its 16-digit hex handle in the PC's "windows" run
 * folder. OpenWindow claims a file name with an exclusive create, then fills the file through
 * WriteRecord's write-and-rename. UpdateWindow and CloseWindow act only on a window that
 * FindPcWindow still finds with a running owner. ListWindows skips records it cannot read, deletes
 * those whose owner has ended, and sorts the rest by handle.
 */
#include "vpc/windows/window_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "vpc/processes/host_process.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

namespace {

// Zero-padded to 16 digits, so handle 0x12348000 gives the file name 0000000012348000.json.
std::string HexHandle(uint64_t h) {
  char text[32];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

std::string RecordPath(const VirtualPc& pc, uint64_t handle) {
  return pc.RunFolder("windows") + "/" + HexHandle(handle) + ".json";
}

nlohmann::json ToJson(const PcWindow& w) {
  nlohmann::json j;
  j["handle"] = w.handle;
  j["pid"] = w.pid;
  j["start_ticks"] = w.start_ticks;
  j["class"] = w.class_name;
  j["title"] = w.title;
  j["visible"] = w.visible;
  j["topmost"] = w.topmost;
  j["layered"] = w.layered;
  j["transparent"] = w.transparent;
  j["rect"] = {w.rect.left, w.rect.top, w.rect.right, w.rect.bottom};
  return j;
}

// Missing keys take defaults, and a record counts only with a nonzero handle. A "rect" that is not
// a four-element array leaves w->rect as it was.
bool FromJson(const nlohmann::json& j, PcWindow* w) {
  if (!j.is_object())
    return false;
  w->handle = j.value("handle", uint64_t{0});
  w->pid = j.value("pid", 0u);
  w->start_ticks = j.value("start_ticks", uint64_t{0});
  w->class_name = j.value("class", "");
  w->title = j.value("title", "");
  // Message-only windows of the programs are never shown.
  w->visible = j.value("visible", false);
  w->topmost = j.value("topmost", false);
  w->layered = j.value("layered", false);
  w->transparent = j.value("transparent", false);
  const nlohmann::json rect = j.value("rect", nlohmann::json::array());
  if (rect.is_array() && rect.size() == 4) {
    w->rect = {rect[0].get<int32_t>(), rect[1].get<int32_t>(), rect[2].get<int32_t>(),
               rect[3].get<int32_t>()};
  }
  return w->handle != 0;
}

// Written whole under another name and renamed, so that no reader sees half
// a record.
bool WriteRecord(const VirtualPc& pc, const PcWindow& w) {
  const std::string path = RecordPath(pc, w.handle);
  // The pid in the temporary name keeps two processes writing the same record from sharing one
  // temporary file.
  const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
  {
    std::ofstream out(temp);
    out << ToJson(w).dump();
    if (!out)
      return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

bool ReadRecord(const std::string& path, PcWindow* w) {
  std::ifstream in(path);
  if (!in)
    return false;
  std::stringstream text;
  text << in.rdbuf();
  // Parsing without exceptions yields a discarded value on bad or empty text, which FromJson
  // rejects because it is not an object.
  return FromJson(nlohmann::json::parse(text.str(), nullptr, false), w);
}

}  // namespace

std::vector<PcWindow> ListWindows(const VirtualPc& pc) {
  std::vector<PcWindow> windows;
  std::error_code ec;
  // With the error code, a missing folder ends the loop at once and gives an empty list.
  for (const auto& entry : std::filesystem::directory_iterator(pc.RunFolder("windows"), ec)) {
    if (entry.path().extension() != ".json")
      continue;
    PcWindow w;
    if (!ReadRecord(entry.path().string(), &w))
      continue;
    // A window goes with its process, as on Windows.
    if (!HostProcessRuns(w.pid, w.start_ticks)) {
      std::filesystem::remove(entry.path(), ec);
      continue;
    }
    windows.push_back(std::move(w));
  }
  std::sort(windows.begin(), windows.end(),
            [](const PcWindow& a, const PcWindow& b) { return a.handle < b.handle; });
  return windows;
}

bool FindPcWindow(const VirtualPc& pc, uint64_t handle, PcWindow* window) {
  if (handle == 0 || !ReadRecord(RecordPath(pc, handle), window))
    return false;
  return HostProcessRuns(window->pid, window->start_ticks);
}

uint64_t OpenWindow(const VirtualPc& pc, PcWindow window) {
  HostProcessStat stat;
  // The owner's start ticks are stored so that a later process reusing the pid does not inherit
  // the window.
  if (!ReadHostProcessStat(window.pid, &stat) || !HostProcessRuns(window.pid))
    return 0;
  window.start_ticks = stat.start_ticks;
  // The owner's pid in the upper bits, as the programs' own windows have;
  // numbers from 0x8000 up, which their own counters do not reach.
  for (uint64_t n = 0x8000; n <= 0xFFFF; ++n) {
    // For pid 0x1234 the candidates are 0x12348000, 0x12348001 and so on. O_EXCL makes the first
    // file name that does not yet exist the claim, even against other processes.
    window.handle = (static_cast<uint64_t>(window.pid) << 16) | n;
    const std::string path = RecordPath(pc, window.handle);
    const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
      continue;
    close(fd);
    if (WriteRecord(pc, window))
      return window.handle;
    // Drops the claimed empty file, which ReadRecord could never parse.
    std::remove(path.c_str());
    return 0;
  }
  return 0;
}

bool UpdateWindow(const VirtualPc& pc, const PcWindow& window) {
  PcWindow old;
  if (!FindPcWindow(pc, window.handle, &old))
    return false;
  PcWindow updated = window;
  // An update cannot change the owner: pid and start ticks are kept from the stored record.
  updated.pid = old.pid;
  updated.start_ticks = old.start_ticks;
  return WriteRecord(pc, updated);
}

bool CloseWindow(const VirtualPc& pc, uint64_t handle) {
  PcWindow old;
  if (!FindPcWindow(pc, handle, &old))
    return false;
  return std::remove(RecordPath(pc, handle).c_str()) == 0;
}

std::vector<WindowRect> Monitors(const VirtualPc& pc) {
  std::vector<WindowRect> monitors;
  const nlohmann::json display = pc.profile().value("display", nlohmann::json::object());
  for (const nlohmann::json& m : display.value("monitors", nlohmann::json::array())) {
    if (!m.is_object())
      continue;
    const int32_t left = m.value("left", 0), top = m.value("top", 0);
    // Right is left plus width, so left 1920 with width 1280 gives right 3200.
    monitors.push_back({left, top, left + m.value("width", 1920), top + m.value("height", 1080)});
  }
  if (monitors.empty())
    monitors.push_back({0, 0, 1920, 1080});
  return monitors;
}

bool RectOnSomeMonitor(const VirtualPc& pc, const WindowRect& rect) {
  for (const WindowRect& m : Monitors(pc)) {
    // Edges are exclusive: a rectangle that only touches a monitor's edge does not count as on it.
    if (rect.left < m.right && rect.right > m.left && rect.top < m.bottom && rect.bottom > m.top)
      return true;
  }
  return false;
}

}  // namespace tav::vpc
