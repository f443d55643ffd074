/*
 * Drives the tray helper from outside for the tests. RecordProgramStarts puts a shell script at
 * the program's path on the virtual PC that appends each run's arguments as one line to a host
 * file, which ProgramStarts reads back. WaitForTrayWindow and CloseTrayHelper find the helper by
 * its window class and title and post its registered close message. Every wait polls every 20 ms
 * against a steady clock.
 */
#include "tests/ui/tray_process.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/inter_process_names.h"

namespace tav::testing {

namespace {

// Checks done before each sleep, so a condition already true returns at once and a timeout of 0
// still checks once; false only once the deadline has passed.
template <typename Done>
bool PollUntil(int timeout_ms, Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A file not yet written opens as empty and gives no lines, so before the first start the count is
// 0.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

}  // namespace

std::string RecordProgramStarts(const TempMachine& pc) {
  const std::string program = "C:\\Program Files (x86)\\Tavrolin\\Tavrolin.exe";
  const std::string record = pc.root() + "/program-starts.txt";
  pc.WriteFile(program, "#!/bin/sh\necho \"$@\" >> '" + record + "'\n");
  chmod(pc.Host(program).c_str(), 0755);
  return record;
}

std::vector<std::string> ProgramStarts(const std::string& record, size_t count, int timeout_ms) {
  // The poll's result is ignored: after the timeout the caller gets whatever lines exist, fewer
  // than count or more.
  PollUntil(timeout_ms, [&] { return Lines(record).size() >= count; });
  return Lines(record);
}

platform::WindowHandle WaitForTrayWindow(int timeout_ms) {
  platform::WindowHandle window = 0;
  PollUntil(timeout_ms, [&] {
    window = platform::FindWindow(kTrayWindowClass, kTrayWindowTitle);
    return window != 0;
  });
  return window;
}

bool CloseTrayHelper(platform::Process& tray) {
  if (!tray.IsValid())
    return true;
  // Wait for its window, unless it has ended (it was told to close before).
  platform::WindowHandle window = 0;
  // tray.Wait(0) returns true once the process has ended, which stops the poll without a window.
  PollUntil(20000, [&] {
    window = platform::FindWindow(kTrayWindowClass, kTrayWindowTitle);
    return window != 0 || tray.Wait(0);
  });
  if (window != 0) {
    platform::PostMessage(window, platform::RegisterWindowMessage(kMsgTrayClose.name),
                          kMsgTrayClose.wparam, 0);
  }
  // Returns false when the helper is still running 20 s after the message.
  return tray.Wait(20000);
}

}  // namespace tav::testing
