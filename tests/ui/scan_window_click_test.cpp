// The scan and update window in the program's main window, on a display:
// closing the main window runs the scan window's close request, which stops
// the core's work and asks once for a reboot an installation asked for.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <string>
#include <vector>

#include "core/folders.h"
#include "core/install_state.h"
#include "core/log_engine.h"
#include "tests/ui/window_test_harness.h"
#include "ui/program_pages.h"
#include "ui/scan_window_view.h"

namespace tav::testing {
namespace {

class ScanWindowCloseClickTest : public WindowTest {
 protected:
  void TearDown() override {
    SetRebootSuggested(false);
    WindowTest::TearDown();
  }

  // The title band's Close, clicked; the window gone.
  void CloseByClick() {
    bool destroyed = false;
    window_->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
      destroyed = destroyed || event.GetEventObject() == window_;
      event.Skip();
    });
    ClickOn("TopButton3");
    ASSERT_TRUE(RunUntil([&] { return destroyed; }));
    window_ = nullptr;
  }

  // The routines of the program's log lines that name one of these texts,
  // in the log's order.
  static std::vector<std::string> LogLinesWith(const std::vector<std::string>& texts) {
    std::vector<std::string> found;
    for (const std::string& line : ReadLogFileLines(GetFolders().core_work + "program.log")) {
      for (const std::string& text : texts) {
        if (line.find(text) != std::string::npos)
          found.push_back(text);
      }
    }
    return found;
  }
};

TEST_F(ScanWindowCloseClickTest, ADueRebootIsAskedOnceByTheScanWindow) {
  OpenWindow(ProgramMainWindowPages());
  ASSERT_NE(dynamic_cast<TfrmMain*>(window_->Control("PanelDrivers")), nullptr);
  SetRebootSuggested(true);
  DialogAnswerer dialogs;
  dialogs.Answer("No");
  CloseByClick();
  EXPECT_EQ(dialogs.seen(), std::vector<std::string>{"Would you like to reboot your PC now?"});
  EXPECT_EQ(LogLinesWith({"TfrmMain.FormCloseQuery", "TForm1a.FormDestroy"}),
            (std::vector<std::string>{"TfrmMain.FormCloseQuery", "TForm1a.FormDestroy"}));
}

TEST_F(ScanWindowCloseClickTest, WithNothingDueTheWindowClosesWithoutAQuestion) {
  OpenWindow(ProgramMainWindowPages());
  DialogAnswerer dialogs;
  CloseByClick();
  EXPECT_TRUE(dialogs.seen().empty());
  EXPECT_EQ(LogLinesWith({"TfrmMain.FormCloseQuery", "TForm1a.FormDestroy"}),
            (std::vector<std::string>{"TfrmMain.FormCloseQuery", "TForm1a.FormDestroy"}));
}

}  // namespace
}  // namespace tav::testing
