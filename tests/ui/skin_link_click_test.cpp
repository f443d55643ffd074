// A text link clicked by the pointer on a display: a link that its click
// hid and that came back under a pointer that did not move takes the next
// click, however soon it comes (also the status page's offer: Download now,
// then Install now in its place); a double click on a link that stayed is
// one click.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <fstream>

#include "core/date_time.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "tests/net/service_process.h"
#include "tests/ui/window_test_harness.h"
#include "ui/companion_offer.h"
#include "ui/skin_controls.h"

namespace tav::testing {
namespace {

class SkinLinkClickTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped())
      return;
    frame_ = new wxFrame(nullptr, wxID_ANY, "links", wxPoint(40, 40), wxSize(400, 200));
    auto* panel = new SkinPanel(frame_, wxPoint(0, 0), wxSize(400, 200), "page");
    link_ =
        new LinkLabel(panel, wxID_ANY, wxRect(100, 80, 160, 24), "Download now", {}, true, "link");
    link_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      ++clicks_;
      if (hide_on_click_)
        link_->Hide();
    });
    frame_->Show();
    ASSERT_TRUE(RunUntil([this] { return link_->IsShownOnScreen(); }));
  }
  void TearDown() override {
    if (frame_) {
      frame_->Destroy();
      RunUntil([] { return wxTopLevelWindows.empty(); });
    }
    WindowTest::TearDown();
  }
  // The pointer on the link's middle, where it stays.
  wxPoint Middle() const { return link_->GetScreenRect().GetPosition() + wxPoint(80, 12); }

  wxFrame* frame_ = nullptr;
  LinkLabel* link_ = nullptr;
  int clicks_ = 0;
  bool hide_on_click_ = false;
};

TEST_F(SkinLinkClickTest, ALinkShownAgainTakesTheNextClickAtOnce) {
  hide_on_click_ = true;
  wxUIActionSimulator user;
  user.MouseMove(Middle());
  user.MouseClick();
  ASSERT_TRUE(RunUntil([this] { return clicks_ == 1; }));
  ASSERT_FALSE(link_->IsShown());
  link_->Show();
  ASSERT_TRUE(RunUntil([this] { return link_->IsShownOnScreen(); }));
  // Within the double-click time of the first, in the same place.
  user.MouseClick();
  EXPECT_TRUE(RunUntil([this] { return clicks_ == 2; })) << clicks_;
}

TEST_F(SkinLinkClickTest, ADoubleClickOnALinkThatStaysIsOneClick) {
  wxUIActionSimulator user;
  user.MouseMove(Middle());
  user.MouseDblClick();
  ASSERT_TRUE(RunUntil([this] { return clicks_ >= 1; }));
  // Whatever else the double click brings is handled by now.
  user.MouseMove(Middle() + wxPoint(0, 100));
  RunUntil([this] { return !link_->GetScreenRect().Contains(wxGetMousePosition()); });
  EXPECT_EQ(clicks_, 1);
}

class OfferLinkClickTest : public WindowTest {
 protected:
  OfferLinkClickTest() { profile_ = {{"network", {{"online", true}}}}; }
};

TEST_F(OfferLinkClickTest, InstallNowTakesTheClickRightAfterTheDownload) {
  const std::string content = pc_->root() + "/content";
  ASSERT_EQ(std::system(("mkdir -p '" + content + "/downloads'").c_str()), 0);
  std::ofstream(content + "/downloads/TunecleanSetup.exe") << "#!/bin/sh\n";
  ServiceProcess service(content);
  ASSERT_TRUE(service.ok());
  RegWriteBool(kSettingsRoot, kSettingsKey, "UseAds", true);
  RegWriteString(kSettingsRoot, kSettingsKey, "AdsName", "Tuneclean");
  RegWriteString(kSettingsRoot, kSettingsKey, "AdsDownloadURL",
                 service.url("/downloads/TunecleanSetup.exe"));
  RegWriteBool(kSettingsRoot, kSettingsKey, "ScanExecuted", true);
  RegWriteDate(kSettingsRoot, kSettingsKey, "LastScan", Now());
  LoadProductValues();
  OpenWindow(DefaultMainWindowPages());
  wxWindow* link = window_->Control("Panel1CLink");
  ASSERT_TRUE(RunUntil([&] { return link->IsShownOnScreen(); }));
  CompanionOffer& offer = window_->offer();
  int clicks = 0;
  link->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
    ++clicks;
    event.Skip();
  });
  wxUIActionSimulator user;
  user.MouseMove(link->GetScreenRect().GetPosition() + link->GetSize() / 2);
  user.MouseClick();
  ASSERT_TRUE(RunUntil([&] { return offer.state() == CompanionState::kDownloaded; }));
  ASSERT_TRUE(RunUntil([&] { return link->IsShownOnScreen(); }));
  // Install now, where Download now was, clicked as soon as it is there.
  user.MouseClick();
  EXPECT_TRUE(RunUntil([&] { return clicks == 2; })) << clicks;
}

}  // namespace
}  // namespace tav::testing
