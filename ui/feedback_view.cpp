/*
 * Builds the feedback panel: a title, a two-column grid of captions and inputs, a multi-line
 * comment below, and Cancel and Send centred at the bottom. The panel wires itself to its
 * FeedbackForm by installing on_buttons_changed and on_close and forwarding each click. It keeps
 * only a reference to the form.
 */
#include "ui/feedback_view.h"

#include <wx/sizer.h>

#include "ui/form_style.h"

namespace tav {

FeedbackView::FeedbackView(wxWindow* parent, FeedbackForm& form, std::function<void()> closed)
    : wxPanel(parent, wxID_ANY), form_(form) {
  StylePage(this);
  const FeedbackTexts& t = form.texts();
  auto* column = new wxBoxSizer(wxVERTICAL);
  title = new wxStaticText(this, wxID_ANY, Wx(t.title));
  StyleTitle(title);
  column->Add(title, 0, wxBOTTOM, 12);
  // Two columns with 6 px vertical and 12 px horizontal gaps; column 1 grows, so the inputs
  // stretch with the panel.
  auto* grid = new wxFlexGridSizer(2, 6, 12);
  grid->AddGrowableCol(1);
  auto caption = [&](const std::string& text) {
    grid->Add(new wxStaticText(this, wxID_ANY, Wx(text)), 0, wxALIGN_CENTER_VERTICAL);
  };
  caption(t.name);
  name = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(320, -1));
  grid->Add(name, 1, wxEXPAND);
  caption(t.email);
  email = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(320, -1));
  grid->Add(email, 1, wxEXPAND);
  caption(t.device);
  device = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(320, -1));
  for (const std::string& d : form.devices())
    device->Append(Wx(d));
  // No device is preselected, so GetSelection gives wxNOT_FOUND (-1), which Send treats as no
  // device.
  device->SetSelection(wxNOT_FOUND);
  grid->Add(device, 1, wxEXPAND);
  caption(t.comment);
  // An empty cell next to the Comment caption keeps the grid's pairs aligned; the memo itself
  // spans the full width below.
  grid->AddSpacer(0);
  column->Add(grid, 0, wxEXPAND | wxBOTTOM, 4);
  comment = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(464, 88), wxTE_MULTILINE);
  // Proportion 1 gives the comment all extra height.
  column->Add(comment, 1, wxEXPAND | wxBOTTOM, 12);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  cancel = new wxButton(this, wxID_CANCEL, Wx(t.cancel), wxDefaultPosition, wxSize(160, 29));
  send = new wxButton(this, wxID_OK, Wx(t.send), wxDefaultPosition, wxSize(160, 29));
  buttons->Add(cancel, 0, wxRIGHT, 8);
  buttons->Add(send, 0);
  column->Add(buttons, 0, wxALIGN_CENTER);
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(column, 1, wxEXPAND | wxALL, 20);
  SetSizerAndFit(outer);
  // Tab order of the form: name, e-mail, comment, device.
  comment->MoveAfterInTabOrder(email);
  device->MoveAfterInTabOrder(comment);

  // Both buttons follow the form's one sending flag.
  form_.on_buttons_changed = [this] {
    send->Enable(form_.ButtonsEnabled());
    cancel->Enable(form_.ButtonsEnabled());
  };
  form_.on_close = std::move(closed);
  // The texts are read at click time and converted to UTF-8; the selection index goes to the form
  // unchanged.
  send->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    form_.Send(Utf8(name->GetValue()), Utf8(email->GetValue()), device->GetSelection(),
               Utf8(comment->GetValue()));
  });
  cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { form_.Cancel(); });
}

}  // namespace tav
