// The screenshots' grab of the screen: what the X server shows of a window,
// its native controls included, pixel for pixel where the window lies.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "tests/ui/window_test_harness.h"
#include "tools/screenshots/screen_grab.h"

namespace tav::testing {
namespace {

TEST(ScreenGrabTest, ShowsTheWindowAndItsNativeControlsWhereTheyLie) {
  if (!StartWxForTests())
    GTEST_SKIP() << "no display";
  wxGUIEventLoop loop;
  wxEventLoopActivator active(&loop);
  auto* frame =
      new wxFrame(nullptr, wxID_ANY, "grab", wxPoint(40, 30), wxSize(300, 200), wxBORDER_NONE);
  auto* panel = new wxPanel(frame);
  panel->SetBackgroundColour(wxColour(0xD6, 0x45, 0x45));
  auto* text = new wxTextCtrl(panel, wxID_ANY, "typed", wxPoint(20, 20), wxSize(200, 34));
  // A corner the program paints itself tells when the frame was drawn.
  bool painted = false;
  auto* corner = new wxWindow(panel, wxID_ANY, wxPoint(260, 160), wxSize(40, 40));
  corner->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
    wxPaintDC dc(corner);
    dc.SetBrush(wxBrush(wxColour(0xD6, 0x45, 0x45)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, 40, 40);
    painted = true;
  });
  frame->Show();
  // Once the text box has painted itself, its paint is handed to the server.
  ASSERT_TRUE(RunEventsUntil([&] { return painted; }));
  wxTheApp->ProcessPendingEvents();
  loop.DispatchTimeout(0);
  const double scale = frame->GetContentScaleFactor();
  const wxPoint at = frame->GetScreenPosition();
  const wxImage image = screenshots::GrabScreen(
      wxRect(at.x * scale, at.y * scale, frame->GetSize().x * scale, frame->GetSize().y * scale));
  ASSERT_TRUE(image.IsOk());
  const wxPoint background(280 * scale, 180 * scale);
  EXPECT_EQ(image.GetRed(background.x, background.y), 0xD6);
  EXPECT_EQ(image.GetGreen(background.x, background.y), 0x45);
  EXPECT_EQ(image.GetBlue(background.x, background.y), 0x45);
  // The text box is the toolkit's: not the panel's colour inside it.
  const wxPoint inside = (text->GetPosition() + wxPoint(150, 17)) * scale;
  EXPECT_NE(image.GetRed(inside.x, inside.y), 0xD6);
  frame->Destroy();
  EXPECT_TRUE(RunEventsUntil([] { return wxTopLevelWindows.empty(); }));
}

}  // namespace
}  // namespace tav::testing
