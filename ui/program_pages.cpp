#include "ui/program_pages.h"

#include <wx/dialog.h>
#include <wx/sizer.h>

#include <memory>

#include "ui/feedback_form.h"
#include "ui/feedback_mail.h"
#include "ui/feedback_view.h"
#include "ui/settings_page_host.h"
#include "ui/settings_view.h"

namespace tav {

namespace {

TForm1a* MainWindowOf(wxWindow* window) {
  return dynamic_cast<TForm1a*>(wxGetTopLevelParent(window));
}

// Owns what the settings views hold on to for as long as they live: the
// window's dialogs and the way back to the Scan tab.
class SettingsPageFrame : public wxPanel {
 public:
  SettingsPageFrame(wxWindow* parent, TForm1a& window)
      : wxPanel(parent, wxID_ANY, kPagePlace, kPageSize),
        host_{window.dialogs(), [&window] { window.ShowStatusPage(); }, {}} {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new SettingsView(this, host_), 1, wxEXPAND);
    SetSizer(column);
    Layout();
  }

 private:
  SettingsPageHost host_;
};

void ShowFeedbackForm(wxWindow* owner) {
  TForm1a* window = MainWindowOf(owner);
  if (!window)
    return;
  FeedbackForm form(window->dialogs(), ReadFeedbackMailSettings(),
                    FeedbackDeviceListOfWorkFolder());
  wxDialog dialog(window, wxID_ANY, wxString::FromUTF8(form.texts().title), wxDefaultPosition,
                  wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "TFeedbackForm");
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new FeedbackView(&dialog, form, [&dialog] { dialog.EndModal(wxID_OK); }), 1,
              wxEXPAND);
  dialog.SetSizerAndFit(column);
  dialog.CentreOnParent();
  dialog.ShowModal();
}

}  // namespace

MainWindowPages ProgramMainWindowPages() {
  MainWindowPages pages = DefaultMainWindowPages();
  pages.settings = [](wxWindow* parent) -> wxWindow* {
    TForm1a* window = MainWindowOf(parent);
    if (!window)
      return nullptr;
    return new SettingsPageFrame(parent, *window);
  };
  pages.feedback = ShowFeedbackForm;
  return pages;
}

}  // namespace tav
