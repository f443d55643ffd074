// The driver flow's screenshots as the screen shows them: the scanning
// page's list with its lines drawn, and the result list's picture with a
// download in view, its bar carrying the caption.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/window_test_harness.h"
#include "tools/screenshots/driver_pages.h"
#include "tools/screenshots/screen_grab.h"
#include "ui/image_button.h"
#include "ui/program_pages.h"
#include "ui/scan_window_view.h"

namespace tav::testing {
namespace {

template <typename T>
std::vector<T*> WindowsOf(wxWindow* window) {
  std::vector<T*> found;
  for (wxWindow* child : window->GetChildren()) {
    if (auto* match = dynamic_cast<T*>(child))
      found.push_back(match);
    for (T* deeper : WindowsOf<T>(child))
      found.push_back(deeper);
  }
  return found;
}

// The pixels of a window's part as the screen shows them.
wxImage Grab(wxWindow* window, const wxRect& part) {
  const double scale = window->GetContentScaleFactor();
  const wxPoint at = window->ClientToScreen(part.GetPosition());
  return screenshots::GrabScreen(
      wxRect(at.x * scale, at.y * scale, part.width * scale, part.height * scale));
}

// Pixels dark enough to be text on a light ground.
int DarkPixels(const wxImage& image) {
  int dark = 0;
  for (int y = 0; y < image.GetHeight(); ++y) {
    for (int x = 0; x < image.GetWidth(); ++x)
      dark += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 0x80;
  }
  return dark;
}

class DriverScreenshotsTest : public WindowTest {
 protected:
  // As the screenshots let the toolkit draw before they read the screen.
  void Settle(wxWindow* window) {
    window->Raise();
    for (int round = 0; round < 4; ++round) {
      window->Update();
      wxTheApp->Yield(true);
      wxMilliSleep(20);
    }
  }
};

TEST_F(DriverScreenshotsTest, ScanningLinesAndADownloadsCaptionAreOnScreen) {
  OpenWindow(ProgramMainWindowPages());
  std::vector<std::string> taken;
  CaptureDriverPages(window_, [&](wxWindow* frame, const std::string& name) {
    taken.push_back(name);
    Settle(frame);
    if (name == "drivers-scanning") {
      auto lists = WindowsOf<wxListCtrl>(frame);
      ASSERT_EQ(lists.size(), 1u);
      wxListCtrl* list = lists.front();
      ASSERT_TRUE(list->IsShownOnScreen());
      ASSERT_GT(list->GetItemCount(), 0);
      for (long item = 0; item < list->GetItemCount(); ++item) {
        wxRect line;
        ASSERT_TRUE(list->GetItemRect(item, line));
        line.Intersect(wxRect(list->GetClientSize()).Deflate(2));
        EXPECT_GT(DarkPixels(Grab(list, line)), 20) << "line " << item;
      }
    }
    if (name == "drivers-result-rows") {
      TImageProgressBar* downloading = nullptr;
      for (TImageProgressBar* bar : WindowsOf<TImageProgressBar>(frame)) {
        if (bar->IsShownOnScreen() && bar->model().fill_width() > 0)
          downloading = bar;
      }
      ASSERT_NE(downloading, nullptr);
      EXPECT_FALSE(downloading->caption().empty());
      auto frames = WindowsOf<TfrmMain>(frame);
      ASSERT_EQ(frames.size(), 1u);
      const wxRect in_view = frames.front()->result_view()->rows()->GetScreenRect();
      EXPECT_TRUE(in_view.Contains(downloading->GetScreenRect()))
          << "the download lies outside the list's first screen";
      // The caption in the bar's middle, drawn.
      const wxSize size = downloading->GetClientSize();
      EXPECT_GT(DarkPixels(Grab(downloading, wxRect(size.x / 3, 2, size.x / 3, size.y - 4))), 20);
    }
  });
  EXPECT_NE(std::find(taken.begin(), taken.end(), "drivers-scanning"), taken.end());
  EXPECT_NE(std::find(taken.begin(), taken.end(), "drivers-result-rows"), taken.end());
}

}  // namespace
}  // namespace tav::testing
