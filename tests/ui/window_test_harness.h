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
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/temp_machine.h"
#include "ui/main_window_view.h"
#include "ui/wx_main_thread_pump.h"

namespace tav::testing {

// Starts the toolkit once; false without a display.
bool StartWxForTests();

// Every dialog answered as it comes on screen: its message is kept and the
// named button clicked ("Escape" presses Escape; without an answer "OK").
class DialogAnswerer : public wxEventFilter {
 public:
  DialogAnswerer();
  ~DialogAnswerer() override;

  void Answer(std::string button) { answers_.push_back(std::move(button)); }
  const std::vector<std::string>& seen() const { return seen_; }
  // The last message shown, or empty.
  std::string last() const { return seen_.empty() ? std::string() : seen_.back(); }
  int FilterEvent(wxEvent& event) override;

 private:
  std::vector<std::string> answers_;
  std::vector<std::string> seen_;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void OpenWindow(MainWindowPages pages);
  // Handles events until done() holds; false when it never did.
  bool RunUntil(const std::function<bool()>& done);
  // A click in the middle of the named control, or at a point of a window.
  void ClickOn(const wxString& name);
  void ClickAt(wxWindow* window, const wxPoint& point);
  std::string Front() const;

  nlohmann::json profile_ = nlohmann::json::object();
  std::unique_ptr<TempMachine> pc_;
  std::unique_ptr<WxMainThreadPump> pump_;
  std::unique_ptr<wxGUIEventLoop> loop_;
  std::unique_ptr<wxEventLoopActivator> activator_;
  TForm1a* window_ = nullptr;
};

}  // namespace tav::testing
