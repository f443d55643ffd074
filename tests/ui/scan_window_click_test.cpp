// The scan and update window in the program's main window, on a display:
// closing the main window runs the scan window's close request, which stops
// the core's work and asks once for a reboot an installation asked for; the
// debug key shows the window's own "Next tab", which steps through its
// pages; the wait page lays itself out at the window's size.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>

#include <cstdlib>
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

class ScanWindowClickTest : public WindowTest {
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

TEST_F(ScanWindowClickTest, ADueRebootIsAskedOnceByTheScanWindow) {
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

TEST_F(ScanWindowClickTest, WithNothingDueTheWindowClosesWithoutAQuestion) {
  OpenWindow(ProgramMainWindowPages());
  DialogAnswerer dialogs;
  CloseByClick();
  EXPECT_TRUE(dialogs.seen().empty());
  EXPECT_EQ(LogLinesWith({"TfrmMain.FormCloseQuery", "TForm1a.FormDestroy"}),
            (std::vector<std::string>{"TfrmMain.FormCloseQuery", "TForm1a.FormDestroy"}));
}

TEST_F(ScanWindowClickTest, DebugKeysNextTabStepsThroughTheScanWindowsPages) {
  pc_->WriteFile("c:\\debug.pc", "");
  OpenWindow(ProgramMainWindowPages());
  auto* frame = dynamic_cast<TfrmMain*>(window_->Control("PanelDrivers"));
  ASSERT_NE(frame, nullptr);
  ClickOn("TabLabel3");
  ASSERT_TRUE(RunUntil([&] { return frame->IsShownOnScreen(); }));
  ASSERT_EQ(frame->presenter().active_page(), ScanPage::kHistoryEmpty);
  EXPECT_FALSE(window_->Control("btnNextTab")->IsShown());
  window_->SetFocus();
  wxUIActionSimulator user;
  user.Char('d', wxMOD_CONTROL);
  ASSERT_TRUE(RunUntil([&] { return window_->Control("btnNextTab")->IsShownOnScreen(); }));
  for (ScanPage page : {ScanPage::kUpdate, ScanPage::kScanning, ScanPage::kWait}) {
    ClickOn("btnNextTab");
    EXPECT_TRUE(RunUntil([&] { return frame->presenter().active_page() == page; }))
        << ScanPageName(page);
    EXPECT_TRUE(RunUntil([&] { return frame->ActivePage()->IsShownOnScreen(); }))
        << ScanPageName(page);
  }
}

TEST_F(ScanWindowClickTest, TheWaitPageLaysItselfOutAtTheWindowsSize) {
  OpenWindow(ProgramMainWindowPages());
  auto* frame = dynamic_cast<TfrmMain*>(window_->Control("PanelDrivers"));
  ASSERT_NE(frame, nullptr);
  for (const wxSize& size : {kPageSize, wxSize(600, 360), wxSize(1200, 700)}) {
    frame->SetSize(size);
    frame->presenter().ShowWaitPage("Installing", "Intel HD Graphics 4000", 0, 0, true, true,
                                    "Preparing");
    wxWindow* page = frame->Page(ScanPage::kWait);
    const wxRect moving = window_->Control("tsWaitVary")->GetRect();
    const wxRect cancel = window_->Control("tsWaitCancel")->GetRect();
    const std::string row = std::to_string(size.x) + "x" + std::to_string(size.y);
    EXPECT_EQ(page->GetSize(), size) << row;
    EXPECT_EQ(frame->presenter().panel_width(), size.x) << row;
    EXPECT_EQ(moving.x, ScanWindowPresenter::kBarMargin) << row;
    EXPECT_LT(moving.GetBottom(), cancel.y) << row;
    EXPECT_LE(std::abs(cancel.x + cancel.width / 2 - size.x / 2), 1) << row;
    EXPECT_LT(cancel.GetBottom(), size.y) << row;
    EXPECT_GE(cancel.y, size.y - cancel.height - kWaitPageMaxGap) << row;
  }
}

}  // namespace
}  // namespace tav::testing
