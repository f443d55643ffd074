// Where the installation's wait page puts its lines, bars and Cancel link,
// without a display: the gap's arithmetic on the window's own page, and on
// pages of every size with type at one and two times its size, nothing
// overlapping and nothing leaving the page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ui/scan_window_presenter.h"
#include "ui/wait_page_layout.h"

namespace tav {
namespace {

WaitPageMetrics Metrics(int width, int height, int scale, bool third, bool cancel) {
  WaitPageMetrics m;
  m.width = width;
  m.height = height;
  m.main_height = 36 * scale;
  m.second_height = 19 * scale;
  m.third_height = 19 * scale;
  m.bar_height = 14 * scale;
  m.cancel_width = 60 * scale;
  m.cancel_height = 23 * scale;
  m.third_shown = third;
  m.cancel_shown = cancel;
  return m;
}

std::string Row(const WaitPageMetrics& m) {
  return std::to_string(m.width) + "x" + std::to_string(m.height) + " type " +
         std::to_string(m.main_height) + " third " + std::to_string(m.third_shown) + " cancel " +
         std::to_string(m.cancel_shown);
}

TEST(WaitPageLayoutTest, TheGapIsTheFreeHeightPerElementAtMost45) {
  const struct {
    int width, height;
    bool third, cancel;
    int gap, main_y, second_y, third_y, bar_y, cancel_y;
  } kCases[] = {
      // The window's page: 45 apart, the stack in the middle.
      {798, 503, true, true, 45, 150, 221, 275, 339, 435},
      // Less room: the free height shared by five, the stack above Cancel.
      {600, 200, true, true, 17, 24, 67, 93, 129, 160},
      // No third line: the bar follows the second line.
      {798, 503, false, true, 45, 177, 248, 0, 312, 435},
      // No third line, no Cancel: three elements share the room.
      {798, 150, false, false, 27, 18, 71, 0, 117, 0},
  };
  for (const auto& c : kCases) {
    const WaitPageMetrics m = Metrics(c.width, c.height, 1, c.third, c.cancel);
    const WaitPageLayout l = LayOutWaitPage(m);
    EXPECT_EQ(l.gap, c.gap) << Row(m);
    EXPECT_EQ(l.main.y, c.main_y) << Row(m);
    EXPECT_EQ(l.second.y, c.second_y) << Row(m);
    if (c.third) {
      EXPECT_EQ(l.third.y, c.third_y) << Row(m);
    }
    EXPECT_EQ(l.bar.y, c.bar_y) << Row(m);
    if (c.cancel) {
      EXPECT_EQ(l.cancel.y, c.cancel_y) << Row(m);
      EXPECT_EQ(l.cancel.bottom(), c.height - c.gap) << Row(m);
    }
    // The lines span the page; the bar leaves 100 on each side, the track
    // the bars' arithmetic uses.
    for (const LayoutBox& line : {l.main, l.second, l.third}) {
      EXPECT_EQ(line.x, 0) << Row(m);
      EXPECT_EQ(line.width, c.width) << Row(m);
    }
    EXPECT_EQ(l.bar.x, ScanWindowPresenter::kBarMargin) << Row(m);
    EXPECT_EQ(l.bar.width, c.width - 2 * ScanWindowPresenter::kBarMargin) << Row(m);
    EXPECT_EQ(l.cancel.x, (c.width - m.cancel_width) / 2) << Row(m);
  }
}

TEST(WaitPageLayoutTest, NothingOverlapsOrLeavesThePageAtAnySizeOrScale) {
  for (int scale : {1, 2}) {
    for (int width : {400, 798, 1596}) {
      for (int height = 260 * scale; height <= 1400; height += 37) {
        for (bool third : {false, true}) {
          for (bool cancel : {false, true}) {
            const WaitPageMetrics m = Metrics(width, height, scale, third, cancel);
            const WaitPageLayout l = LayOutWaitPage(m);
            const LayoutBox& last_line = third ? l.third : l.second;
            EXPECT_GE(l.main.y, 0) << Row(m);
            EXPECT_LE(l.main.bottom(), l.second.y) << Row(m);
            if (third) {
              EXPECT_LE(l.second.bottom(), l.third.y) << Row(m);
            }
            EXPECT_LE(last_line.bottom(), l.bar.y) << Row(m);
            EXPECT_LE(l.bar.bottom(), cancel ? l.cancel.y : height) << Row(m);
            EXPECT_LE(l.cancel.bottom(), height) << Row(m);
            EXPECT_LE(l.gap, kWaitPageMaxGap) << Row(m);
            // The stack keeps to the middle: no more room below it than above.
            if (!cancel) {
              EXPECT_LE(std::abs((height - l.bar.bottom()) - l.main.y), 1) << Row(m);
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tav
