// tavrolin-vpc window list|open|set|close: the PC's top-level windows for
// scripts and by hand. A script of the PC opens its own windows (the owner
// is the tool's parent unless --pid names one).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/vpc/commands.h"
#include "tools/vpc/console.h"
#include "vpc/current_pc.h"
#include "vpc/virtual_pc.h"
#include "vpc/windows/window_table.h"

namespace tav::vpc_tool {

namespace {

bool ParseNumber(const std::string& text, int32_t* value) {
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0')
    return false;
  *value = static_cast<int32_t>(n);
  return true;
}

// Applies the options from args[first] on; false with a usage error.
bool ApplyOptions(const Args& args, size_t first, vpc::PcWindow* w, int* exit_code) {
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has1 = i + 1 < args.size(), has2 = i + 2 < args.size();
    int32_t x = 0, y = 0;
    if (a == "--title" && has1) {
      w->title = args[++i];
    } else if (a == "--pid" && has1 && ParseNumber(args[i + 1], &x)) {
      w->pid = static_cast<uint32_t>(x);
      ++i;
    } else if ((a == "--at" || a == "--size") && has2 && ParseNumber(args[i + 1], &x) &&
               ParseNumber(args[i + 2], &y)) {
      const int32_t width = w->rect.Width(), height = w->rect.Height();
      if (a == "--at") {
        w->rect = {x, y, x + width, y + height};
      } else {
        w->rect.right = w->rect.left + x;
        w->rect.bottom = w->rect.top + y;
      }
      i += 2;
    } else if (a == "--show" || a == "--hide") {
      w->visible = a == "--show";
    } else if (a == "--topmost" || a == "--no-topmost") {
      w->topmost = a == "--topmost";
    } else if (a == "--layered" || a == "--no-layered") {
      w->layered = a == "--layered";
    } else if (a == "--transparent" || a == "--no-transparent") {
      w->transparent = a == "--transparent";
    } else {
      *exit_code = UsageError("window: unknown or incomplete option \"" + a + "\"");
      return false;
    }
  }
  return true;
}

bool ParseHandle(const std::string& text, uint64_t* handle) {
  char* end = nullptr;
  *handle = std::strtoull(text.c_str(), &end, 16);
  return !text.empty() && *end == '\0';
}

std::string WindowLine(const vpc::PcWindow& w) {
  char line[512];
  std::snprintf(line, sizeof line, "%016llx  %-7u  %-7s  %-7s  %-7s  %5d %5d %5d %5d  %s",
                static_cast<unsigned long long>(w.handle), w.pid, w.visible ? "visible" : "hidden",
                w.topmost ? "topmost" : "-", w.layered || w.transparent ? "layered" : "-",
                w.rect.left, w.rect.top, w.rect.Width(), w.rect.Height(), w.title.c_str());
  return line;
}

}  // namespace

int RunWindow(const Args& args) {
  const vpc::VirtualPc& pc = vpc::CurrentPc::Get();
  if (args.empty())
    return UsageError("window needs list, open, set or close");
  const std::string& verb = args[0];
  int exit_code = 0;
  if (verb == "list" && args.size() == 1) {
    PrintLine(
        "Handle            PID      Shown    Z        Style    Left   Top Width Height  Title");
    for (const vpc::PcWindow& w : vpc::ListWindows(pc))
      PrintLine(WindowLine(w));
    return 0;
  }
  if (verb == "open") {
    vpc::PcWindow w;
    w.pid = static_cast<uint32_t>(getppid());
    w.visible = true;
    w.rect = {100, 100, 500, 400};
    if (!ApplyOptions(args, 1, &w, &exit_code))
      return exit_code;
    const uint64_t handle = vpc::OpenWindow(pc, w);
    if (handle == 0) {
      PrintErrorLine("tavrolin-vpc: window: process " + std::to_string(w.pid) + " does not run");
      return 1;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(handle));
    PrintLine(text);
    return 0;
  }
  uint64_t handle = 0;
  if ((verb != "set" && verb != "close") || args.size() < 2 || !ParseHandle(args[1], &handle))
    return UsageError("window " + verb + ": needs a window handle");
  vpc::PcWindow w;
  if (!vpc::FindPcWindow(pc, handle, &w)) {
    PrintErrorLine("tavrolin-vpc: window: no window " + args[1]);
    return 1;
  }
  if (verb == "close")
    return args.size() == 2 && vpc::CloseWindow(pc, handle) ? 0 : 1;
  if (!ApplyOptions(args, 2, &w, &exit_code))
    return exit_code;
  return vpc::UpdateWindow(pc, w) ? 0 : 1;
}

}  // namespace tav::vpc_tool
