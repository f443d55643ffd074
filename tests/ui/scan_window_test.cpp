// The scan and update window's pages without a display: the bars'
// arithmetic, the moving bar, the return pages, the Cancel links' question
// and the close request, also as the main window's close runs it.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/install_state.h"
#include "core/log_engine.h"
#include "core/program_stop.h"
#include "tests/support/program_core.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_machine.h"
#include "ui/main_window_presenter.h"
#include "ui/scan_flow_state.h"
#include "ui/scan_window_presenter.h"

namespace tav {
namespace {

// Counts each call the presenter makes into its host, so tests can check how often it blocked,
// unblocked, started a scan or restarted. restart_during_install is both what the host reports and
// what set_restart_during_install turns on, so a test can preset it or watch the presenter set it.
struct HostCalls {
  int blocks = 0;
  int unblocks = 0;
  int status_pages = 0;
  int scans = 0;
  int restarts = 0;
  bool restart_during_install = false;

  // Each callback captures this, so the returned host is valid only while this HostCalls lives;
  // the fixture declares calls_ before window_ for that reason.
  ScanWindowHost Host() {
    ScanWindowHost host;
    host.block_window = [this] { ++blocks; };
    host.unblock_window = [this] { ++unblocks; };
    host.show_status_page = [this] { ++status_pages; };
    host.start_scan = [this] { ++scans; };
    host.restart_during_install = [this] { return restart_during_install; };
    host.set_restart_during_install = [this] { restart_during_install = true; };
    host.restart_windows = [this] { ++restarts; };
    return host;
  }
};

class ScanWindowTest : public ::testing::Test {
 protected:
  // The program core is started and the shared scan-flow state is reset before each test, because
  // cancel requests and flow state outlive a single presenter.
  void SetUp() override {
    testing::StartProgramCore();
    ResetScanFlowState();
  }
  void TearDown() override {
    // The flow state is reset again and the log stopped, so a cancel request or stop left by one
    // test cannot leak into the next.
    ResetScanFlowState();
    XLog::Stop();
  }
  testing::TempMachine pc_;
  testing::ScriptedDialogs dialogs_;
  HostCalls calls_;
  // Built from dialogs_ and calls_, which are declared above it, so both exist before the
  // presenter takes them.
  ScanWindowPresenter window_{dialogs_, calls_.Host()};
};

// The cases show how the track is sized. At panel 798 a full bar is 598 wide, so the track is the
// panel less 200. A third of it, 598/3 = 199.33, is truncated to 199. At panel 600, half of 400 is
// 200. A total of 0 hides the bar. A total of 2^40 checks that the ratio still holds for sizes
// beyond 32 bits.
TEST_F(ScanWindowTest, DeterminateBarsFollowPositionOverTotal) {
  const struct {
    int panel;
    int64_t total;
    int64_t position;
    bool visible;
    int width;
  } kCases[] = {
      {798, 0, 0, false, 0},
      {798, 100, 100, true, 598},
      {798, 3, 1, true, 199},
      {798, 100, 250, true, 598},  // a position past the end fills the track, no more
      {798, int64_t{1} << 40, int64_t{1} << 39, true, 299},
      {600, 10, 5, true, 200},
  };
  // Each case is sent to all three progress pages, so the wait, update and scanning pages must
  // share one bar rule.
  for (const auto& c : kCases) {
    window_.SetPanelWidth(c.panel);
    window_.ShowWaitPage("Installing", "pkg", c.total, c.position, false, false, "");
    window_.ShowUpdatePage("Database updating", "Preparing", c.total, c.position, false, "");
    window_.ShowScanningPage("Searching", "dev", c.total, c.position, true, " ");
    for (const ProgressPageState* page :
         {&window_.wait(), &window_.update(), &window_.scanning()}) {
      EXPECT_EQ(page->bar_visible, c.visible) << c.panel << " " << c.total << " " << c.position;
      if (c.visible) {
        EXPECT_EQ(page->bar_width, c.width) << c.panel << " " << c.total << " " << c.position;
      }
    }
  }
}

// Each tick moves the bar one pixel from kBarMargin, so 25 ticks put it at kBarMargin + 25.
// Showing the page again with moving still on must keep that place and the one timer. Turning
// moving off stops the timer and hides the bar.
TEST_F(ScanWindowTest, MovingTwiceKeepsOneTimerAndTheBarsPlace) {
  window_.ShowWaitPage("Installing", "pkg", 0, 0, true, false, "Installing");
  ASSERT_TRUE(window_.wait().timer_running);
  for (int i = 0; i < 25; ++i)
    ASSERT_TRUE(window_.TickWait());
  const int left = window_.wait().moving_left;
  EXPECT_EQ(left, ScanWindowPresenter::kBarMargin + 25);
  window_.ShowWaitPage("Installing", "pkg", 0, 0, true, false, "Checking");
  EXPECT_TRUE(window_.wait().timer_running);
  EXPECT_EQ(window_.wait().moving_left, left) << "the bar was restarted";
  window_.ShowWaitPage("Installing", "pkg", 0, 0, false, false, "Preparing");
  EXPECT_FALSE(window_.wait().timer_running);
  EXPECT_FALSE(window_.wait().moving_visible);
}

// 3000 ticks are far more than one pass across the track, so the bar must reach both ends. The
// lowest left edge must be kBarMargin, and the highest must stop kMovingBarWidth short of the
// panel's far margin. Each change of moving_forward counts as a turn, and at least 4 are required.
TEST_F(ScanWindowTest, MovingBarTurnsAtBothEndsInsideTheTrack) {
  for (bool update : {false, true}) {
    if (update)
      window_.ShowUpdatePage("Database updating", "Extracting", 0, 0, true, "");
    else
      window_.ShowWaitPage("Installing", "pkg", 0, 0, true, false, "Installing");
    const ProgressPageState& page = update ? window_.update() : window_.wait();
    int lowest = page.moving_left;
    int highest = page.moving_left;
    int turns = 0;
    bool forward = page.moving_forward;
    for (int i = 0; i < 3000; ++i) {
      // A false from a tick means the timer stopped, which would freeze the bar and make the
      // bounds meaningless, so the test stops there.
      ASSERT_TRUE(update ? window_.TickUpdate() : window_.TickWait());
      lowest = std::min(lowest, page.moving_left);
      highest = std::max(highest, page.moving_left);
      turns += page.moving_forward != forward;
      forward = page.moving_forward;
    }
    EXPECT_EQ(lowest, ScanWindowPresenter::kBarMargin) << update;
    EXPECT_EQ(highest + ScanWindowPresenter::kMovingBarWidth,
              window_.panel_width() - ScanWindowPresenter::kBarMargin)
        << update;
    EXPECT_GE(turns, 4) << update;
  }
}

// A tick returns false once its page is no longer active, and that also clears timer_running.
// After SetStopping the update page's tick also returns false, even though its page is shown.
TEST_F(ScanWindowTest, MovingBarTimerStopsOffItsPageAndWhenTheCoreStops) {
  window_.ShowWaitPage("Installing", "pkg", 0, 0, true, false, "Installing");
  window_.SetActivePage(ScanPage::kResult);
  EXPECT_FALSE(window_.TickWait());
  EXPECT_FALSE(window_.wait().timer_running);
  window_.ShowUpdatePage("Database updating", "Extracting", 0, 0, true, "");
  SetStopping();
  EXPECT_FALSE(window_.TickUpdate());
}

// The scripted answers are used in order, one per CancelClick. Yes sets the shared cancel request,
// and a later No clears it again rather than leaving it set.
TEST_F(ScanWindowTest, CancelLinkAnswersSetAndClearTheRequest) {
  dialogs_.Answer("Are you sure you wish to stop this scan?", true)
      .Answer("Are you sure you wish to stop this scan?", false)
      .Answer("Are you sure you wish to stop this scan?", true);
  window_.CancelClick();
  EXPECT_TRUE(CancelRequested());
  window_.CancelClick();
  EXPECT_FALSE(CancelRequested()) << "No takes back the earlier Yes";
  window_.CancelClick();
  ASSERT_TRUE(CancelRequested());
  window_.ShowWaitPage("Installing", "pkg", 0, 0, false, true, "");
  EXPECT_FALSE(CancelRequested()) << "the wait page clears the request";
}

// A failed-install page whose stored return page is kNone falls back to the result page; any other
// stored page is shown again. Every close click unblocks the window exactly once.
TEST_F(ScanWindowTest, SuccessAndFailurePagesReturnWhereTheyShould) {
  const struct {
    ScanPage stored;
    ScanPage shown;
  } kCases[] = {
      {ScanPage::kNone, ScanPage::kResult},
      {ScanPage::kHistory, ScanPage::kHistory},
      {ScanPage::kResult, ScanPage::kResult},
  };
  for (const auto& c : kCases) {
    window_.SetActivePage(ScanPage::kFailedInstall, c.stored);
    const int unblocks = calls_.unblocks;
    window_.FailedInstallCloseClick();
    EXPECT_EQ(window_.active_page(), c.shown) << ScanPageName(c.stored);
    EXPECT_EQ(calls_.unblocks, unblocks + 1);
  }
  window_.ShowSuccessPage("Driver was successfully installed!", ScanPage::kHistory);
  EXPECT_EQ(window_.active_page(), ScanPage::kSuccess);
  window_.SuccessOkClick();
  EXPECT_EQ(window_.active_page(), ScanPage::kHistory);
}

// Setting the same page again without a return page resets return_page to kNone, even though the
// page did not change.
TEST_F(ScanWindowTest, ReturnPageIsStoredAlsoWhenThePageIsAlreadyShown) {
  window_.SetActivePage(ScanPage::kFailedInstall, ScanPage::kHistory);
  window_.SetActivePage(ScanPage::kFailedInstall);
  EXPECT_EQ(window_.return_page(), ScanPage::kNone);
}

// Each device name shown while the scan runs is appended as a line. A new start with total 0
// empties the list and hides the bar.
TEST_F(ScanWindowTest, ScanningListGrowsPerDeviceAndClearsOnANewStart) {
  window_.ShowScanningPage("Searching", "Preparing", 0, 0, true, " ");
  window_.ShowScanningPage("Searching", "Device A", 2, 1, true, "Found 0 outdated drivers");
  window_.ShowScanningPage("Searching", "Device B", 2, 2, true, "Found 1 outdated drivers");
  EXPECT_EQ(window_.scanning().lines, (std::vector<std::string>{"Device A", "Device B"}));
  window_.ShowScanningPage("Searching", "Preparing", 0, 0, true, " ");
  EXPECT_TRUE(window_.scanning().lines.empty());
  EXPECT_FALSE(window_.scanning().bar_visible);
}

// needs_layout is true only when the third line switches between empty and non-empty. Going from
// "Preparing" to "Extracting", or from "" to "", lays nothing out.
TEST_F(ScanWindowTest, ThirdLineTurningEmptyOrNotLaysThePageOut) {
  const struct {
    const char* third;
    bool layout;
  } kSteps[] = {{"", false}, {"Preparing", true}, {"Extracting", false}, {"", true}, {"", false}};
  for (const auto& step : kSteps) {
    window_.ShowWaitPage("Installing", "pkg", 0, 0, false, false, step.third);
    EXPECT_EQ(window_.wait().needs_layout, step.layout) << "\"" << step.third << "\"";
  }
}

TEST_F(ScanWindowTest, EmptyHistoryStartScanSelectsTheScanTab) {
  window_.HistoryStartScanClick();
  EXPECT_EQ(calls_.scans, 1);
}

// No question is asked when no reboot is suggested, or when a restart during install is already
// set. Otherwise a Yes calls restart_windows once and puts the program into stopping.
TEST_F(ScanWindowTest, CloseAsksForTheRebootOnlyWhenOneIsDue) {
  EXPECT_TRUE(window_.CloseQuery());
  EXPECT_TRUE(dialogs_.questions().empty());
  SetRebootSuggested(true);
  calls_.restart_during_install = true;
  EXPECT_TRUE(window_.CloseQuery());
  EXPECT_TRUE(dialogs_.questions().empty());
  calls_.restart_during_install = false;
  dialogs_.Answer("Would you like to reboot your PC now?", true);
  EXPECT_TRUE(window_.CloseQuery());
  EXPECT_EQ(calls_.restarts, 1);
  EXPECT_TRUE(IsStopping());
}

// From kNone the first click shows kWait. Eight clicks cover every page in the listed order, and a
// second round checks that the order wraps around. From a page set directly, the next click goes
// to that page's successor.
TEST_F(ScanWindowTest, NextTabStepsThroughThePagesInTheirOrder) {
  const ScanPage kOrder[] = {ScanPage::kWait,          ScanPage::kResult,  ScanPage::kSuccess,
                             ScanPage::kFailedInstall, ScanPage::kHistory, ScanPage::kHistoryEmpty,
                             ScanPage::kUpdate,        ScanPage::kScanning};
  ASSERT_EQ(window_.active_page(), ScanPage::kNone);
  for (int round = 0; round < 2; ++round) {
    for (ScanPage page : kOrder) {
      window_.NextTabClick();
      EXPECT_EQ(window_.active_page(), page) << round;
    }
  }
  window_.SetActivePage(ScanPage::kHistory);
  window_.NextTabClick();
  EXPECT_EQ(window_.active_page(), ScanPage::kHistoryEmpty);
}

// Each row sets whether a scan window exists, whether a reboot is due, whether the session is
// already restarting and whether the exit confirmation is showing. It then expects one reboot
// question or none, the scan window's restarts, and whether the main window restarts.
TEST_F(ScanWindowTest, MainWindowsCloseRunsTheCloseRequestAndAsksOnce) {
  const struct {
    const char* name;
    bool scan_window;
    bool reboot_due;
    bool restarting;
    bool confirmation_showing;
    int answer;  // -1: no question expected, else 0 No, 1 Yes
    int scan_window_restarts;
    bool main_window_restarts;
  } kCases[] = {
      {"nothing due", true, false, false, false, -1, 0, false},
      {"reboot due, No", true, true, false, false, 0, 0, false},
      {"reboot due, Yes", true, true, false, false, 1, 1, false},
      {"the session ends for a reboot", true, true, true, false, -1, 0, false},
      {"the confirmation is on screen", true, true, false, true, -1, 0, false},
      {"no scan window, Yes", false, true, false, false, 1, 0, true},
      {"no scan window, restarting", false, true, true, false, -1, 0, false},
  };
  for (const auto& c : kCases) {
    // The stop flag and restart count are reset per row, because a Yes row leaves the program
    // stopping.
    ResetProgramStop();
    SetRebootSuggested(c.reboot_due);
    calls_.restart_during_install = c.restarting;
    calls_.restarts = 0;
    MainWindowPresenter main(dialogs_);
    if (c.restarting)
      main.SetRestartDuringInstall();
    if (c.answer >= 0)
      dialogs_.Answer("Would you like to reboot your PC now?", c.answer == 1);
    const size_t questions = dialogs_.questions().size();
    // Left empty when there is no scan window, so PrepareClose must ask the reboot question
    // itself.
    MainWindowPresenter::ScanWindowClose scan_window_close;
    if (c.scan_window) {
      // The scan window's close is passed may_ask and reports whether it asked, so the main window
      // can avoid asking a second time.
      scan_window_close = [this](bool may_ask) {
        window_.CloseQuery(may_ask);
        return window_.reboot_question_asked();
      };
    }
    EXPECT_EQ(main.PrepareClose(c.confirmation_showing, scan_window_close), c.main_window_restarts)
        << c.name;
    EXPECT_EQ(dialogs_.questions().size() - questions, c.answer >= 0 ? 1u : 0u) << c.name;
    EXPECT_EQ(calls_.restarts, c.scan_window_restarts) << c.name;
    // Stopping follows from running the scan window's close request, so it is set only in rows
    // that have a scan window.
    EXPECT_EQ(IsStopping(), c.scan_window) << c.name;
  }
  // The reboot flag and the stop are cleared here, because the last rows leave them set for later
  // tests.
  SetRebootSuggested(false);
  ResetProgramStop();
}

}  // namespace
}  // namespace tav
