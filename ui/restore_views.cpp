/*
 * Builds four pages on top of WizardPage: two restore steps, the restore run and backup deletion.
 * Each page is laid out at fixed pixel positions, with header captions over a CheckListView. Each
 * view holds a reference to its model and forwards clicks and list events to it. It then copies
 * the model's rows, check states and enabled flags back into the controls through Fill or
 * SyncChecks. RestoreRunView instead keeps a RestoreRun pointer from Start to Stop, and each Sync
 * copies the run's progress, restored count and per-row status onto the page.
 */
#include "ui/restore_views.h"

#include "backup/backup_texts.h"

namespace tav {

namespace {

constexpr LanguageText kTitle1{"Panel3", "Step1", "Step 1"};
constexpr LanguageText kTitle2{"Panel3", "Step2", "Step 2"};
constexpr LanguageText kTitle3{"Panel3", "Step3", "Step 3"};
constexpr LanguageText kHint2{"Panel3", "RestoreHint1", "Select the drivers you wish to restore"};
constexpr LanguageText kHint3{"Panel3", "RestoreHint3", "Restoring selected drivers"};
constexpr LanguageText kDeleteTitle{"Panel3", "Action3b", "Delete Backups"};
constexpr LanguageText kDeleteHint{"Panel3", "DeleteBackupHint",
                                   "Select the backups you wish to delete and click Delete"};
constexpr LanguageText kBackupName{"Panel3", "BackupResult2", "Backup name"};
constexpr LanguageText kBackupDate{"Panel2", "Date", "Backup date"};
constexpr LanguageText kDevice{"Panel3", "Device", "Device"};
constexpr LanguageText kType{"Panel3", "Type", "Type"};
constexpr LanguageText kStatus{"Panel1", "DriverStatus", "Status"};
constexpr LanguageText kDriversRestored{"Panel3", "Restored", "Drivers restored"};
constexpr LanguageText kCheckAll{"Buttons", "CheckAll", "Check all"};
constexpr LanguageText kUncheckAll{"Buttons", "UncheckAll", "Uncheck all"};
constexpr LanguageText kNext{"Buttons", "Next", "Next"};
constexpr LanguageText kCancel{"Buttons", "Cancel", "Cancel"};
constexpr LanguageText kRestoreDrivers{"Panel3", "RestoreDrivers", "Restore drivers"};
constexpr LanguageText kDelete{"Panel3", "Delete", "Delete"};

// Shared left edge of lists, links and header captions.
constexpr int kLeft = 16;
// Shared place of the Cancel and Delete buttons.
const wxPoint kButtonPlace(630, 462);

// Places captions side by side from kLeft: each caption is inset 6 pixels into its column, and the
// next column starts width pixels later. Example: widths 560 and 206 put captions at x 22 and 582.
void Headers(WizardPage* page, int y, std::initializer_list<std::pair<int, std::string>> columns) {
  int x = kLeft;
  for (const auto& [width, caption] : columns) {
    page->AddGrey(wxRect(x + 6, y, width - 6, 18), caption);
    x += width;
  }
}

}  // namespace

RestoreBackupsView::RestoreBackupsView(wxWindow* parent,
                                       RestoreBackupsPage& model,
                                       std::function<void(const std::string&)> next)
    : WizardPage(parent, "Panel3E", "icon_restore", Say(kTitle1), Say(backup_text::kSelectRestore)),
      model_(model) {
  Headers(this, 76, {{560, Say(kBackupName)}, {206, Say(kBackupDate)}});
  // The list's width of 766 equals the sum of the two header widths, 560 and 206.
  list_ = new CheckListView(this, wxRect(kLeft, 96, 766, 350), "Panel3EInfoList", false, {560});
  next_ = AddButton("ButtonAction140x28", wxPoint(642, 462), Say(kNext), "Panel3EButton1");
  // The model turns the selection into a backup name; an empty name means no step is taken, so the
  // callback only receives non-empty names.
  next_->Bind(wxEVT_BUTTON, [this, next](wxCommandEvent&) {
    const std::string backup = model_.Next(list_->selected());
    if (!backup.empty())
      next(backup);
  });
}

void RestoreBackupsView::Fill() {
  std::vector<CheckListItem> items;
  for (const BackupListRow& row : model_.rows())
    items.push_back({{row.caption, row.backup_date}, -1, false, false});
  list_->SetItems(std::move(items));
  next_->Enable(model_.next_enabled());
}

RestoreDriversView::RestoreDriversView(wxWindow* parent,
                                       RestoreDriversPage& model,
                                       std::function<void()> restore)
    : WizardPage(parent, "Panel3F", "icon_restore", Say(kTitle2), Say(kHint2)),
      model_(model),
      details_(this, wxPoint(508, 96)) {
  Headers(this, 76, {{250, Say(kDevice)}, {120, Say(kBackupDate)}, {104, Say(kType)}});
  list_ = new CheckListView(this, wxRect(kLeft, 96, 474, 350), "Panel3FInfoList", true, {250, 120});
  check_ = AddLink(wxRect(kLeft, 462, 120, 22), Say(kCheckAll), "Panel3FLabel4");
  uncheck_ = AddLink(wxRect(kLeft + 124, 462, 120, 22), Say(kUncheckAll), "Panel3FLabel5");
  restore_ = AddButton("ButtonBackup", wxPoint(602, 462), Say(kRestoreDrivers), "Panel3FButton1");
  // The model learns the new selection first, so ShowDetails reads that selection's details.
  list_->on_select = [this](int index) {
    model_.Select(index);
    ShowDetails();
  };
  list_->on_check = [this](int index, bool checked) { model_.SetChecked(index, checked); };
  // One loop binds both links: Check all passes true and Uncheck all passes false. SyncChecks then
  // copies the model's checks back, so the list shows what the model accepted.
  for (bool checked : {true, false}) {
    (checked ? check_ : uncheck_)->Bind(wxEVT_BUTTON, [this, checked](wxCommandEvent&) {
      model_.CheckAll(checked);
      SyncChecks();
    });
  }
  // The model's verdict is taken before the checks are synced, and the restore callback runs only
  // when the model says to run.
  restore_->Bind(wxEVT_BUTTON, [this, restore](wxCommandEvent&) {
    const bool run = model_.RestoreDrivers();
    SyncChecks();
    if (run)
      restore();
  });
}

void RestoreDriversView::Fill() {
  std::vector<CheckListItem> items;
  for (const RestoreDriverRow& row : model_.rows())
    items.push_back({{row.driver, row.backup_date, row.type_text}, -1, row.checked, false});
  list_->SetItems(std::move(items));
  const bool enable = model_.buttons_enabled();
  EnableLink(check_, enable);
  EnableLink(uncheck_, enable);
  restore_->Enable(enable);
  // After a refill the details block is refreshed from the model's current selection.
  ShowDetails();
}

// Sets each list item's check from the model row with the same index; Fill builds one item per
// row, so the indices line up.
void RestoreDriversView::SyncChecks() {
  for (size_t i = 0; i < model_.rows().size(); ++i)
    list_->SetChecked(static_cast<int>(i), model_.rows()[i].checked);
}

void RestoreDriversView::ShowDetails() {
  const RestoreDriversPage::Details& d = model_.details();
  details_.Show(d.device, d.driver_date, d.driver_version, d.producer);
}

RestoreRunView::RestoreRunView(wxWindow* parent, std::function<void()> cancel)
    : WizardPage(parent, "Panel3G", "icon_restore", Say(kTitle3), Say(kHint3)) {
  bar_ = new TImageProgressBar(this, wxID_ANY, wxPoint(kLeft, 96),
                               wxSize(kProgressBarFullWidth, 18), "Panel3GBar");
  // The maximum equals the bar's pixel width, so the run's bar_width value maps straight onto bar
  // positions.
  bar_->SetMax(kProgressBarFullWidth);
  restored_ = AddLine(wxRect(530, 94, 252, 20), "");
  Headers(this, 136, {{420, Say(kDevice)}, {180, Say(kBackupDate)}, {166, Say(kStatus)}});
  list_ = new CheckListView(this, wxRect(kLeft, 156, 766, 290), "Panel3GList", false, {420, 180});
  auto* button = AddButton("ButtonCancel152x29", kButtonPlace, Say(kCancel), "Panel3GButton1");
  button->Bind(wxEVT_BUTTON, [cancel](wxCommandEvent&) { cancel(); });
}

// The run is not owned; Sync reads it until Stop clears the pointer. Bar, list and count are reset
// so a new run starts from empty.
void RestoreRunView::Start(RestoreRun* run) {
  run_ = run;
  bar_->Reset();
  bar_->SetPosition(0);
  list_->SetItems({});
  SetText(restored_, Say(kDriversRestored) + ": 0");
}

void RestoreRunView::Sync() {
  // Without a started run Sync has no effect, so calls after Stop change nothing.
  if (!run_)
    return;
  bar_->SetPosition(run_->bar_width());
  SetText(restored_, Say(kDriversRestored) + ": " + std::to_string(run_->restored()));
  const std::vector<RestoreRun::Row>& rows = run_->rows();
  // Rows beyond the list's end are appended; existing items only get their third cell rewritten
  // when the status differs. Example: with 3 items and 5 run rows, rows 3 and 4 are added and rows
  // 0 to 2 are updated only where their status changed.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i >= list_->items().size())
      list_->AddItem({{rows[i].driver, rows[i].backup_date, rows[i].status}, -1, false, false});
    else if (list_->items()[i].cells.size() < 3 || list_->items()[i].cells[2] != rows[i].status)
      list_->SetCell(static_cast<int>(i), 2, rows[i].status);
  }
  // Repaints at once, so progress shows before control returns to the event loop.
  Update();
}

// One last Sync leaves the final count and statuses on screen before the pointer is dropped.
void RestoreRunView::Stop() {
  Sync();
  run_ = nullptr;
}

BackupDeletionView::BackupDeletionView(wxWindow* parent,
                                       BackupDeletionPage& model,
                                       std::function<void()> deleted)
    : WizardPage(parent, "Panel3H", "icon_delete", Say(kDeleteTitle), Say(kDeleteHint)),
      model_(model) {
  Headers(this, 76, {{560, Say(kBackupName)}, {206, Say(kBackupDate)}});
  list_ = new CheckListView(this, wxRect(kLeft, 96, 766, 350), "Panel3HInfoList", true, {560});
  check_ = AddLink(wxRect(kLeft, 462, 120, 22), Say(kCheckAll), "Panel3HLabel2");
  uncheck_ = AddLink(wxRect(kLeft + 124, 462, 120, 22), Say(kUncheckAll), "Panel3HLabel3");
  delete_ = AddButton("ButtonCancel152x29", kButtonPlace, Say(kDelete), "Panel3HButton1");
  list_->on_select = [this](int index) { model_.Select(index); };
  list_->on_check = [this](int index, bool checked) { model_.SetChecked(index, checked); };
  for (bool checked : {true, false}) {
    (checked ? check_ : uncheck_)->Bind(wxEVT_BUTTON, [this, checked](wxCommandEvent&) {
      model_.CheckAll(checked);
      SyncChecks();
    });
  }
  // Links and button are disabled while the model deletes. Fill then rebuilds the list from the
  // remaining rows and restores the enabled state from the model. The model's selection is
  // reapplied before the owner is told.
  delete_->Bind(wxEVT_BUTTON, [this, deleted](wxCommandEvent&) {
    EnableLink(check_, false);
    EnableLink(uncheck_, false);
    delete_->Enable(false);
    model_.Delete();
    Fill();
    list_->Select(model_.selected());
    deleted();
  });
}

void BackupDeletionView::Fill() {
  std::vector<CheckListItem> items;
  for (const BackupListRow& row : model_.rows())
    items.push_back({{row.caption, row.backup_date}, -1, row.checked, false});
  // Unlike the first restore step, these rows carry their check state into the list.
  list_->SetItems(std::move(items));
  const bool enable = model_.buttons_enabled();
  EnableLink(check_, enable);
  EnableLink(uncheck_, enable);
  delete_->Enable(enable);
}

void BackupDeletionView::SyncChecks() {
  for (size_t i = 0; i < model_.rows().size(); ++i)
    list_->SetChecked(static_cast<int>(i), model_.rows()[i].checked);
}

}  // namespace tav
