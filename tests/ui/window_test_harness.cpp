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

void Press(TFormParent* dialog, const std::string& answer) {
  wxUIActionSimulator user;
  if (answer == "Escape") {
    dialog->SetFocus();
    user.Char(WXK_ESCAPE);
    return;
  }
  wxWindow* button = wxWindow::FindWindowByName(answer, dialog);
  ASSERT_NE(button, nullptr) << answer;
  user.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(10, 10));
  user.MouseClick();
}

}  // namespace

bool StartWxForTests() {
  static const bool started = [] {
    if (!std::getenv("DISPLAY"))
      return false;
    wxApp::SetInstance(new TestApp);
    int argc = 1;
    char name[] = "window_test";
    char* argv[] = {name, nullptr};
    if (const char* tools = std::getenv("TAVROLIN_TOOLS"))
      Artwork::SetFolder(std::string(tools) + "/artwork/");
    return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
  }();
  return started;
}

DialogAnswerer::DialogAnswerer() {
  wxEvtHandler::AddFilter(this);
}

DialogAnswerer::~DialogAnswerer() {
  wxEvtHandler::RemoveFilter(this);
}

int DialogAnswerer::FilterEvent(wxEvent& event) {
  if (event.GetEventType() != wxEVT_SHOW)
    return Event_Skip;
  auto* dialog = dynamic_cast<TFormParent*>(event.GetEventObject());
  if (!dialog || !static_cast<wxShowEvent&>(event).IsShown() ||
      dialog->layout().kind == DialogKind::kPleaseWait) {
    return Event_Skip;
  }
  seen_.push_back(dialog->message());
  const std::string answer = answers_.empty() ? "OK" : answers_.front();
  if (!answers_.empty())
    answers_.erase(answers_.begin());
  // Once the dialog is on screen: its first paint says so.
  auto painted = std::make_shared<bool>(false);
  dialog->body()->Bind(wxEVT_PAINT, [dialog, answer, painted](wxPaintEvent& paint) {
    paint.Skip();
    if (*painted)
      return;
    *painted = true;
    dialog->CallAfter([dialog, answer] { Press(dialog, answer); });
  });
  return Event_Skip;
}

void WindowTest::SetUp() {
  if (!StartWxForTests())
    GTEST_SKIP() << "no display";
  pc_ = std::make_unique<TempMachine>(profile_);
  ResetProgramState();
  loop_ = std::make_unique<wxGUIEventLoop>();
  activator_ = std::make_unique<wxEventLoopActivator>(loop_.get());
  pump_ = std::make_unique<WxMainThreadPump>();
  MainThread::SetPump(pump_.get());
}

void WindowTest::TearDown() {
  if (window_) {
    window_->Destroy();
    window_ = nullptr;
    RunUntil([] { return wxTopLevelWindows.empty(); });
  }
  MainThread::SetPump(nullptr);
  pump_.reset();
  activator_.reset();
  loop_.reset();
  ResetProgramState();
  pc_.reset();
}

void WindowTest::OpenWindow(MainWindowPages pages) {
  window_ = new TForm1a(std::move(pages));
  window_->Show();
  ASSERT_TRUE(RunUntil([this] { return window_->IsShownOnScreen(); }));
  ASSERT_TRUE(RunUntil([this] { return window_->FrontPage()->GetName() == "Panel1"; }));
}

bool WindowTest::RunUntil(const std::function<bool()>& done) {
  for (int round = 0; round < 5000; ++round) {
    if (done())
      return true;
    wxTheApp->ProcessPendingEvents();
    loop_->DispatchTimeout(20);
    wxTheApp->ProcessIdle();
  }
  return done();
}

void WindowTest::ClickOn(const wxString& name) {
  wxWindow* control = window_->Control(name);
  ASSERT_NE(control, nullptr) << name;
  ASSERT_TRUE(RunUntil([control] { return control->IsShownOnScreen(); })) << name;
  ClickAt(control, wxPoint(control->GetSize().x / 2, control->GetSize().y / 2));
}

void WindowTest::ClickAt(wxWindow* window, const wxPoint& point) {
  wxUIActionSimulator user;
  // The pointer comes in from outside, as a user's does: a control shown
  // again under a pointer that has not moved knows nothing of it.
  user.MouseMove(window->ClientToScreen(point) + wxPoint(0, window->GetSize().y + 4));
  user.MouseMove(window->ClientToScreen(point));
  user.MouseClick();
}

std::string WindowTest::Front() const {
  return window_->FrontPage()->GetName().ToStdString();
}

}  // namespace tav::testing
