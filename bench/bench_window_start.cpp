// From the program's start to its first painted main window, next to a bare
// wxWidgets program that opens a window of the same size, measured in the
// same run. Each start is a new process of this program: with --program it
// starts as Tavrolin's windowed mode does (entry, mutex, main-window
// creation with the core start, the settings and the language file), with
// --bare it only opens an 800 × 600 frame; either prints the milliseconds
// from its start to the window's first paint event and ends. Needs a
// display (xvfb-run).
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/main_thread.h"
#include "core/program_entry.h"
#include "ui/artwork.h"
#include "ui/main_window_view.h"
#include "ui/skin_controls.h"
#include "ui/wx_main_thread_pump.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 7;

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// The start time the parent handed over (steady clock, nanoseconds).
double MillisecondsSinceStart() {
  const long long start = std::atoll(std::getenv("TAVROLIN_BENCH_START"));
  const long long now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  return (now - start) / 1e6;
}

void ReportAndQuit(wxWindow* painted) {
  static bool reported = false;
  if (reported)
    return;
  reported = true;
  std::printf("%.2f\n", MillisecondsSinceStart());
  std::fflush(stdout);
  painted->CallAfter([painted] { wxGetTopLevelParent(painted)->Destroy(); });
}

int Bare(int argc, char** argv) {
  wxApp::SetInstance(new BenchApp);
  if (!wxEntryStart(argc, argv))
    return 1;
  auto* frame =
      new wxFrame(nullptr, wxID_ANY, "Bare", wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
  frame->SetClientSize(800, 600);
  frame->Bind(wxEVT_PAINT, [frame](wxPaintEvent&) {
    wxPaintDC dc(frame);
    ReportAndQuit(frame);
  });
  frame->Show();
  wxTheApp->OnRun();
  wxEntryCleanup();
  return 0;
}

int Program(int argc, char** argv) {
  tav::MainThread::Init();
  return tav::ProgramMain({}, [argc, argv] {
    int wx_argc = argc;
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(wx_argc, argv))
      return;
    tav::Artwork::SetFolder(TAVROLIN_PROGRAM_DIR "/artwork/");
    {
      tav::WxMainThreadPump pump;
      tav::MainThread::SetPump(&pump);
      auto* window = new tav::TForm1a(tav::DefaultMainWindowPages());
      wxWindow* root = window->Control("WndImage");
      root->Bind(wxEVT_PAINT, [root](wxPaintEvent& event) {
        event.Skip();
        ReportAndQuit(root);
      });
      window->Show();
      wxTheApp->OnRun();
      tav::MainThread::SetPump(nullptr);
    }
    wxEntryCleanup();
  });
}

double RunOnce(const char* self, const char* mode) {
  const long long now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  const std::string command =
      "TAVROLIN_BENCH_START=" + std::to_string(now) + " '" + self + "' " + mode + " 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (!out)
    return -1;
  char line[64] = {};
  const bool got = std::fgets(line, sizeof line, out) != nullptr;
  pclose(out);
  return got ? std::atof(line) : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
    return Bare(1, argv);
  if (argc > 1 && std::strcmp(argv[1], "--program") == 0)
    return Program(1, argv);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "bench_window_start needs a display: run it under xvfb-run\n");
    return 1;
  }
  // A fresh virtual PC, made by the first start (not measured).
  char pc[] = "/tmp/tavrolin-bench-XXXXXX";
  if (!mkdtemp(pc))
    return 1;
  setenv("TAVROLIN_MACHINE", pc, 1);
  RunOnce(argv[0], "--program");
  std::vector<double> program, bare;
  // Alternating, so that a busy moment of the machine hits both.
  for (int i = 0; i < kRounds; ++i) {
    bare.push_back(RunOnce(argv[0], "--bare"));
    program.push_back(RunOnce(argv[0], "--program"));
  }
  if (std::count(bare.begin(), bare.end(), -1) || std::count(program.begin(), program.end(), -1)) {
    std::fprintf(stderr, "a start did not paint its window\n");
    return 1;
  }
  const double p = Median(program), b = Median(bare);
  std::printf("start to first paint, median of %d starts each:\n", kRounds);
  std::printf("  Tavrolin's main window   %8.1f ms\n", p);
  std::printf("  bare wx window 800x600   %8.1f ms\n", b);
  std::printf("  ratio                    %8.2f (goal: at most 2)\n", p / b);
  std::filesystem::remove_all(pc);
  return 0;
}
