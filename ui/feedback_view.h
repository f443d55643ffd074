// The feedback form as a plain wx panel over its logic
// (ui/feedback_form.h): name, e-mail, the device concerned, the comment,
// Send and Cancel. While the mail is on its way both buttons are disabled
// and the rest of the form stays usable.
#pragma once

#include <functional>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/feedback_form.h"

namespace tav {

class FeedbackView : public wxPanel {
 public:
  // closed runs when the form is done (sent, or Cancel): the host then
  // closes the window around it.
  FeedbackView(wxWindow* parent, FeedbackForm& form, std::function<void()> closed);

  wxStaticText* title = nullptr;  // ActionLabel
  wxTextCtrl* name = nullptr;     // Edit1
  wxTextCtrl* email = nullptr;    // Edit2
  wxChoice* device = nullptr;     // Box1
  wxTextCtrl* comment = nullptr;  // InfoList
  wxButton* send = nullptr;       // Button1
  wxButton* cancel = nullptr;     // Button2

 private:
  FeedbackForm& form_;
};

}  // namespace tav
