/*
 * Keeps the table of picture-dialog layouts and finds an entry by kind, builds the restore
 * warning's lines from the language file, and puts the main window's guards in front of
 * ShowFormQuestion. The table is built once, on the first call to Layouts(), and lives until the
 * program ends. TFormParent keeps a reference into it, so the table must never be rebuilt or
 * changed.
 */
#include "ui/message_dialogs.h"

#include "core/language_text.h"
#include "core/log_engine.h"

namespace tav {

namespace {

// Captions shared by several layouts, as section, key and English fallback; the language file's
// text replaces the fallback when it has one.
constexpr LanguageText kOk{"Buttons", "OK", "OK"};
constexpr LanguageText kYes{"Buttons", "Yes", "Yes"};
constexpr LanguageText kNo{"Buttons", "No", "No"};
constexpr LanguageText kCancel{"Buttons", "Cancel", "Cancel"};

// A function-local static, so the references handed out by GetDialogLayout stay valid for as long
// as the dialogs that hold them.
const std::vector<DialogLayout>& Layouts() {
  // Each entry lists kind, class name, background, title, buttons from left to right, preset
  // result, escape_closes and caption height. The OK/Cancel entry gives Cancel 1 and OK 2, with a
  // preset of 1, so only OK yields 2. Please-wait has no buttons, and Escape does not close it.
  static const std::vector<DialogLayout> layouts = {
      {DialogKind::kInformation,
       "TForm3a",
       "Form3",
       {"Buttons", "Information", "Information"},
       {{"ButtonOkay99x29", kOk, 1, true}},
       1,
       true,
       36},
      {DialogKind::kYesNo,
       "TForm3b",
       "Form3",
       {"Buttons", "Confirmation", "Confirmation"},
       {{"ButtonOkay99x29", kYes, kDialogYes, true}, {"ButtonCancel99x29", kNo, kDialogNo, false}},
       kDialogNo,
       true,
       36},
      {DialogKind::kOkCancel,
       "TForm3e",
       "Form3",
       {"Buttons", "Confirmation", "Confirmation"},
       {{"ButtonCancel152x29", kCancel, 1, false}, {"ButtonOkay152x29", kOk, 2, true}},
       1,
       true,
       36},
      {DialogKind::kPleaseWait,
       "TForm3c",
       "Form3",
       {"Panel3", "PleaseWait", "Please wait"},
       {},
       0,
       false,
       40},
      {DialogKind::kRestoreWarning,
       "TForm3d",
       "Form3d",
       {"Buttons", "Attention", "Attention"},
       {{"ButtonOkay99x29", kYes, kDialogYes, true}, {"ButtonCancel99x29", kNo, kDialogNo, false}},
       kDialogNo,
       true,
       40},
      {DialogKind::kDetails,
       "TForm1b",
       "Form1b",
       {"Buttons", "Details", "Details"},
       {{"ButtonOkay99x29", kOk, 1, true}},
       1,
       true,
       48},
  };
  return layouts;
}

}  // namespace

// Linear scan; a kind with no entry gets the first entry, the information layout, and no error.
const DialogLayout& GetDialogLayout(DialogKind kind) {
  for (const DialogLayout& layout : Layouts()) {
    if (layout.kind == kind)
      return layout;
  }
  return Layouts().front();
}

// Keep this order: RestoreWarningDialog puts a blank line before the third entry, between the
// versions and the warning.
std::vector<std::string> RestoreWarningLines(std::string_view current_version,
                                             std::string_view backup_version) {
  return {
      ReadString("Panel3", "RestoreMessage1", "Current Windows version") + ": " +
          WindowsVersionText(current_version),
      ReadString("Panel3", "RestoreMessage2", "Backuped driver Windows version") + ": " +
          WindowsVersionText(backup_version),
      ReadString("Panel3", "RestoreMessage3",
                 "We NOT reccomend your use this driver for current Windows version."),
      ReadString("Panel3", "RestoreMessage4", "Are you sure to install this driver?"),
  };
}

int ShowWindowQuestion(UserDialogs& dialogs,
                       std::string_view text,
                       int kind,
                       bool restart_during_install,
                       bool information_showing,
                       std::string_view text_on_screen) {
  // Checked first, so during an installation's session end the question is dropped without a log
  // line.
  if (restart_during_install)
    return 0;
  // Both texts are logged to show which question was dropped; the caller gets the same 0 as in the
  // case above.
  if (information_showing) {
    XLog::Error("ShowFormQuestion", "Already showing", 0,
                "New: " + std::string(text) + ", Current: " + std::string(text_on_screen));
    return 0;
  }
  return ShowFormQuestion(dialogs, text, kind);
}

}  // namespace tav
