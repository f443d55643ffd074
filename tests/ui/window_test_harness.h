// The main window on a display (xvfb-run when there is none) on a fresh
// virtual PC, driven by simulated mouse clicks as a user drives it, with
// every picture dialog answered from a script as it comes on screen. The
// waits are on conditions: the event loop runs until they hold, for a
// bounded number of rounds.
#pragma once

#include <gtest/gtest.h>

#include <wx/eventfilter.h>
#include <wx/evtloop.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/temp_machine.h"
#include "ui/main_window_view.h"
#include "ui/wx_main_thread_pump.h"

namespace tav::testing {

// Starts the toolkit once; false without a display. From then on a failed
// wx assertion fails the running test instead of waiting on its dialog.
bool StartWxForTests();

// How many rounds of the event loop a wait runs before it gives up, so
// that a broken window fails its test rather than hanging it.
constexpr int kWaitRounds = 5000;

// Handles the active event loop's events (pending ones, the window
// system's, idle time) until done() holds; each event may change it.
// False when it never did.
bool RunEventsUntil(const std::function<bool()>& done, int rounds = kWaitRounds);
// The same from inside a running event handler: the active loop yields
// until done() holds.
bool YieldUntil(const std::function<bool()>& done, int rounds = kWaitRounds);

// A click at a point of a window. The pointer comes in from outside, as a
// user's does: a control shown again under a pointer that has not moved
// knows nothing of it.
void ClickWindowAt(wxWindow* window, const wxPoint& point);
// A click in the middle of the control once it is on screen.
void ClickWindow(wxWindow* control);
// The keyboard's way to a control: once it is on screen, its focus, then
// the key (a wxKeyCode).
void PressKeyOn(wxWindow* control, int key);

// Every dialog answered as it comes on screen: its message is kept and a
// button clicked ("Escape" presses Escape). The button is that of the
// first rule whose text the message contains, else the next answer given,
// else "OK".
class DialogAnswerer : public wxEventFilter {
 public:
  DialogAnswerer();
  ~DialogAnswerer() override;

  void Answer(std::string button) { answers_.push_back(std::move(button)); }
  void Rule(std::string text, std::string button) {
    rules_.emplace_back(std::move(text), std::move(button));
  }
  const std::vector<std::string>& seen() const { return seen_; }
  // The last message shown, or empty.
  std::string last() const { return seen_.empty() ? std::string() : seen_.back(); }
  // How many messages shown contain part.
  size_t Count(const std::string& part) const;
  // Whether a please-wait dialog came (it is not answered nor kept).
  bool please_wait_seen() const { return please_wait_seen_; }
  int FilterEvent(wxEvent& event) override;

 private:
  std::string NextAnswer(const std::string& message);

  std::vector<std::string> answers_;
  std::vector<std::pair<std::string, std::string>> rules_;
  std::vector<std::string> seen_;
  bool please_wait_seen_ = false;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void OpenWindow(MainWindowPages pages = DefaultMainWindowPages());
  // Handles events until done() holds; false when it never did.
  bool RunUntil(const std::function<bool()>& done);
  bool RunUntil(const std::function<bool()>& done, int rounds);
  // A click in the middle of the named control or of a control, or at a
  // point of a window.
  void ClickOn(const wxString& name);
  void ClickOn(wxWindow* control);
  void ClickAt(wxWindow* window, const wxPoint& point);
  std::string Front() const;

  nlohmann::json profile_ = nlohmann::json::object();
  // The rounds RunUntil waits without being told.
  int wait_rounds_ = kWaitRounds;
  std::unique_ptr<TempMachine> pc_;
  std::unique_ptr<WxMainThreadPump> pump_;
  std::unique_ptr<wxGUIEventLoop> loop_;
  std::unique_ptr<wxEventLoopActivator> activator_;
  TForm1a* window_ = nullptr;
};

}  // namespace tav::testing
