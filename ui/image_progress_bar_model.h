// The filled width of a flat progress bar (TImageProgressBar): repainted
// only when the width in pixels changes, so frequent position updates cost
// nothing between pixel steps.
#pragma once

namespace tav {

class ImageProgressBarModel {
 public:
  // Each answers whether the bar has to be painted again.
  bool SetMax(int max, int width);
  bool SetPosition(int position, int width);
  // Clears the fill; always paints.
  bool Reset();
  // Recomputes the fill for the bar's width; force paints even without change.
  bool Repaint(bool force, int width);

  int max() const { return max_; }
  int position() const { return position_; }
  int fill_width() const { return fill_; }

 private:
  int max_ = 0;
  int position_ = -1;  // nothing to draw yet
  int fill_ = -1;
};

}  // namespace tav
