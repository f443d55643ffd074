#include "ui/wait_page_layout.h"

#include <algorithm>

namespace tav {

WaitPageLayout LayOutWaitPage(const WaitPageMetrics& m) {
  WaitPageLayout layout;
  const int elements = 3 + (m.third_shown ? 1 : 0) + (m.cancel_shown ? 1 : 0);
  const int fixed = m.main_height + m.second_height + (m.third_shown ? m.third_height : 0) +
                    m.bar_height + (m.cancel_shown ? m.cancel_height : 0);
  layout.gap = std::clamp((m.height - fixed) / elements, 0, kWaitPageMaxGap);
  const int gap = layout.gap;
  const int line_gap = std::max(0, gap - kWaitPageLineCloser);

  layout.cancel = {(m.width - m.cancel_width) / 2, m.height - gap - m.cancel_height, m.cancel_width,
                   m.cancel_height};
  const int stack_height = m.main_height + line_gap + m.second_height +
                           (m.third_shown ? line_gap + m.third_height : 0) + gap + m.bar_height;
  // In the middle of the page, but never down onto the Cancel link.
  int top = (m.height - stack_height) / 2;
  if (m.cancel_shown)
    top = std::min(top, layout.cancel.y - gap - stack_height);
  top = std::max(0, top);

  layout.main = {0, top, m.width, m.main_height};
  layout.second = {0, layout.main.bottom() + line_gap, m.width, m.second_height};
  int last_line = layout.second.bottom();
  layout.third = {0, last_line + line_gap, m.width, m.third_height};
  if (m.third_shown)
    last_line = layout.third.bottom();
  layout.bar = {kWaitPageBarMargin, last_line + gap, std::max(0, m.width - 2 * kWaitPageBarMargin),
                m.bar_height};
  return layout;
}

}  // namespace tav
