// The state of a picture button (TImageButton) apart from its drawing: which
// picture shows, where the button lies when its picture changes size, the
// caption's margins, the cursor, and the background colour animation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

struct ButtonRect {
  int left = 0, top = 0, width = 75, height = 25;
};

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The colour ramp of the animation: count colours from `from` to `to`,
// each channel from - i * (from - to) / (count - 1) in integer arithmetic.
std::vector<Rgb> ColourRamp(Rgb from, Rgb to, int count);

class ImageButtonModel {
 public:
  enum class Picture { kInactive, kActive };

  // The pictures by resource name; width is the loaded picture's.
  void SetActiveResource(std::string_view name, int width, int height);
  void SetInactiveResource(std::string_view name);
  const std::string& active_resource() const { return active_; }
  // The inactive picture's name: the active one when none was set.
  const std::string& inactive_resource() const { return inactive_.empty() ? active_ : inactive_; }

  // An empty caption leaves the caption as it was.
  void SetCaption(std::string_view caption);
  const std::string& caption() const { return caption_; }
  bool caption_visible() const { return caption_visible_; }

  void SetEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  bool hand_cursor() const { return enabled_; }

  // Mouse over the picture or the caption.
  void MouseEnter();
  void MouseLeave();
  bool hover() const { return hover_; }
  Picture shown() const { return hover_ && enabled_ ? Picture::kActive : Picture::kInactive; }
  // A click raises OnClick only while enabled.
  bool Click() const { return enabled_; }

  ButtonRect& rect() { return rect_; }
  const ButtonRect& rect() const { return rect_; }
  int margin_left = 0;
  int margin_right = 0;
  // The caption's left and right margins: on buttons wider than 200 pixels
  // when either margin is above 0, else none.
  int CaptionMarginLeft() const;
  int CaptionMarginRight() const;

  // The animation: the ramp of `interval` colours, stepped every 100 ms
  // unless the mouse is over the button.
  void StartAnimation(Rgb from, Rgb to, int interval);
  // Off: the first colour of the ramp when it has more than one, else none.
  bool StopAnimation(Rgb* background);
  bool animating() const { return animating_; }
  // One tick: the colour to paint, false while hovered (nothing to paint).
  bool Tick(Rgb* background);
  int animation_index() const { return index_; }

 private:
  std::string active_, inactive_, caption_;
  bool caption_visible_ = false;
  bool enabled_ = true;
  bool hover_ = false;
  ButtonRect rect_;
  bool animating_ = false;
  std::vector<Rgb> ramp_;
  int index_ = 0;
  bool forward_ = true;
};

}  // namespace tav
