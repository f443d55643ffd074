// The result list with 200 packages of 1,000 devices each: the time from
// making its rows to the first painted list, next to 200 plain wxPanels
// with the same texts in a scroll box, measured in the same run in
// alternating rounds; then the time of every repaint while the list
// scrolls through, one of its rows expanded to its 1,000 device lines.
// Needs a display (xvfb-run).
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/main_thread.h"
#include "core/user_dialogs.h"
#include "ui/artwork.h"
#include "ui/main_window_view.h"
#include "ui/result_item.h"
#include "ui/result_item_view.h"
#include "ui/scan_window_presenter.h"
#include "ui/skin_controls.h"

namespace {

using Clock = std::chrono::steady_clock;
// 200 packages × 1000 devices means MakePackages builds 200,000 device entries.
constexpr int kPackages = 200;
constexpr int kDevices = 1000;
// An odd count, so Median's values[size/2] is the true middle: index 3 of 7.
constexpr int kRounds = 7;

class BenchApp : public wxApp {
 public:
  // No window is made here; Measure and its helpers create and destroy their own frames.
  bool OnInit() override { return true; }
};

// Every question is answered no or cancel, and a folder browse returns the initial folder, so
// nothing waits on a user.
class NoDialogs : public tav::UserDialogs {
 public:
  void ShowInformation(std::string_view) override {}
  bool AskYesNo(std::string_view) override { return false; }
  bool AskOkCancel(std::string_view) override { return false; }
  bool AskRestoreWarning(std::string_view, std::string_view) override { return false; }
  void ShowKeyDetails(std::string_view) override {}
  void StartPleaseWait(std::string_view) override {}
  void StopPleaseWait() override {}
  std::string BrowseForFolder(std::string_view, std::string_view initial) override {
    return std::string(initial);
  }
};

// The list the rows report to, doing nothing with it.
class Owner : public tav::ResultRowOwner {
 public:
  // dialogs_ is declared before window_, so it is already built when window_ is constructed from
  // it.
  Owner() : window_(dialogs_, tav::ScanWindowHost()) {}
  tav::ScanWindowPresenter& scan_window() override { return window_; }
  void RefreshAfterInstall() override {}
  void RowHighlighted(tav::ResultItem&) override {}
  void UpdateListState() override {}
  void CountFailedDownload() override {}
  void DownloadCancelledByUser() override {}

 private:
  NoDialogs dialogs_;
  tav::ScanWindowPresenter window_;
};

// Classes cycle by p % 4, so package 5 gets MEDIA. Package 0 is named 100_package_0.zip with the
// key package_0.zip.
std::vector<std::unique_ptr<tav::TDriverPackageEntry>> MakePackages() {
  const char* classes[][2] = {{"Display", "Display adapters"},
                              {"MEDIA", "Sound, video and game controllers"},
                              {"Net", "Network adapters"},
                              {"USB", "Universal Serial Bus controllers"}};
  std::vector<std::unique_ptr<tav::TDriverPackageEntry>> packages;
  for (int p = 0; p < kPackages; ++p) {
    auto package = std::make_unique<tav::TDriverPackageEntry>();
    package->FileName = std::to_string(100 + p) + "_package_" + std::to_string(p) + ".zip";
    package->Key = "package_" + std::to_string(p) + ".zip";
    package->Version = "2.0.0.0";
    package->Date = "2014-03-02";
    const auto& cls = classes[p % 4];
    for (int d = 0; d < kDevices; ++d) {
      auto device = std::make_unique<tav::TDeviceEntry>();
      device->DeviceName = "Fabrikam Device " + std::to_string(p) + "." + std::to_string(d) +
                           " Controller Family Member";
      device->ClassName = cls[0];
      device->Class = cls[1];
      // The raw pointer stays valid after the package is moved into the vector, because moving a
      // unique_ptr does not move the object it owns.
      device->Package = package.get();
      package->Devices.push_back(std::move(device));
    }
    package->DisplayName = "Fabrikam Driver Package " + std::to_string(p);
    packages.push_back(std::move(package));
  }
  return packages;
}

// Serves the loop until painted() or a bound of rounds.
void RunUntil(wxGUIEventLoop& loop, const std::function<bool()>& painted) {
  // The 100,000-round bound stops a paint that never comes from hanging the run; the time then
  // simply covers every round.
  for (int round = 0; round < 100000 && !painted(); ++round) {
    wxTheApp->ProcessPendingEvents();
    // A timeout of 0 handles whatever is queued without waiting for more.
    loop.DispatchTimeout(0);
  }
}

// Destroyed windows go at idle time.
void Close(wxGUIEventLoop& loop, wxFrame* frame) {
  // Destroy only schedules deletion, and wx deletes at idle time, so idle processing repeats until
  // no top-level window is left (at most 1000 rounds).
  frame->Destroy();
  for (int round = 0; round < 1000 && !wxTopLevelWindows.empty(); ++round) {
    wxTheApp->ProcessPendingEvents();
    loop.DispatchTimeout(0);
    wxTheApp->ProcessIdle();
  }
}

wxFrame* MakeFrame() {
  auto* frame =
      new wxFrame(nullptr, wxID_ANY, "Bench", wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
  // The frame's client area has the same size as the list placed in it.
  frame->SetClientSize(tav::kPageSize);
  return frame;
}

// Rows to the first painted list; the rows stay for the scrolling.
double ResultList(wxGUIEventLoop& loop,
                  Owner& owner,
                  std::vector<std::unique_ptr<tav::TDriverPackageEntry>>& packages,
                  std::vector<std::unique_ptr<tav::ResultItem>>* rows,
                  wxFrame** kept) {
  // The clock starts before the frame exists, so frame, rows, list building and the first paint
  // are all counted.
  const auto start = Clock::now();
  wxFrame* frame = MakeFrame();
  rows->clear();
  for (int i = 0; i < kPackages; ++i) {
    // The second flag is true when kPackages − i is odd: false for i = 0 (200) and true for i = 1
    // (199), alternating after that.
    rows->push_back(std::make_unique<tav::ResultItem>(owner, false, (kPackages - i) % 2 == 1,
                                                      *packages[static_cast<size_t>(i)]));
  }
  // The list is a child of the frame and is destroyed along with it.
  auto* list = new tav::ResultRowList(frame, wxPoint(0, 0), tav::kPageSize);
  list->Rebuild(*rows);
  bool painted = false;
  // The first row's first paint marks the painted list. Skip lets the row's own paint handler
  // still run.
  list->views().front()->Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
    event.Skip();
    painted = true;
  });
  frame->Show();
  RunUntil(loop, [&] { return painted; });
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // When kept is given, the caller gets both the frame and the rows and must close and clear them
  // later. Otherwise the frame closes before the rows are cleared, the same order Measure uses at
  // its end.
  if (kept) {
    *kept = frame;
  } else {
    Close(loop, frame);
    rows->clear();
  }
  return ms;
}

double PlainPanels(wxGUIEventLoop& loop,
                   std::vector<std::unique_ptr<tav::TDriverPackageEntry>>& packages) {
  const auto start = Clock::now();
  wxFrame* frame = MakeFrame();
  auto* list = new wxScrolledWindow(frame, wxID_ANY, wxPoint(0, 0), tav::kPageSize);
  auto* column = new wxBoxSizer(wxVERTICAL);
  wxPanel* first = nullptr;
  for (int i = 0; i < kPackages; ++i) {
    tav::TDriverPackageEntry& package = *packages[static_cast<size_t>(i)];
    // Each panel is 46 px high and holds the same two texts as a row: the name, and "Show all 1000
    // devices".
    auto* panel = new wxPanel(list, wxID_ANY, wxDefaultPosition, wxSize(-1, 46));
    new wxStaticText(panel, wxID_ANY, wxString::FromUTF8(package.DisplayName), wxPoint(46, 4));
    new wxStaticText(panel, wxID_ANY,
                     "Show all " + std::to_string(package.Devices.size()) + " devices",
                     wxPoint(46, 24));
    column->Add(panel, 0, wxEXPAND);
    if (!first)
      first = panel;
  }
  list->SetSizer(column);
  list->SetScrollRate(0, 8);
  // Sets the virtual size from the sizer (200 × 46 = 9,200 px) so the window can scroll.
  list->FitInside();
  bool painted = false;
  first->Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
    event.Skip();
    painted = true;
  });
  frame->Show();
  RunUntil(loop, [&] { return painted; });
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  Close(loop, frame);
  return ms;
}

// Declared here so that main, which sits outside this namespace block, can call it before its
// definition.
int Measure();

// Callers pass a non-empty vector. For an even count this picks the upper of the two middle
// values.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "bench_result_list needs a display: run it under xvfb-run\n");
    return 1;
  }
  char pc[] = "/tmp/tavrolin-bench-XXXXXX";
  if (!mkdtemp(pc))
    return 1;
  // Set before MainThread::Init and wx start-up, and overwrites any earlier value (the 1).
  setenv("TAVROLIN_MACHINE", pc, 1);
  tav::MainThread::Init();
  wxApp::SetInstance(new BenchApp);
  // Initialises wx without entering an app main loop; Measure drives its own loop.
  if (!wxEntryStart(argc, argv))
    return 1;
  tav::Artwork::SetFolder(TAVROLIN_PROGRAM_DIR "/artwork/");
  const int result = Measure();
  wxEntryCleanup();
  // Removed only after wxEntryCleanup, once no window can still be using the folder.
  std::filesystem::remove_all(pc);
  return result;
}

namespace {

int Measure() {
  wxGUIEventLoop loop;
  // Makes loop the active event loop for this scope, which the helpers' DispatchTimeout calls rely
  // on.
  wxEventLoopActivator active(&loop);
  Owner owner;
  auto packages = MakePackages();
  std::vector<std::unique_ptr<tav::ResultItem>> rows;
  // One round of each first, not measured: fonts, pictures and caches.
  ResultList(loop, owner, packages, &rows, nullptr);
  PlainPanels(loop, packages);
  std::vector<double> list_ms, plain_ms;
  for (int i = 0; i < kRounds; ++i) {
    // Plain panels first, then the list, in every round, so a burst of load falls on both.
    plain_ms.push_back(PlainPanels(loop, packages));
    list_ms.push_back(ResultList(loop, owner, packages, &rows, nullptr));
  }
  const double l = Median(list_ms), p = Median(plain_ms);
  std::printf("%d packages of %d devices, to the first painted list, median of %d rounds:\n",
              kPackages, kDevices, kRounds);
  std::printf("  result list (TResultItem rows)   %8.1f ms\n", l);
  std::printf("  200 plain wxPanels, same texts   %8.1f ms\n", p);
  // For example, 30 ms against 20 ms gives 1.50, right at the goal.
  std::printf("  ratio                            %8.2f (goal: at most 1.5)\n", l / p);

  // Scrolling: the list from top to bottom, one of its rows expanded.
  wxFrame* frame = nullptr;
  ResultList(loop, owner, packages, &rows, &frame);
  // rows[1] is the second row, printed as "row 2".
  rows[1]->Expand();
  // The list is found by its window name inside the kept frame; if the lookup or the cast fails,
  // Measure returns 1.
  auto* list = dynamic_cast<tav::ResultRowList*>(wxWindow::FindWindowByName("srlList", frame));
  if (!list)
    return 1;
  list->Scroll(0, 0);
  int pixels_per_unit_x = 1, pixels_per_unit_y = 1;
  // Scroll takes units, not pixels: at 8 px a unit, y = 96 becomes unit 12.
  list->GetScrollPixelsPerUnit(&pixels_per_unit_x, &pixels_per_unit_y);
  const int total = list->GetVirtualSize().y;
  const int step = 48;  // about one wheel notch
  std::vector<double> repaint_ms;
  // Each step repaints the whole visible list as its paint events do: every
  // row in view draws its visible part, into a picture of the page.
  wxBitmap picture(tav::kPageSize);
  const wxRect view(list->GetClientSize());
  // The first step at the top again, not counted: the list was painted
  // there before the user scrolls, the picture's drawing surface was not.
  for (int y = -step; y + tav::kPageSize.y < total; y += step) {
    // max(0, y) makes the uncounted first step scroll to the top.
    list->Scroll(0, std::max(0, y) / pixels_per_unit_y);
    // Pending events from the scroll are handled before the clock starts, so they are not counted
    // as repaint.
    wxTheApp->ProcessPendingEvents();
    const auto start = Clock::now();
    {
      // The closing brace ends the DC before the clock is read, so the DC's teardown is counted.
      wxMemoryDC dc(picture);
      for (tav::ResultItemView* row : list->views()) {
        const wxRect rect = row->GetRect();
        if (!rect.Intersects(view))
          continue;
        wxRect area = rect.Intersect(view);
        // The visible area moves into the row's own coordinates, and the device origin moves the
        // row to its place in the picture.
        area.Offset(-rect.x, -rect.y);
        dc.SetDeviceOrigin(rect.x, rect.y);
        wxDCClipper clip(dc, area);
        row->Draw(dc, area);
      }
    }
    // The step at y = −48 is dropped, as the comment above explains.
    if (y >= 0)
      repaint_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  const double worst = *std::max_element(repaint_ms.begin(), repaint_ms.end());
  const auto over =
      std::count_if(repaint_ms.begin(), repaint_ms.end(), [](double ms) { return ms >= 16.0; });
  std::printf("scrolling %d px in %zu steps of %d px (row 2 expanded, %d device lines):\n", total,
              repaint_ms.size(), step, kDevices);
  std::printf(
      "  repaint median %.2f ms, 90th percentile %.2f ms, worst %.2f ms\n", Median(repaint_ms),
      [&] {
        auto sorted = repaint_ms;
        std::sort(sorted.begin(), sorted.end());
        // Index size × 9 / 10: with 196 steps that is sorted[176].
        return sorted[sorted.size() * 9 / 10];
      }(),
      worst);
  std::printf("  repaints at or above 16 ms: %ld of %zu (goal: none)\n", static_cast<long>(over),
              repaint_ms.size());
  // The frame closes before the rows are cleared, the same order ResultList keeps.
  Close(loop, frame);
  rows.clear();
  std::fflush(stdout);
  return 0;
}

}  // namespace
