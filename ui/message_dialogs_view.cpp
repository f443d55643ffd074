/*
 * Puts the picture dialogs on screen with wxWidgets. TFormParent looks up its kind's layout and
 * sizes itself to the background picture. It draws the white title, an empty message text and the
 * buttons, and it handles Escape, closing and dragging by the top band. The please-wait,
 * restore-warning and details dialogs add their content on that base. WxUserDialogs keeps the
 * information and yes/no dialogs for reuse, makes the please-wait dialog when it starts and
 * destroys it when it stops, and builds every other dialog on the stack for one question.
 */
#include "ui/message_dialogs_view.h"

#include <wx/dirdlg.h>
#include <wx/listctrl.h>

#include "core/language_text.h"
#include "platform/file_system.h"
#include "ui/artwork.h"

namespace tav {

namespace {

// Reads the text from the language file, with the English fallback.
std::string Text(const LanguageText& text) {
  return ReadString(text.section, text.key, text.english);
}

// Where the buttons lie in each background, left to right.
std::vector<wxPoint> ButtonPlaces(const DialogLayout& layout) {
  // The Form3d and Form1b backgrounds have their own button spots. Every other layout uses the
  // Form3 spots at y 157.
  if (layout.background == "Form3d")
    return {{143, 208}, {258, 208}};
  if (layout.background == "Form1b")
    return {{210, 288}};
  if (layout.buttons.empty())
    return {};
  if (layout.buttons.size() == 1)
    return {{160, 157}};
  // The 152-wide pair starts further left so both fit. kOkCancel's first picture
  // "ButtonCancel152x29" contains "152", which gives x 50 and 218; the 99-wide Yes/No pair gets
  // 103 and 218.
  if (layout.buttons.front().picture.find("152") != std::string_view::npos)
    return {{50, 157}, {218, 157}};
  return {{103, 157}, {218, 157}};
}

}  // namespace

// Only the please-wait dialog stays on top. The window's name is the layout's class name, so a
// search by name can find the dialog.
TFormParent::TFormParent(wxWindow* owner, DialogKind kind)
    : wxDialog(owner,
               wxID_ANY,
               "",
               wxDefaultPosition,
               wxDefaultSize,
               wxBORDER_NONE | (kind == DialogKind::kPleaseWait ? wxSTAY_ON_TOP : 0),
               wxString(GetDialogLayout(kind).class_name.data(),
                        GetDialogLayout(kind).class_name.size())),
      layout_(GetDialogLayout(kind)) {
  // The background picture's size sets the client size, and every rectangle below is placed inside
  // it.
  const wxSize size = Artwork::Size(layout_.background);
  SetClientSize(size);
  SetTitle(wxString::FromUTF8(Text(layout_.title)));
  body_ = new SkinPanel(this, wxPoint(0, 0), size, "body", skin::kNavy);
  body_->SetBackgroundPicture(layout_.background);
  TextStyle title;
  title.points = 10;
  title.bold = true;
  title.colour = skin::kWhite;
  title.align = wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL;
  // A 36-pixel title band with 16-pixel margins on each side. Layouts with a caption height of 40
  // or 48 drag from a slightly taller band.
  body_->AddText(wxRect(16, 0, size.x - 32, 36), Text(layout_.title), title);
  TextStyle message;
  message.wrap = true;
  message.align = wxALIGN_CENTER;
  // The message starts empty; the index kept here lets SetMessage replace it later.
  message_text_ = body_->AddText(MessageArea(), "", message);
  AddButtons();
  // A char hook sees Escape before the focused button does.
  Bind(wxEVT_CHAR_HOOK, &TFormParent::OnKey, this);
  Bind(wxEVT_CLOSE_WINDOW, &TFormParent::OnClose, this);
  // The body panel covers the whole client area, so the mouse events arrive there and not at the
  // dialog.
  body_->Bind(wxEVT_LEFT_DOWN, &TFormParent::OnMouse, this);
  body_->Bind(wxEVT_LEFT_UP, &TFormParent::OnMouse, this);
  body_->Bind(wxEVT_MOTION, &TFormParent::OnMouse, this);
  CentreOnScreen();
}

// Form3 dialogs keep the message in a 100-pixel-high box under the title. The larger backgrounds
// shift it right to x 76 and allow 140 pixels.
wxRect TFormParent::MessageArea() const {
  const wxSize size = Artwork::Size(layout_.background);
  if (layout_.background == "Form3")
    return wxRect(24, 40, size.x - 48, 100);
  return wxRect(76, 48, size.x - 96, 140);
}

void TFormParent::AddButtons() {
  const std::vector<wxPoint> places = ButtonPlaces(layout_);
  // Stops at the shorter list, so a button without a spot is never created.
  for (size_t i = 0; i < layout_.buttons.size() && i < places.size(); ++i) {
    const DialogButton& b = layout_.buttons[i];
    // The button's window name is its caption key, so kYes makes a button named "Yes".
    auto* button = new PictureButton(body_, wxID_ANY, b.picture, places[i], Text(b.caption),
                                     wxString(b.caption.key.data(), b.caption.key.size()));
    const int result = b.result;
    button->Bind(wxEVT_BUTTON, [this, result](wxCommandEvent&) {
      // A dialog shown without ShowModal cannot EndModal, so the button hides it instead.
      if (IsModal())
        EndModal(result);
      else
        Hide();
    });
    if (b.positive)
      button->SetFocus();
  }
}

void TFormParent::SetMessage(const std::string& text) {
  message_ = text;
  body_->SetText(message_text_, text);
}

int TFormParent::ShowModal() {
  // Only the positive button changes the preset answer.
  return wxDialog::ShowModal();
}

// Escape is swallowed even when it does not close anything; dialogs without escape_closes, or
// shown without ShowModal, ignore it.
void TFormParent::OnKey(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    if (layout_.escape_closes && IsModal())
      EndModal(layout_.preset_result);
    return;
  }
  event.Skip();
}

// Closing a modal dialog answers with the preset result; otherwise the default close handling
// runs.
void TFormParent::OnClose(wxCloseEvent& event) {
  if (IsModal()) {
    EndModal(layout_.preset_result);
    return;
  }
  event.Skip();
}

// The top area drags the dialog (the hit test answers "caption" there).
void TFormParent::OnMouse(wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  // A drag starts only in the top caption_height pixels. Capturing the mouse keeps the moves
  // arriving after the pointer leaves the dialog.
  if (type == wxEVT_LEFT_DOWN && event.GetPosition().y < layout_.caption_height) {
    dragging_ = true;
    drag_from_ = event.GetPosition();
    body_->CaptureMouse();
  } else if (type == wxEVT_LEFT_UP && dragging_) {
    dragging_ = false;
    if (body_->HasCapture())
      body_->ReleaseMouse();
  } else if (type == wxEVT_MOTION && dragging_) {
    // Keeps the grabbed point under the pointer on a borderless window. Grabbed at (100,10), the
    // pointer moves to client (120,15) while the client origin is at screen (300,200); (420,215)
    // minus (100,10) moves the dialog to (320,205).
    Move(ClientToScreen(event.GetPosition()) - drag_from_);
  }
  // Skipped so the panel's own mouse handling still runs.
  event.Skip();
}

PleaseWaitDialog::PleaseWaitDialog(wxWindow* owner)
    : TFormParent(owner, DialogKind::kPleaseWait), timer_(this) {
  frame_picture_ = body_->AddPicture("wait_12", wxPoint(194, 157));
  Bind(wxEVT_TIMER, &PleaseWaitDialog::OnTick, this);
}

// A fresh animation starts again at frame 12 and not stopped, even if the dialog was stopped
// before.
void PleaseWaitDialog::Start(const std::string& text) {
  SetMessage(text);
  animation_ = PleaseWaitAnimation();
  body_->SetPicture(frame_picture_, "wait_12");
  Show();
  Raise();
  timer_.Start(kPleaseWaitFrameMs);
}

void PleaseWaitDialog::Stop() {
  animation_.Stop();
  timer_.Stop();
  Hide();
}

// A tick that still arrives after Stop only stops the timer.
void PleaseWaitDialog::OnTick(wxTimerEvent&) {
  if (animation_.stopped()) {
    timer_.Stop();
    return;
  }
  animation_.Advance();
  // Two-digit names: 12 is "wait_12", then 11 down to 1 ("wait_01"), then back to 12.
  body_->SetPicture(frame_picture_,
                    wxString::Format("wait_%02d", animation_.frame()).ToStdString());
}

RestoreWarningDialog::RestoreWarningDialog(wxWindow* owner,
                                           std::string_view current_version,
                                           std::string_view backup_version)
    : TFormParent(owner, DialogKind::kRestoreWarning) {
  const std::vector<std::string> lines = RestoreWarningLines(current_version, backup_version);
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i)
    text += (i == 0 ? "" : i == 2 ? "\n\n" : "\n") + lines[i];
  TextStyle style;
  style.wrap = true;
  // The centred base message is emptied, and the joined text goes into its own wider, left-hand
  // box.
  body_->SetText(message_text_, "");
  body_->AddText(wxRect(76, 52, 400, 130), text, style);
}

DetailsDialog::DetailsDialog(wxWindow* owner, std::string_view key_path)
    : TFormParent(owner, DialogKind::kDetails) {
  list_ = new wxListCtrl(body_, wxID_ANY, wxPoint(16, 48), wxSize(488, 214),
                         wxLC_REPORT | wxLC_NO_HEADER | wxBORDER_SIMPLE);
  list_->AppendColumn("", wxLIST_FORMAT_LEFT, 150);
  list_->AppendColumn("", wxLIST_FORMAT_LEFT, 304);
  long row = 0;
  for (const std::string& line : KeyDetailsLines(key_path)) {
    // Splits at the first '='. "Version=2" gives "Version" and "2"; a line without '=' fills the
    // first column and leaves the second empty.
    const size_t eq = line.find('=');
    const long item = list_->InsertItem(row++, wxString::FromUTF8(line.substr(0, eq)));
    list_->SetItem(item, 1,
                   eq == std::string::npos ? wxString() : wxString::FromUTF8(line.substr(eq + 1)));
  }
}

WxUserDialogs::WxUserDialogs(wxWindow* owner) : owner_(owner) {
  // The two reused dialogs exist from the start.
  Recreate();
}

WxUserDialogs::~WxUserDialogs() {
  // wxWidgets windows go through Destroy, not delete; the please-wait dialog is destroyed too if
  // it was never stopped.
  for (wxWindow* w : {static_cast<wxWindow*>(information_), static_cast<wxWindow*>(confirmation_),
                      static_cast<wxWindow*>(please_wait_)}) {
    if (w)
      w->Destroy();
  }
}

// Both dialogs are destroyed and made again, so their titles and captions read the language file
// anew.
void WxUserDialogs::Recreate() {
  if (information_)
    information_->Destroy();
  if (confirmation_)
    confirmation_->Destroy();
  information_ = new TFormParent(owner_, DialogKind::kInformation);
  confirmation_ = new TFormParent(owner_, DialogKind::kYesNo);
}

void WxUserDialogs::ShowInformation(std::string_view text) {
  information_->SetMessage(std::string(text));
  information_->ShowModal();
}

bool WxUserDialogs::AskYesNo(std::string_view text) {
  confirmation_->SetMessage(std::string(text));
  // No, Escape and closing all give the preset kDialogNo, so only Yes returns true.
  return confirmation_->ShowModal() == kDialogYes;
}

bool WxUserDialogs::AskOkCancel(std::string_view text) {
  // A new dialog for each call; only the OK button returns 2.
  TFormParent question(owner_, DialogKind::kOkCancel);
  question.SetMessage(std::string(text));
  return question.ShowModal() == 2;
}

bool WxUserDialogs::AskRestoreWarning(std::string_view current_version,
                                      std::string_view backup_version) {
  RestoreWarningDialog warning(owner_, current_version, backup_version);
  return warning.ShowModal() == kDialogYes;
}

void WxUserDialogs::ShowKeyDetails(std::string_view key_path) {
  DetailsDialog details(owner_, key_path);
  details.ShowModal();
}

void WxUserDialogs::StartPleaseWait(std::string_view text) {
  // Made on the first call. A second start before a stop reuses the same dialog and restarts its
  // animation from frame 12.
  if (!please_wait_)
    please_wait_ = new PleaseWaitDialog(owner_);
  please_wait_->Start(std::string(text));
}

void WxUserDialogs::StopPleaseWait() {
  // Does nothing when no dialog was started. Destroying it means the next start builds a new one.
  if (!please_wait_)
    return;
  please_wait_->Stop();
  please_wait_->Destroy();
  please_wait_ = nullptr;
}

std::string WxUserDialogs::BrowseForFolder(std::string_view title,
                                           std::string_view initial_folder) {
  // The program's folders are the PC's: the browser shows where they lie
  // on this system and hands back the PC's path of the folder chosen.
  const std::string initial = platform::NativePath(initial_folder);
  wxDirDialog browser(owner_, wxString::FromUTF8(std::string(title)),
                      wxString::FromUTF8(initial.empty() ? std::string(initial_folder) : initial),
                      wxDD_DEFAULT_STYLE, wxDefaultPosition, wxDefaultSize, "BrowseForFolder");
  // Cancelling returns the initial folder unchanged, so the caller sees the same result as
  // choosing that folder.
  if (browser.ShowModal() != wxID_OK)
    return std::string(initial_folder);
  const std::string chosen =
      platform::WindowsPathFromNative(browser.GetPath().ToStdString(wxConvUTF8));
  // A folder outside the PC has no path there.
  return chosen.empty() ? std::string(initial_folder) : chosen;
}

bool WxUserDialogs::information_showing() const {
  // IsShown stays true while the dialog is modal, which is how ShowWindowQuestion detects an
  // information dialog already on screen.
  return information_ && information_->IsShown();
}

std::string WxUserDialogs::information_text() const {
  return information_ ? information_->message() : std::string();
}

bool WxUserDialogs::confirmation_showing() const {
  return confirmation_ && confirmation_->IsShown();
}

}  // namespace tav
