// The program's window on a display (xvfb-run when there is none), driven
// by simulated mouse clicks and keys as a user drives it: the tabs, the About
// page's Support sub-page and its feedback entry, the restore-point action
// with and without the policy that disables restore points, a second start
// of the program bringing the window to the front, and Windows ending the
// session during an installation.
#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/install_state.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "core/worker_thread.h"
#include "platform/named_mutex.h"
#include "platform/registry.h"
#include "platform/waitable_event.h"
#include "tests/ui/window_test_harness.h"
#include "ui/debug_log_window_view.h"
#include "ui/image_button.h"
#include "ui/main_window_view.h"
#include "ui/program_pages.h"
#include "ui/settings_view.h"
#include "ui/url_check_view.h"
#include "vpc/current_pc.h"
#include "vpc/setup/restore_points.h"

namespace tav {
namespace {

using testing::DialogAnswerer;

class MainWindowClickTest : public testing::WindowTest {};

// The table runs from TabLabel2 through to TabLabel1, so Panel1 is in front again when it ends.
// The Enter key on TabLabel2 below can therefore only reach Panel3 by a real page switch.
TEST_F(MainWindowClickTest, EachTabBringsItsPageToTheFront) {
  OpenWindow();
  const struct {
    const char* control;
    const char* page;
  } kClicks[] = {{"TabLabel2", "Panel3"},
                 {"TabLabel3", "PanelDrivers"},
                 {"TabLabel4", "Panel5"},
                 {"TopButton1", "Panel6"},
                 {"TabLabel1", "Panel1"}};
  for (const auto& c : kClicks) {
    ClickOn(c.control);
    // The page is waited for rather than read straight after the click, since the switch may come
    // through events that are still queued. The message names the control and the page that came
    // up instead.
    EXPECT_TRUE(RunUntil([&] { return Front() == c.page; }))
        << c.control << " shows " << Front() << ", not " << c.page;
  }
  // The keyboard: the tab caption takes the focus, Enter chooses it.
  testing::PressKeyOn(window_->Control("TabLabel2"), WXK_RETURN);
  EXPECT_TRUE(RunUntil([&] { return Front() == "Panel3"; })) << Front();
  // A busy window ignores its tabs.
  window_->presenter().SetBusy(true);
  // This handler records that the click reached the tab. It calls Skip so the window's own
  // handling still runs, which lets the busy rule take effect.
  bool clicked = false;
  window_->Control("TabLabel4")->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
    clicked = true;
    event.Skip();
  });
  ClickOn("TabLabel4");
  // Waiting for the click first means Panel3 still being in front shows the busy window ignored
  // the tab, not that the click never came.
  ASSERT_TRUE(RunUntil([&] { return clicked; }));
  EXPECT_EQ(Front(), "Panel3");
  window_->presenter().SetBusy(false);
}

TEST_F(MainWindowClickTest, TabKeyMovesTheFocusFromControlToControl) {
  OpenWindow();
  // Tab is pressed from the first tab caption. The focus has to leave it and land on another
  // skinned control.
  wxWindow* first = window_->Control("TabLabel1");
  testing::PressKeyOn(first, WXK_TAB);
  ASSERT_TRUE(RunUntil([&] { return !first->HasFocus(); }));
  wxWindow* next = wxWindow::FindFocus();
  ASSERT_NE(next, nullptr);
  // On failure, the control's name and wx class name show where the focus went instead.
  EXPECT_NE(dynamic_cast<SkinControl*>(next), nullptr)
      << next->GetName() << " " << next->GetClassInfo()->GetClassName();
}

TEST_F(MainWindowClickTest, AboutSupportFeedbackOfflineAsksToCheckTheConnection) {
  bool feedback_opened = false;
  // The default pages are used, with the feedback entry swapped for a flag. This shows whether the
  // form would have opened.
  MainWindowPages pages = DefaultMainWindowPages();
  pages.feedback = [&](wxWindow*) { feedback_opened = true; };
  OpenWindow(pages);
  // The answerer records the text of every dialog shown from here on, through seen().
  DialogAnswerer dialogs;
  ClickOn("TopButton1");
  ASSERT_TRUE(RunUntil([&] { return Front() == "Panel6"; }));
  ClickOn("Panel6Tab2");
  ASSERT_TRUE(RunUntil([&] { return window_->Control("Panel6B")->IsShown(); }));
  // This PC is offline.
  ClickOn("Panel6BLinkFeedback");
  // The offline refusal is a dialog, so the test waits for its text. The feedback flag must stay
  // false.
  ASSERT_TRUE(RunUntil([&] { return !dialogs.seen().empty(); }));
  EXPECT_EQ(dialogs.seen().front(), "Please check Internet connection!");
  EXPECT_FALSE(feedback_opened);
}

class OnlinePcClickTest : public MainWindowClickTest {
 protected:
  // The profile is set in the constructor, which runs before SetUp, so the PC is built online
  // before any test body.
  OnlinePcClickTest() { profile_ = {{"network", {{"online", true}}}}; }
};

TEST_F(OnlinePcClickTest, FeedbackEntryOpensTheFormThenTheScanTab) {
  bool feedback_opened = false;
  MainWindowPages pages = DefaultMainWindowPages();
  pages.feedback = [&](wxWindow*) { feedback_opened = true; };
  OpenWindow(pages);
  ClickOn("TopButton1");
  ClickOn("Panel6Tab2");
  ClickOn("Panel6BLinkFeedback");
  // No waits are needed between the clicks. Success means the form was opened and the window then
  // went back to Panel1, the scan tab.
  EXPECT_TRUE(RunUntil([&] { return feedback_opened && Front() == "Panel1"; })) << Front();
}

// The program's own pages: the Settings tab shows the settings pages, and
// the feedback entry opens the feedback form as a dialog over the window.
TEST_F(OnlinePcClickTest, TheProgramsSettingsAndFeedbackPagesAreInTheWindow) {
  // The program's real pages replace the default ones here, so the Settings and feedback pages are
  // the ones the program uses.
  OpenWindow(ProgramMainWindowPages());
  ClickOn("TabLabel4");
  ASSERT_TRUE(RunUntil([&] { return Front() == "Panel5"; })) << Front();
  wxWindow* page = window_->Control("Panel5");
  ASSERT_NE(page, nullptr);
  bool settings_shown = false;
  // Panel5 passes only if one of its direct children is a SettingsView that is actually shown on
  // screen.
  for (wxWindow* child : page->GetChildren())
    settings_shown |= dynamic_cast<SettingsView*>(child) != nullptr && child->IsShownOnScreen();
  EXPECT_TRUE(settings_shown);

  // The form is modal: it is closed from inside its own loop once shown.
  struct FormCloser : wxEventFilter {
    bool seen = false;
    // Every event passes through this filter before its handlers run. It acts only on the first
    // show of the modal form named TFeedbackForm.
    int FilterEvent(wxEvent& event) override {
      auto* dialog = dynamic_cast<wxDialog*>(event.GetEventObject());
      if (!seen && event.GetEventType() == wxEVT_SHOW && dialog &&
          dialog->GetName() == "TFeedbackForm" && dialog->IsModal()) {
        seen = true;
        // EndModal is deferred with CallAfter, so it runs inside the form's own modal loop after
        // the show has finished. Ending the form from the show event itself would come too early.
        dialog->CallAfter([dialog] { dialog->EndModal(wxID_CANCEL); });
      }
      // Event_Skip lets each event go on to its normal handlers; the filter only watches.
      return Event_Skip;
    }
  } closer;
  // The filter is added just before the clicks and removed before any check. The stack object
  // closer must not stay registered once the test ends.
  wxEvtHandler::AddFilter(&closer);
  ClickOn("TopButton1");
  ClickOn("Panel6Tab2");
  ClickOn("Panel6BLinkFeedback");
  // The result is kept in a variable so that RemoveFilter runs before the outcome is checked.
  const bool back = RunUntil([&] { return closer.seen && Front() == "Panel1"; });
  wxEvtHandler::RemoveFilter(&closer);
  EXPECT_TRUE(back) << Front();
}

TEST_F(MainWindowClickTest, RestorePointButtonWithAndWithoutThePolicy) {
  OpenWindow();
  DialogAnswerer dialogs;
  ClickOn("TabLabel2");
  ASSERT_TRUE(RunUntil([&] { return Front() == "Panel3"; }));
  // The count is taken before the click so that exactly one new restore point can be checked
  // afterwards.
  const size_t before = vpc::ListRestorePoints(vpc::CurrentPc::Get()).size();
  ClickOn("Panel3Button4");
  // Exactly one answered dialog, the success message, is expected. The please-wait notice is
  // tracked on its own.
  ASSERT_TRUE(RunUntil([&] { return dialogs.seen().size() == 1; }));
  EXPECT_EQ(dialogs.seen()[0], "System restore point successfully created!");
  EXPECT_TRUE(dialogs.please_wait_seen());
  // The window must be enabled and no longer busy before the second click, or a busy window would
  // ignore it.
  ASSERT_TRUE(RunUntil([&] { return window_->IsEnabled() && !window_->presenter().busy(); }));
  const auto points = vpc::ListRestorePoints(vpc::CurrentPc::Get());
  ASSERT_EQ(points.size(), before + 1);
  EXPECT_EQ(points.back().description, "Tavrolin restore point");

  // The DisableSR value of 1 under the SystemRestore key is the policy that turns restore points
  // off. The same action is then started again.
  RegWriteInteger(platform::RegRoot::kLocalMachine,
                  "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore", "DisableSR", 1);
  // The next dialog is dismissed with Escape, as a user would close the information box.
  dialogs.Answer("Escape");
  ClickOn("Panel3Label4b");
  ASSERT_TRUE(RunUntil([&] { return dialogs.seen().size() == 2; }));
  EXPECT_EQ(dialogs.seen()[1], "System restore point function is disabled!");
  EXPECT_TRUE(RunUntil([&] { return !window_->dialogs().information_showing(); }));
  // With the policy set, no restore point is added: the count stays at one more than before.
  EXPECT_EQ(vpc::ListRestorePoints(vpc::CurrentPc::Get()).size(), before + 1);
}

TEST_F(MainWindowClickTest, SecondStartBringsTheWindowToTheFront) {
  // TAVROLIN_TOOLS must name the folder that holds the built program, which the second start runs.
  const char* tools = std::getenv("TAVROLIN_TOOLS");
  ASSERT_NE(tools, nullptr);
  platform::NamedMutex instance;
  // The test holds the instance mutex itself, so the started program finds an instance already
  // running.
  ASSERT_TRUE(instance.Create("Tavrolin"));
  OpenWindow();
  window_->Hide();
  ASSERT_TRUE(RunUntil([&] { return !window_->IsShown(); }));
  // The child is pointed at the same virtual PC through TAVROLIN_MACHINE, and its output is thrown
  // away.
  const std::string command = "TAVROLIN_MACHINE='" + pc_->root() + "' '" + std::string(tools) +
                              "/tavrolin' >/dev/null 2>&1";
  // The command runs on another thread because std::system blocks. This thread keeps running the
  // event loop, where the window must reappear.
  auto second = std::async(std::launch::async, [command] { return std::system(command.c_str()); });
  EXPECT_TRUE(RunUntil([&] { return window_->IsShown(); }));
  // std::system returns 0 only if the second start exited with status 0.
  EXPECT_EQ(second.get(), 0);
}

TEST_F(MainWindowClickTest, SessionEndDuringAnInstallationFinishesItAndAgrees) {
  OpenWindow();
  SetInstallInProgress(true);
  // The installation's waits end when they are told to stop waiting.
  const WorkerHandle install = StartWorker("TInstallThread", [](const StopToken&) {
    ForceStopWaitingEvent().Wait(platform::kWaitForever);
    // The install flag is cleared on the main thread, as the worker queues it.
    MainThread::Queue([] { SetInstallInProgress(false); });
  });
  wxCloseEvent query(wxEVT_QUERY_END_SESSION, window_->GetId());
  query.SetEventObject(window_);
  // The query is made vetoable so that GetVeto can show whether the window refused to let the
  // session end. It is handled synchronously.
  query.SetCanVeto(true);
  window_->ProcessWindowEvent(query);
  EXPECT_FALSE(query.GetVeto());
  // Returning here proves the handler released the installation's wait.
  EXPECT_TRUE(install.Wait(platform::kWaitForever));
  EXPECT_FALSE(IsInstallInProgress());
  EXPECT_TRUE(window_->presenter().restart_during_install());
  // The install state is global, so it is reset for the tests that follow.
  ResetInstallState();
}

TEST_F(MainWindowClickTest, QuestionsAnsweredByClicksAndEscape) {
  OpenWindow();
  DialogAnswerer answers;
  // Each case gives the question kind, the button or key used to answer, and the result that must
  // come back. Escape counts as No, Cancel or OK, depending on the kind.
  const struct {
    int kind;
    const char* answer;
    int result;
  } kCases[] = {
      {kQuestionYesNo, "Yes", kResultYes},          {kQuestionYesNo, "No", kResultNo},
      {kQuestionYesNo, "Escape", kResultNo},        {kQuestionOkCancel, "OK", kResultOk},
      {kQuestionOkCancel, "Cancel", kResultCancel}, {kQuestionOkCancel, "Escape", kResultCancel},
      {kQuestionInformation, "Escape", kResultOk},
  };
  for (const auto& c : kCases) {
    answers.Answer(c.answer);
    // Asked from an event handler, as the pages ask.
    int result = -1;
    window_->CallAfter(
        [&] { result = ShowFormQuestion(window_->dialogs(), "Are you sure?", c.kind); });
    ASSERT_TRUE(RunUntil([&] { return result != -1; })) << "kind " << c.kind;
    EXPECT_EQ(result, c.result) << "kind " << c.kind << " answered " << c.answer;
  }
  // Each case must have shown exactly one dialog.
  EXPECT_EQ(answers.seen().size(), std::size(kCases));
}

TEST_F(MainWindowClickTest, PictureButtonKeepsItsRightEdgeAndIgnoresClicksWhenDisabled) {
  OpenWindow();
  auto* page = window_->StatusPanel();
  // The button is created without a size, so it takes the 75x25 default.
  auto* button = new TImageButton(page, wxID_ANY, wxPoint(200, 300));
  EXPECT_EQ(button->GetSize(), wxSize(75, 25));
  button->SetImageActiveResID("ButtonOkay152x29");
  // The new picture is 152x29, and the button keeps its right edge: 200 + 75 = 275, so x becomes
  // 275 - 152 = 123.
  EXPECT_EQ(button->GetPosition(), wxPoint(123, 300));
  EXPECT_EQ(button->GetSize(), wxSize(152, 29));
  button->SetCaption("Install");
  int clicks = 0;
  button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
  wxUIActionSimulator user;
  // The screen rectangle is read once; the button does not move after this.
  const wxRect rect = button->GetScreenRect();
  ASSERT_TRUE(RunUntil([&] { return button->IsShownOnScreen(); }));
  // The pointer is placed 20 by 10 pixels inside the button's corner, so it hovers over the
  // button.
  user.MouseMove(rect.GetPosition() + wxPoint(20, 10));
  ASSERT_TRUE(RunUntil([&] { return button->model().hover(); }));
  EXPECT_EQ(button->model().shown(), ImageButtonModel::Picture::kActive);
  user.MouseClick();
  ASSERT_TRUE(RunUntil([&] { return clicks == 1; }));
  button->Enable(false);
  // Disabling the button switches it to the inactive picture at once, without waiting for events.
  EXPECT_EQ(button->model().shown(), ImageButtonModel::Picture::kInactive);
  user.MouseClick();
  // A click that reaches the button afterwards proves the disabled one was
  // ignored.
  button->Enable(true);
  user.MouseClick();
  ASSERT_TRUE(RunUntil([&] { return clicks >= 2; }));
  // The count is exactly 2 only if the click made while the button was disabled was dropped.
  EXPECT_EQ(clicks, 2);
  // The button is a child of the live status panel, so it is destroyed here so it does not outlive
  // this test.
  button->Destroy();
}

TEST_F(MainWindowClickTest, ProgressBarPaintsOnlyOnAPixelChange) {
  OpenWindow();
  auto* bar =
      new TImageProgressBar(window_->StatusPanel(), wxID_ANY, wxPoint(40, 460), wxSize(100, 12));
  bar->SetPosition(30);
  // A position set before any maximum paints nothing.
  EXPECT_EQ(bar->paints(), 0);  // no maximum yet
  bar->SetMax(200);
  bar->SetPosition(50);
  // The fill is position times width over maximum: 50 * 100 / 200 = 25 pixels.
  EXPECT_EQ(bar->model().fill_width(), 25);
  const int paints = bar->paints();
  bar->SetPosition(52);  // 26 pixels
  bar->SetPosition(52);
  // 52 * 100 / 200 = 26 pixels, so the first call paints. The repeated call changes no pixel,
  // which gives one paint in all.
  EXPECT_EQ(bar->paints(), paints + 1);
  bar->Reset();
  EXPECT_EQ(bar->model().fill_width(), 0);
  bar->Destroy();
}

TEST_F(MainWindowClickTest, UninstallClosesTheWindow) {
  const char* tools = std::getenv("TAVROLIN_TOOLS");
  ASSERT_NE(tools, nullptr);
  OpenWindow();
  bool destroyed = false;
  // Only the destroy event of the main window itself sets the flag. Skip lets the normal destroy
  // handling go on.
  window_->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
    destroyed = event.GetEventObject() == window_;
    event.Skip();
  });
  const std::string command = "TAVROLIN_MACHINE='" + pc_->root() + "' '" + std::string(tools) +
                              "/tavrolin' /uninstall >/dev/null 2>&1";
  auto uninstall =
      std::async(std::launch::async, [command] { return std::system(command.c_str()); });
  EXPECT_TRUE(RunUntil([&] { return destroyed; }));
  EXPECT_EQ(uninstall.get(), 0);
  // The window is gone, so the fixture's pointer is cleared.
  if (destroyed)
    window_ = nullptr;
}

TEST_F(MainWindowClickTest, DebugLogModeShowsTheLogOnAnError) {
  // An empty debug.log.pc on drive c: of the virtual PC turns on the debug log mode that this test
  // exercises.
  pc_->WriteFile("c:\\debug.log.pc", "");
  OpenWindow();
  XLog::Log("TestRoutine", "before the error");
  XLog::Error("TestRoutine", "Something failed");
  // After an error is logged, the debug log window must exist and be shown. It must hold the
  // earlier line as well as the error.
  TDebugForm* debug = DebugLogWindow();
  ASSERT_NE(debug, nullptr);
  EXPECT_TRUE(debug->IsShown());
  const std::string text = debug->log_view()->GetValue().ToStdString();
  EXPECT_NE(text.find("before the error"), std::string::npos) << text;
  EXPECT_NE(text.find("Something failed"), std::string::npos) << text;
  // ClearAll must leave the log view empty.
  debug->ClearAll();
  EXPECT_TRUE(debug->log_view()->IsEmpty());
}

TEST_F(MainWindowClickTest, CheckUrlShowsEachAddressAboveItsPage) {
  const std::vector<UrlToCheck> urls = {{"HomePageURL", "http://home", "Tavrolin"},
                                        {"SupportURL", "", "Tavrolin"}};
  // The fetch callback stands in for the network. It returns one line for any address and reports
  // success.
  auto* check =
      new UrlCheckWindow(nullptr, urls, [](const std::string&, std::vector<std::string>* lines) {
        *lines = {"<b>Tavrolin</b> at home"};
        return true;
      });
  check->Show();
  // The results arrive asynchronously, one per address. The empty SupportURL fails before any
  // fetch, with its exact text.
  ASSERT_TRUE(RunUntil([&] { return check->results().size() == urls.size(); }));
  EXPECT_TRUE(check->results()[0].success);
  EXPECT_EQ(check->results()[1].line, "FAILED    SupportURL        for    Tavrolin URL is empty");
  // The window is as tall as the client area of display 0.
  EXPECT_EQ(check->GetSize().y, wxDisplay(0u).GetClientArea().height);
  check->Destroy();
  // Destroy in wx is deferred, so the test waits until no top-level window is left.
  EXPECT_TRUE(RunUntil([] { return wxTopLevelWindows.empty(); }));
}

TEST_F(MainWindowClickTest, CheckUrlClosedDuringAFetchLetsItsWorkerEndUnseen) {
  // The events are shared with the fetch callback, so they stay alive for the worker even after
  // the window is gone.
  auto fetched = std::make_shared<platform::WaitableEvent>();
  auto release = std::make_shared<platform::WaitableEvent>();
  auto* check =
      new UrlCheckWindow(nullptr, {{"HomePageURL", "http://home", "Tavrolin"}},
                         [fetched, release](const std::string&, std::vector<std::string>* lines) {
                           fetched->Set();
                           release->Wait(platform::kWaitForever);
                           *lines = {"Tavrolin"};
                           return true;
                         });
  check->Show();
  // The worker is now blocked inside the fetch, so the window is closed while that fetch is
  // running.
  ASSERT_TRUE(fetched->Wait(platform::kWaitForever));
  check->Destroy();
  ASSERT_TRUE(RunUntil([] { return wxTopLevelWindows.empty(); }));
  // Only after the window is fully gone is the fetch allowed to finish.
  release->Set();
  EXPECT_TRUE(RunUntil([] { return RunningWorkers() == 0; }));
  // Main-thread work queued by the ended worker is run until RunPending returns false. Anything
  // aimed at the destroyed window therefore runs within this test.
  RunUntil([] { return !MainThread::RunPending(); });
}

}  // namespace
}  // namespace tav
