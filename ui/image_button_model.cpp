/*
 * Holds a picture button's state without any drawing: the picture names, the rect that shifts when
 * the active picture changes width, the caption and its margins, and a back-and-forth colour
 * animation over a ramp computed once at start.
 */
#include "ui/image_button_model.h"

namespace tav {

std::vector<Rgb> ColourRamp(Rgb from, Rgb to, int count) {
  std::vector<Rgb> ramp;
  if (count < 1)
    return ramp;
  // Integer arithmetic per channel: from (200,0,0) to (100,0,0) with count 3 gives 200, 150, 100.
  // A count of 1 yields only from, and below 1 the ramp is empty.
  auto channel = [count](int f, int t, int i) {
    return static_cast<uint8_t>(count == 1 ? f : f - i * (f - t) / (count - 1));
  };
  for (int i = 0; i < count; ++i)
    ramp.push_back({channel(from.r, to.r, i), channel(from.g, to.g, i), channel(from.b, to.b, i)});
  return ramp;
}

void ImageButtonModel::SetActiveResource(std::string_view name, int width, int height) {
  if (name == active_)
    return;
  active_ = name;
  // The right edge stays where it was.
  if (width != rect_.width)
    rect_.left += rect_.width - width;
  rect_.width = width;
  rect_.height = height;
}

void ImageButtonModel::SetInactiveResource(std::string_view name) {
  inactive_ = name;
}

void ImageButtonModel::SetCaption(std::string_view caption) {
  if (caption.empty() || caption == caption_)
    return;
  caption_ = caption;
  caption_visible_ = true;
}

void ImageButtonModel::SetEnabled(bool enabled) {
  enabled_ = enabled;
}

void ImageButtonModel::MouseEnter() {
  hover_ = true;
}

void ImageButtonModel::MouseLeave() {
  hover_ = false;
}

int ImageButtonModel::CaptionMarginLeft() const {
  return rect_.width > 200 && (margin_left > 0 || margin_right > 0) ? margin_left : 0;
}

int ImageButtonModel::CaptionMarginRight() const {
  return rect_.width > 200 && (margin_left > 0 || margin_right > 0) ? margin_right : 0;
}

void ImageButtonModel::StartAnimation(Rgb from, Rgb to, int interval) {
  ramp_ = ColourRamp(from, to, interval);
  index_ = 0;
  forward_ = true;
  animating_ = true;
}

bool ImageButtonModel::StopAnimation(Rgb* background) {
  animating_ = false;
  if (ramp_.size() <= 1)
    return false;
  *background = ramp_.front();
  return true;
}

bool ImageButtonModel::Tick(Rgb* background) {
  if (!animating_ || hover_ || ramp_.empty())
    return false;
  // The index bounces between the ends: with 3 colours, starting at 0, it runs 1, 2, 1, 0, then
  // stays at 0 for one more tick while turning forward again.
  const int last = static_cast<int>(ramp_.size()) - 1;
  index_ += forward_ ? 1 : -1;
  if (index_ > last) {
    index_ = last > 0 ? last - 1 : 0;
    forward_ = false;
  } else if (index_ < 0) {
    index_ = 0;
    forward_ = true;
  }
  *background = ramp_[index_];
  return true;
}

}  // namespace tav
