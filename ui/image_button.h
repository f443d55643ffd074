// TImageButton: a button drawn from two pictures (normal and hover) with a
// white caption, an optional background colour animation; and
// TImageProgressBar: a flat bar painted from three colours with a centred
// caption. Both are placed in code by the windows that use them.
#pragma once

#include <wx/timer.h>

#include <string>
#include <string_view>

#include "ui/image_button_model.h"
#include "ui/image_progress_bar_model.h"
#include "ui/skin_controls.h"

namespace tav {

class TImageButton : public SkinControl {
 public:
  TImageButton(wxWindow* parent,
               wxWindowID id,
               const wxPoint& pos,
               const wxString& name = "TImageButton");

  void SetImageActiveResID(std::string_view name);
  void SetImageInactiveResID(std::string_view name);
  void SetCaption(const std::string& caption);
  void SetCaptionFont(const wxFont& font);
  bool Enable(bool enable = true) override;
  void SetAnimation(bool on, const wxColour& from, const wxColour& to, int interval = 30);
  void SetMargins(int left, int right);

  const ImageButtonModel& model() const { return model_; }
  void Draw(wxDC& dc) override;

 private:
  void OnTick(wxTimerEvent& event);
  void OnHover(wxMouseEvent& event);

  ImageButtonModel model_;
  wxFont font_;
  wxTimer timer_;
  bool own_background_ = false;
  wxColour background_;
};

inline constexpr uint32_t kNoBorderColour = 0x1FFFFFFF;

class TImageProgressBar : public wxWindow {
 public:
  TImageProgressBar(wxWindow* parent,
                    wxWindowID id,
                    const wxPoint& pos,
                    const wxSize& size = wxSize(75, 25),
                    const wxString& name = "TImageProgressBar");
  void SetMax(int max);
  void SetPosition(int position);
  void Reset();
  void SetCaption(const std::string& caption);
  void SetColours(const wxColour& empty, const wxColour& filled, const wxColour& border);
  // No frame.
  void SetNoBorder() { border_ = false; }

  const ImageProgressBarModel& model() const { return model_; }
  const std::string& caption() const { return caption_; }
  int paints() const { return paints_; }
  // Paints the bar into any dc (screen or picture).
  void Draw(wxDC& dc);

 private:
  void Repaint(bool force);
  void OnPaint(wxPaintEvent& event);

  ImageProgressBarModel model_;
  std::string caption_;
  wxColour empty_ = skin::kSeparator;
  wxColour filled_ = skin::kAccent;
  wxColour border_colour_ = skin::kSecondary;
  bool border_ = true;
  int paints_ = 0;
};

}  // namespace tav
