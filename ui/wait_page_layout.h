// Where the installation's wait page puts its lines, its bars and its
// Cancel link, from the page's size and the heights of what it shows as
// drawn at the display's scale: everything follows the page, so a larger
// page, larger type or a right-to-left page (which mirrors the boxes) keep
// their proportions.
#pragma once

namespace tav {

struct WaitPageMetrics {
  int width = 0;  // the page's panel
  int height = 0;
  int main_height = 0;
  int second_height = 0;
  int third_height = 0;
  int bar_height = 0;
  int cancel_width = 0;
  int cancel_height = 0;
  bool third_shown = false;
  bool cancel_shown = false;
};

struct LayoutBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int bottom() const { return y + height; }
};

struct WaitPageLayout {
  int gap = 0;
  LayoutBox main, second, third;
  // The determinate bar's track (the bar fills it from its left edge); the
  // moving bar shares its top and left.
  LayoutBox bar;
  LayoutBox cancel;
};

// The gap is the free height shared by the elements shown (main, second
// and third line, bar, Cancel), at most kWaitPageMaxGap. The lines span the
// page; the second and third lines sit kWaitPageLineCloser nearer the line
// above; the bar follows one gap below with kWaitPageBarMargin on each
// side. The stack stands in the page's middle, above the Cancel link, which
// is centred one gap above the bottom edge.
inline constexpr int kWaitPageMaxGap = 45;
inline constexpr int kWaitPageLineCloser = 10;
inline constexpr int kWaitPageBarMargin = 100;
WaitPageLayout LayOutWaitPage(const WaitPageMetrics& m);

}  // namespace tav
