/*
 * Turns a bar's maximum and position into a filled width in pixels and tells the caller whether
 * that width changed.
 */
#include "ui/image_progress_bar_model.h"

#include <cmath>

namespace tav {

bool ImageProgressBarModel::SetMax(int max, int width) {
  if (max == max_)
    return false;
  max_ = max;
  return Repaint(false, width);
}

bool ImageProgressBarModel::SetPosition(int position, int width) {
  if (position == position_)
    return false;
  position_ = position;
  return Repaint(false, width);
}

bool ImageProgressBarModel::Reset() {
  fill_ = 0;
  return true;
}

bool ImageProgressBarModel::Repaint(bool force, int width) {
  bool changed = false;
  // Until both max and position are set, fill keeps its value and only force paints; max 200,
  // position 50 and width 120 give 25% and a fill of 30.
  if (max_ != 0 && position_ != -1) {
    const double percent = static_cast<double>(position_) * 100.0 / max_;
    const int fill = static_cast<int>(std::lround(width * percent / 100.0));
    changed = fill != fill_;
    fill_ = fill;
  }
  return force || changed;
}

}  // namespace tav
