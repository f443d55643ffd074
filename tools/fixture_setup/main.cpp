// tavrolin-fixture-setup: a vendor installer for the virtual PC, driven by
// a script. A package's "setup.exe" (or any program name) is a file of the
// PC whose first line is "#!tavrolin-program tavrolin-fixture-setup" and
// whose other lines are the script; an ".msi" of that form is run the same
// way by the PC's msiexec. By hand: TAVROLIN_MACHINE=DIR
// tavrolin-fixture-setup SCRIPT_FILE_ON_THE_PC. Lines (words split as
// Windows splits a command line; "#" starts a comment):
//
//   start FILE [ARGS]       start a program (FILE beside the script, else as
//                           Windows finds it) and go on
//   run FILE [ARGS]         start it and wait for it
//   service FILE [ARGS]     start it through the service host: its parent is
//                           not this process
//   unpack FILE [FILE...]   copy the files from beside the script into a new
//                           folder under %TEMP% and start the first from there
//   window W H [at X Y] [title T] [topmost] [layered] [transparent] [hidden]
//                           open a top-level window
//   close-windows           close this program's windows
//   inf HWID INF            install an INF (beside the script) for a device
//   browse URL              open a web address in the PC's browser
//   signal FILE             write this process's id into FILE (beside the
//                           script): a test waits for it
//   args FILE               write this process's command line into FILE
//   wait-for FILE           wait until FILE (beside the script) exists
//   sleep MS | sleep forever
//   exit CODE               end with that exit code (else 0 at the end)
//   crash                   end by an access violation
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/shell_folders.h"
#include "vpc/current_pc.h"
#include "vpc/files/path_map.h"
#include "vpc/setup/driver_setup.h"
#include "vpc/virtual_pc.h"
#include "vpc/windows/window_table.h"

namespace tav::fixture {

namespace {

using Words = std::vector<std::string>;

struct Setup {
  std::string script_path;  // on the PC
  std::string folder;       // of the script, with a trailing backslash
  std::vector<std::unique_ptr<platform::Process>> children;
  std::vector<uint64_t> windows;
};

void Say(const std::string& text) {
  std::fprintf(stderr, "tavrolin-fixture-setup: %s\n", text.c_str());
}

bool IsRelative(const std::string& file) {
  return file.find(':') == std::string::npos && file.rfind("\\", 0) != 0;
}

// A file beside the script (a relative path from its folder) when it is
// there, else the name as given.
std::string Resolve(const Setup& s, const std::string& file) {
  if (IsRelative(file) && platform::FileExists(s.folder + file))
    return s.folder + file;
  return file;
}

// A plain name is a file beside the script.
std::string Beside(const Setup& s, const std::string& file) {
  return file.find('\\') == std::string::npos ? s.folder + file : file;
}

// Arguments that name files beside the script are passed as full paths:
// the program may run in another folder.
std::string CommandLine(const Setup& s,
                        const std::string& program,
                        const Words& w,
                        size_t first_arg) {
  std::string line = "\"" + program + "\"";
  for (size_t i = first_arg; i < w.size(); ++i) {
    const std::string arg = Resolve(s, w[i]);
    line += arg.find(' ') == std::string::npos ? " " + arg : " \"" + arg + "\"";
  }
  return line;
}

bool Start(Setup& s, const std::string& program, const std::string& line, const std::string& dir) {
  auto process = std::make_unique<platform::Process>();
  int32_t error = 0;
  if (!process->Create("", line, dir, platform::ShowWindow::kNormal, &error)) {
    Say("cannot start " + program + ": error " + std::to_string(error));
    return false;
  }
  s.children.push_back(std::move(process));
  return true;
}

// The service host starts the program: a short-lived launcher made for it
// starts it and ends at once, so its parent is not this process (Windows
// keeps the ended launcher's id as the parent, as for services.exe's
// children).
bool StartThroughService(const std::string& line) {
  const pid_t launcher = fork();
  if (launcher < 0)
    return false;
  if (launcher == 0) {
    setsid();
    platform::Process process;
    _exit(process.Create("", line, platform::GetSystemDirectory(), platform::ShowWindow::kNormal)
              ? 0
              : 1);
  }
  int status = 0;
  waitpid(launcher, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Unpack(Setup& s, const Words& files) {
  std::string temp;
  platform::GetEnvironmentVariable("TEMP", &temp);
  const std::string folder = temp + "\\tavsetup" + std::to_string(getpid()) + "\\";
  platform::CreateDirectory(folder.substr(0, folder.size() - 1));
  for (size_t i = 1; i < files.size(); ++i) {
    const size_t sep = files[i].find_last_of('\\');
    if (sep != std::string::npos)
      platform::CreateDirectory(folder + files[i].substr(0, sep));
    if (!platform::CopyFile(s.folder + files[i], folder + files[i], false)) {
      Say("cannot unpack " + files[i] + " into " + folder);
      return false;
    }
  }
  return Start(s, folder + files[1], "\"" + folder + files[1] + "\"", folder);
}

bool OpenWindow(Setup& s, const Words& w) {
  vpc::PcWindow window;
  window.pid = static_cast<uint32_t>(getpid());
  window.visible = true;
  window.title = "Setup";
  int32_t x = 100, y = 100;
  const int32_t width = std::atoi(w.at(1).c_str()), height = std::atoi(w.at(2).c_str());
  for (size_t i = 3; i < w.size(); ++i) {
    if (w[i] == "at" && i + 2 < w.size()) {
      x = std::atoi(w[i + 1].c_str());
      y = std::atoi(w[i + 2].c_str());
      i += 2;
    } else if (w[i] == "title" && i + 1 < w.size()) {
      window.title = w[++i];
    } else if (w[i] == "topmost") {
      window.topmost = true;
    } else if (w[i] == "layered") {
      window.layered = true;
    } else if (w[i] == "transparent") {
      window.transparent = true;
    } else if (w[i] == "hidden") {
      window.visible = false;
    }
  }
  window.rect = {x, y, x + width, y + height};
  const uint64_t handle = vpc::OpenWindow(vpc::CurrentPc::Get(), window);
  if (handle == 0)
    return false;
  s.windows.push_back(handle);
  return true;
}

void Sleep(const std::string& what) {
  if (what == "forever") {
    for (;;)
      pause();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(what.c_str())));
}

// Written whole under another name and renamed: a test that sees the file
// reads all of it.
void WriteWhole(const std::string& path, const std::string& text) {
  const std::string native = platform::NativePath(path);
  const std::string temp = native + "." + std::to_string(getpid()) + ".tmp";
  std::ofstream(temp) << text;
  std::rename(temp.c_str(), native.c_str());
}

bool Listed(uint32_t pid) {
  std::vector<platform::ProcessEntry> processes;
  platform::GetProcessSnapshot(&processes);
  for (const platform::ProcessEntry& p : processes) {
    if (p.id == pid)
      return true;
  }
  return false;
}

// The first line runs once the creator has entered this process in the
// PC's process list, as a Windows process runs only after CreateProcess has
// made it: whoever hears from it finds it there, with its start time. A
// creator that ended without entering it never will.
void WaitUntilListed() {
  if (!std::getenv("TAVROLIN_MODULE"))
    return;  // started by hand, not through the PC
  const pid_t creator = getppid();
  while (!Listed(static_cast<uint32_t>(getpid())) && getppid() == creator)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void WaitFor(const std::string& path) {
  while (!platform::FileExists(path))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Carries out one line; false ends the script with exit code 1.
bool RunLine(Setup& s, const Words& w, int* exit_code, bool* done) {
  const std::string& verb = w[0];
  const bool has1 = w.size() > 1;
  if ((verb == "start" || verb == "run" || verb == "service") && has1) {
    const std::string program = Resolve(s, w[1]);
    const std::string line = CommandLine(s, program, w, 2);
    if (verb == "service")
      return StartThroughService(line);
    if (!Start(s, program, line, s.folder))
      return false;
    if (verb == "run")
      s.children.back()->Wait(platform::kWaitForever);
    return true;
  }
  if (verb == "unpack" && has1)
    return Unpack(s, w);
  if (verb == "window" && w.size() >= 3)
    return OpenWindow(s, w);
  if (verb == "close-windows") {
    for (uint64_t handle : s.windows)
      vpc::CloseWindow(vpc::CurrentPc::Get(), handle);
    s.windows.clear();
    return true;
  }
  if (verb == "inf" && w.size() == 3) {
    return vpc::UpdateDriverForDevices(vpc::CurrentPc::Get(), {}, w[1], Resolve(s, w[2])).error ==
           0;
  }
  if (verb == "browse" && has1)
    return platform::ShellExecute("open", w[1], "", "", platform::ShowWindow::kNormal);
  if (verb == "signal" && has1) {
    WriteWhole(Beside(s, w[1]), std::to_string(getpid()) + "\n");
    return true;
  }
  if (verb == "args" && has1) {
    WriteWhole(Beside(s, w[1]), platform::GetCommandLine() + "\n");
    return true;
  }
  if (verb == "wait-for" && has1) {
    WaitFor(Beside(s, w[1]));
    return true;
  }
  if (verb == "sleep" && has1) {
    Sleep(w[1]);
    return true;
  }
  if (verb == "exit" && has1) {
    *exit_code = std::atoi(w[1].c_str());
    *done = true;
    return true;
  }
  if (verb == "crash") {
    std::fflush(nullptr);
    signal(SIGSEGV, SIG_DFL);
    raise(SIGSEGV);
  }
  Say("cannot read the line \"" + verb + "\"");
  return false;
}

int Run(Setup& s) {
  std::ifstream in(platform::NativePath(s.script_path), std::ios::binary);
  if (!in) {
    Say("no script " + s.script_path);
    return 1;
  }
  std::string text;
  int exit_code = 0;
  bool done = false;
  while (!done && std::getline(in, text)) {
    if (!text.empty() && text.back() == '\r')
      text.pop_back();
    if (text.rfind("#", 0) == 0)
      continue;
    const Words words = platform::SplitCommandLine(text);
    if (words.empty())
      continue;
    if (!RunLine(s, words, &exit_code, &done)) {
      Say("failed: " + text);
      return 1;
    }
  }
  return exit_code;
}

}  // namespace

int Main(int argc, char** argv) {
  Setup s;
  if (const char* script = std::getenv("TAVROLIN_SCRIPT")) {
    s.script_path = script;
  } else if (const char* module = std::getenv("TAVROLIN_MODULE")) {
    s.script_path = module;
  } else if (argc == 2) {
    s.script_path = vpc::FullWindowsPath(argv[1]);
  } else {
    Say("usage: tavrolin-fixture-setup SCRIPT (a file on the virtual PC)");
    return 2;
  }
  std::string error;
  const char* machine = std::getenv("TAVROLIN_MACHINE");
  if (machine && !vpc::CurrentPc::UseOrMake(machine, &error)) {
    Say(error);
    return 1;
  }
  s.folder = s.script_path.substr(0, s.script_path.find_last_of('\\') + 1);
  WaitUntilListed();
  return Run(s);
}

}  // namespace tav::fixture

int main(int argc, char** argv) {
  tav::platform::ExitProcess(static_cast<uint32_t>(tav::fixture::Main(argc, argv)));
}
