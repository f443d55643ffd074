/*
 * Builds the debug log frame and connects it to the log engine. In debug log mode,
 * ConnectDebugLogWindow registers a handler that creates the single TDebugForm on its first call
 * and hands it the lines to show; DisconnectDebugLogWindow removes the handler and destroys the
 * frame. The frame's bound buttons copy or clear the log text through the clipboard helpers and
 * FilteredLogText.
 */
#include "ui/debug_log_window_view.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "core/log_engine.h"
#include "ui/debug_log_filter.h"

namespace tav {

namespace {

// Returns empty when the clipboard cannot be opened or holds no text.
std::string ClipboardText() {
  std::string text;
  if (wxTheClipboard->Open()) {
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data))
      text = data.GetText().ToStdString(wxConvUTF8);
    wxTheClipboard->Close();
  }
  return text;
}

void SetClipboardText(const std::string& text) {
  if (wxTheClipboard->Open()) {
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    wxTheClipboard->Close();
  }
}

// The one window: made on first use, destroyed with the main window.
TDebugForm* g_window = nullptr;

}  // namespace

TDebugForm::TDebugForm()
    : wxFrame(nullptr,
              wxID_ANY,
              wxString(kDebugWindowCaption.data(), kDebugWindowCaption.size()) + " - " +
                  wxTheApp->GetAppDisplayName(),
              wxDefaultPosition,
              wxDefaultSize,
              wxDEFAULT_FRAME_STYLE,
              "TDebugForm") {
  SetFont(wxFont(wxFontInfo(9).FaceName("Tahoma")));
  auto* root = new wxPanel(this);
  auto* toolbar = new wxBoxSizer(wxHORIZONTAL);
  toolbar->AddStretchSpacer();
  for (const char* name : {"Create snapshot", "Vizualizer", "Speed", "Memory"})
    toolbar->Add(new wxButton(root, wxID_ANY, name), 0, wxALIGN_CENTER_VERTICAL);
  toolbar->Add(new wxCheckBox(root, wxID_ANY, "Stop logging"), 0, wxALIGN_CENTER_VERTICAL);
  filter_ = new wxTextCtrl(root, wxID_ANY, "", wxDefaultPosition, wxSize(120, -1));
  filter_->SetName("filter");
  toolbar->Add(filter_, 0, wxALIGN_CENTER_VERTICAL);
  auto button = [&](const char* caption, void (TDebugForm::*action)()) {
    auto* b = new wxButton(root, wxID_ANY, caption);
    // Each bound button calls its member through the pointer-to-member given to this helper.
    b->Bind(wxEVT_BUTTON, [this, action](wxCommandEvent&) { (this->*action)(); });
    toolbar->Add(b, 0, wxALIGN_CENTER_VERTICAL);
  };
  button("Copy filtered", &TDebugForm::CopyFiltered);
  button("Copy all", &TDebugForm::CopyAll);
  button("Clear all", &TDebugForm::ClearAll);
  const wxFont mono(
      wxFontInfo(wxSize(0, 12)).FaceName("Courier New").Family(wxFONTFAMILY_TELETYPE));
  log_ = new wxTextCtrl(root, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                        wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL | wxTE_DONTWRAP);
  log_->SetFont(mono);
  log_->SetName("log");
  lower_ = new wxTextCtrl(root, wxID_ANY, "", wxDefaultPosition, wxSize(-1, 97),
                          wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL);
  lower_->SetFont(mono);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(toolbar, 0, wxEXPAND);
  column->Add(log_, 1, wxEXPAND);
  column->AddSpacer(5);
  column->Add(lower_, 0, wxEXPAND);
  root->SetSizer(column);
  SetClientSize(711, 297);
  // Closing only hides it: it lives until the program ends.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
    // A close that can be vetoed only hides the frame; one that cannot be vetoed goes on to the
    // default handling.
    if (event.CanVeto()) {
      Hide();
      return;
    }
    event.Skip();
  });
}

void TDebugForm::ShowLog(const std::vector<std::string>& lines) {
  // An empty list keeps the current text; ChangeValue sets the text without sending a text-changed
  // event.
  if (!lines.empty()) {
    wxString text;
    for (const std::string& line : lines)
      text += wxString::FromUTF8(line) + "\n";
    log_->ChangeValue(text);
  }
  // Both views scroll to their ends so the newest lines are in view.
  log_->ShowPosition(log_->GetLastPosition());
  lower_->ShowPosition(lower_->GetLastPosition());
  Show();
  Raise();
}

void TDebugForm::CopyFiltered() {
  // The clipboard is read as an argument, before SetClipboardText overwrites it, so an empty
  // filter edit filters by what the clipboard held.
  SetClipboardText(FilteredLogText(log_->GetValue().ToStdString(wxConvUTF8),
                                   filter_->GetValue().ToStdString(wxConvUTF8), ClipboardText()));
}

void TDebugForm::CopyAll() {
  SetClipboardText(log_->GetValue().ToStdString(wxConvUTF8));
}

void TDebugForm::ClearAll() {
  log_->Clear();
  lower_->Clear();
}

void ConnectDebugLogWindow() {
  if (!IsDebugLogMode())
    return;
  XLog::SetDebugWindowHandler([](const std::vector<std::string>& lines) {
    // The frame is created lazily, so it exists only once the log engine first asks to show lines.
    if (!g_window)
      g_window = new TDebugForm;
    g_window->ShowLog(lines);
  });
}

}  // namespace tav

namespace tav {

void DisconnectDebugLogWindow() {
  // The handler is removed first, so no later log call can create a new frame after this one is
  // destroyed.
  XLog::SetDebugWindowHandler(nullptr);
  if (g_window) {
    g_window->Destroy();
    g_window = nullptr;
  }
}

TDebugForm* DebugLogWindow() {
  return g_window;
}

}  // namespace tav
