/*
 * Starts wxWidgets once per test process and lets tests wait on conditions by pumping the active
 * event loop, click and type through the toolkit's input simulator, and answer dialogs without a
 * person. WindowTest::SetUp builds the temporary machine, an event loop that it makes active, and
 * a main-thread pump. TearDown destroys the window and then undoes those steps in reverse order.
 * DialogAnswerer is a global event filter: on each dialog show it records the message and picks a
 * button, then waits for the dialog body's first paint and posts the press with CallAfter. Every
 * wait is bounded by rounds, so a stuck window ends in a false result or a failed assertion
 * instead of a hang.
 */
#include "tests/ui/window_test_harness.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/uiaction.h>

#include <cstdlib>

#include "core/main_thread.h"
#include "tests/support/program_core.h"
#include "ui/artwork.h"
#include "ui/message_dialogs_view.h"

namespace tav::testing {

namespace {

class TestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// Sends Escape to the dialog after giving it focus, or clicks the descendant of the dialog that
// FindWindowByName finds for answer.
void Press(TFormParent* dialog, const std::string& answer) {
  wxUIActionSimulator user;
  if (answer == "Escape") {
    dialog->SetFocus();
    user.Char(WXK_ESCAPE);
    return;
  }
  wxWindow* button = wxWindow::FindWindowByName(answer, dialog);
  if (!button) {
    // The dialog goes, or the test would wait on it until its rounds end.
    ADD_FAILURE() << "no button " << answer << " on \"" << dialog->message() << "\"";
    if (dialog->IsModal())
      dialog->EndModal(0);
    else
      dialog->Hide();
    return;
  }
  // The point (10, 10) from the button's top-left screen corner lands inside any button larger
  // than 10 by 10 pixels.
  user.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(10, 10));
  user.MouseClick();
}

}  // namespace

bool StartWxForTests() {
  // The static local is set once per process by this lambda, and every later call returns the
  // first result, even false. Without DISPLAY, every window test is therefore skipped without
  // trying to start again.
  static const bool started = [] {
    if (!std::getenv("DISPLAY"))
      return false;
    // A failed wx assertion is reported as a gtest failure at the assertion's own file and line.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& function,
                          const wxString& condition, const wxString& message) {
      ADD_FAILURE_AT(file.utf8_str(), line)
          << "wx assertion in " << function << ": " << condition << " " << message;
    });
    // The instance must be set before wxEntryStart so that TestApp is the application it
    // initialises; argv is built from a writable array.
    wxApp::SetInstance(new TestApp);
    int argc = 1;
    char name[] = "window_test";
    char* argv[] = {name, nullptr};
    if (const char* tools = std::getenv("TAVROLIN_TOOLS"))
      Artwork::SetFolder(std::string(tools) + "/artwork/");
    // OnInit only returns true and no main loop is run, so the tests drive event loops themselves.
    return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
  }();
  return started;
}

// A round checks done(), handles pending events, waits at most 20 ms for a window-system event,
// then runs idle handling. With 5000 rounds and no events at all, the wait is bounded at about
// 5000 × 20 ms = 100 s.
bool RunEventsUntil(const std::function<bool()>& done, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    if (done())
      return true;
    wxTheApp->ProcessPendingEvents();
    // Returns at the first event; the bound only keeps the loop turning
    // for conditions that no event announces (a worker's state).
    wxEventLoopBase::GetActive()->DispatchTimeout(20);
    wxTheApp->ProcessIdle();
  }
  // The last check covers events handled in the final round.
  return done();
}

bool YieldUntil(const std::function<bool()>& done, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    if (done())
      return true;
    // YieldFor has no timeout, so rounds can pass quickly when nothing is queued.
    wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL);
  }
  return done();
}

void ClickWindowAt(wxWindow* window, const wxPoint& point) {
  wxUIActionSimulator user;
  // The pointer first goes to the window's height plus 4 pixels below the target, so that the move
  // onto the target is an entry from outside.
  user.MouseMove(window->ClientToScreen(point) + wxPoint(0, window->GetSize().y + 4));
  user.MouseMove(window->ClientToScreen(point));
  user.MouseClick();
}

void ClickWindow(wxWindow* control) {
  // ASSERT_* in a void function returns at once, so no click is sent to a null or unshown control.
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(RunEventsUntil([control] { return control->IsShownOnScreen(); }))
      << control->GetName();
  // The click goes to the centre: an 80×24 control is clicked at (40, 12).
  ClickWindowAt(control, wxPoint(control->GetSize().x / 2, control->GetSize().y / 2));
}

void PressKeyOn(wxWindow* control, int key) {
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(RunEventsUntil([control] { return control->IsShownOnScreen(); }))
      << control->GetName();
  // The focus change is not awaited by SetFocus itself, so the loop runs until HasFocus holds;
  // only then is the key sent to the focused control.
  control->SetFocus();
  ASSERT_TRUE(RunEventsUntil([control] { return control->HasFocus(); })) << control->GetName();
  wxUIActionSimulator user;
  user.Char(key);
}

DialogAnswerer::DialogAnswerer() {
  // The filter is registered for exactly the object's lifetime, and the destructor removes it
  // before the object goes.
  wxEvtHandler::AddFilter(this);
}

DialogAnswerer::~DialogAnswerer() {
  wxEvtHandler::RemoveFilter(this);
}

// Counts messages, not occurrences: a message that contains part twice adds one.
size_t DialogAnswerer::Count(const std::string& part) const {
  size_t n = 0;
  for (const std::string& message : seen_)
    n += message.find(part) != std::string::npos ? 1 : 0;
  return n;
}

// Rules are checked in the order they were added and are not used up, so one rule can answer many
// dialogs. Queued answers are used front first, and only when no rule matches.
std::string DialogAnswerer::NextAnswer(const std::string& message) {
  for (const auto& [text, button] : rules_) {
    if (message.find(text) != std::string::npos)
      return button;
  }
  if (answers_.empty())
    return "OK";
  const std::string answer = answers_.front();
  answers_.erase(answers_.begin());
  return answer;
}

int DialogAnswerer::FilterEvent(wxEvent& event) {
  // Every path returns Event_Skip, so the show event is still handled normally; the filter only
  // watches.
  if (event.GetEventType() != wxEVT_SHOW)
    return Event_Skip;
  auto* dialog = dynamic_cast<TFormParent*>(event.GetEventObject());
  if (!dialog || !static_cast<wxShowEvent&>(event).IsShown())
    return Event_Skip;
  // Please-wait dialogs are flagged but neither recorded nor answered.
  if (dialog->layout().kind == DialogKind::kPleaseWait) {
    please_wait_seen_ = true;
    return Event_Skip;
  }
  seen_.push_back(dialog->message());
  const std::string answer = NextAnswer(dialog->message());
  // Once the dialog is on screen: its first paint says so.
  auto painted = std::make_shared<bool>(false);
  dialog->body()->Bind(wxEVT_PAINT, [dialog, answer, painted](wxPaintEvent& paint) {
    paint.Skip();
    if (*painted)
      return;
    *painted = true;
    // CallAfter runs the press after the paint handler has returned, outside the paint.
    dialog->CallAfter([dialog, answer] { Press(dialog, answer); });
  });
  return Event_Skip;
}

void WindowTest::SetUp() {
  // GTEST_SKIP leaves SetUp, and gtest then skips the test body.
  if (!StartWxForTests())
    GTEST_SKIP() << "no display";
  pc_ = std::make_unique<TempMachine>(profile_);
  ResetProgramState();
  loop_ = std::make_unique<wxGUIEventLoop>();
  activator_ = std::make_unique<wxEventLoopActivator>(loop_.get());
  pump_ = std::make_unique<WxMainThreadPump>();
  // The pump is installed last, once the loop it serves is active.
  MainThread::SetPump(pump_.get());
}

void WindowTest::TearDown() {
  if (window_) {
    window_->Destroy();
    window_ = nullptr;
    // Top-level windows are destroyed later by the event loop, so events run until none are left
    // before the loop is taken down.
    RunUntil([] { return wxTopLevelWindows.empty(); });
  }
  MainThread::SetPump(nullptr);
  pump_.reset();
  activator_.reset();
  loop_.reset();
  // The program state is reset again before the machine goes, so the next test does not see this
  // test's state.
  ResetProgramState();
  pc_.reset();
}

void WindowTest::OpenWindow(MainWindowPages pages) {
  window_ = new TForm1a(std::move(pages));
  window_->Show();
  ASSERT_TRUE(RunUntil([this] { return window_->IsShownOnScreen(); }));
  // The start-up step has shown the status page.
  ASSERT_TRUE(RunUntil([this] { return window_->FrontPage()->GetName() == "Panel1"; }));
}

bool WindowTest::RunUntil(const std::function<bool()>& done) {
  // Uses wait_rounds_, which a test may change before waiting.
  return RunEventsUntil(done, wait_rounds_);
}

bool WindowTest::RunUntil(const std::function<bool()>& done, int rounds) {
  return RunEventsUntil(done, rounds);
}

void WindowTest::ClickOn(const wxString& name) {
  // The control is looked up by name through the main window, and the test fails with that name
  // when it is missing.
  wxWindow* control = window_->Control(name);
  ASSERT_NE(control, nullptr) << name;
  ClickOn(control);
}

void WindowTest::ClickOn(wxWindow* control) {
  ClickWindow(control);
}

void WindowTest::ClickAt(wxWindow* window, const wxPoint& point) {
  ClickWindowAt(window, point);
}

std::string WindowTest::Front() const {
  return window_->FrontPage()->GetName().ToStdString();
}

}  // namespace tav::testing
