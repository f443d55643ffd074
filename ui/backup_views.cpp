#include "ui/backup_views.h"

#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "backup/backup_texts.h"

namespace tav {

namespace {

constexpr LanguageText kStep1{"Panel3", "Step1", "Step 1"};
constexpr LanguageText kStep1Hint{"Panel3", "Step1Hint", "Select the drivers you wish to backup"};
constexpr LanguageText kStep2{"Panel3", "Step2", "Step 2"};
constexpr LanguageText kStep2Hint{"Panel3", "Step2Hint", "Select name, location and backup type"};
constexpr LanguageText kStep3{"Panel3", "Step3", "Step 3"};
constexpr LanguageText kStep3Hint{"Panel3", "Step3Hint", "Backing up selected drivers"};
constexpr LanguageText kStep4Hint{"Panel3", "Step4Hint", "Click Close to end this task"};
constexpr LanguageText kDevice{"Panel3", "Device", "Device"};
constexpr LanguageText kDriverDate{"Panel3", "Date", "Driver date"};
constexpr LanguageText kDriverVersion{"Panel3", "Version", "Driver version"};
constexpr LanguageText kProducer{"Panel3", "Producer", "Producer"};
constexpr LanguageText kMoreInfo{"Panel3", "MoreInfo", "More info"};
constexpr LanguageText kAskGoogle{"Panel3", "AskGoogle", "Ask Google"};
constexpr LanguageText kCheckAll{"Buttons", "CheckAll", "Check all"};
constexpr LanguageText kUncheckAll{"Buttons", "UncheckAll", "Uncheck all"};
constexpr LanguageText kNext{"Buttons", "Next", "Next"};
constexpr LanguageText kCancel{"Buttons", "Cancel", "Cancel"};
constexpr LanguageText kClose{"Buttons", "Close", "Close"};
constexpr LanguageText kNameOfBackup{"Panel3", "BackupName", "Name of backup"};
constexpr LanguageText kSaveTo{"Panel3", "BackupPath", "Save backup to"};
constexpr LanguageText kSelectType{"Panel3", "BackupResult4", "Select backup type"};
constexpr LanguageText kTimeHint{"Panel3", "TimeHint",
                                 "Backing up your drivers could take several minutes depending on "
                                 "the number of drivers selected"};
constexpr LanguageText kCreateBackup{"Panel3", "CreateBackup", "Create backup"};
constexpr LanguageText kBackupTime{"Panel3", "BackupTime", "Backup time"};
constexpr LanguageText kStatus{"Panel1", "DriverStatus", "Status"};

constexpr int kListLeft = 16;
const wxPoint kButtonPlace(630, 462);

}  // namespace

DriverDetailsBlock::DriverDetailsBlock(WizardPage* page, const wxPoint& at) : page_(page) {
  const LanguageText* captions[] = {&kDevice, &kDriverDate, &kDriverVersion, &kProducer};
  int y = at.y;
  for (int i = 0; i < 4; ++i) {
    page->AddGrey(wxRect(at.x, y, 274, 18), Say(*captions[i]) + ":");
    const int height = i == 0 ? 40 : 22;
    TextStyle value;
    value.wrap = i == 0;
    value.ellipsize = i != 0;
    value.bold = i == 0;
    values_[i] = page->AddText(wxRect(at.x, y + 18, 274, height), "", value);
    y += 18 + height + 6;
  }
}

void DriverDetailsBlock::Show(const std::string& device,
                              const std::string& date,
                              const std::string& version,
                              const std::string& producer) {
  const std::string* texts[] = {&device, &date, &version, &producer};
  for (int i = 0; i < 4; ++i)
    page_->SetText(values_[i], *texts[i]);
}

BackupDevicesView::BackupDevicesView(wxWindow* parent,
                                     BackupDevicesPage& model,
                                     std::function<void()> next)
    : WizardPage(parent, "Panel3A", "icon_backup", Say(kStep1), Say(kStep1Hint)),
      model_(model),
      list_(new CheckListView(this, wxRect(kListLeft, 96, 474, 330), "Panel3AInfoList", true, {})),
      details_(this, wxPoint(508, 96)) {
  AddGrey(wxRect(kListLeft + 6, 76, 468, 18), Say(kDevice));
  found_ = AddLine(wxRect(kListLeft, 432, 474, 20), "");
  auto* check = AddLink(wxRect(kListLeft, 462, 120, 22), Say(kCheckAll), "Panel3ALabel4");
  auto* uncheck = AddLink(wxRect(kListLeft + 124, 462, 120, 22), Say(kUncheckAll), "Panel3ALabel5");
  more_info_ = AddLink(wxRect(508, 330, 130, 22), Say(kMoreInfo), "Panel3ALabel10a");
  ask_google_ = AddLink(wxRect(644, 330, 130, 22), Say(kAskGoogle), "Panel3ALabel10b");
  auto* button = AddButton("ButtonAction140x28", wxPoint(642, 462), Say(kNext), "Panel3AButton1");
  list_->on_select = [this](int index) {
    if (positions_.at(index).item >= 0)
      model_.ClickRow(positions_[index]);
    ShowDetails();
  };
  list_->on_check = [this](int index, bool checked) {
    if (positions_.at(index).item >= 0)
      model_.SetChecked(positions_[index], checked);
  };
  for (bool checked : {true, false}) {
    (checked ? check : uncheck)->Bind(wxEVT_BUTTON, [this, checked](wxCommandEvent&) {
      model_.CheckAll(checked);
      SyncChecks();
    });
  }
  more_info_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { model_.MoreInfo(); });
  ask_google_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { model_.AskGoogle(); });
  button->Bind(wxEVT_BUTTON, [this, next](wxCommandEvent&) {
    if (model_.Next())
      next();
  });
  ShowDetails();
}

void BackupDevicesView::Fill() {
  std::vector<CheckListItem> items;
  positions_.clear();
  const std::vector<DeviceGroup>& groups = model_.groups();
  for (size_t g = 0; g < groups.size(); ++g) {
    items.push_back({{groups[g].caption}, -1, groups[g].checked, true});
    positions_.push_back({static_cast<int>(g), -1});
    for (size_t i = 0; i < groups[g].rows.size(); ++i) {
      const DeviceRow& row = groups[g].rows[i];
      items.push_back({{row.caption}, row.image_index, row.checked, false});
      positions_.push_back({static_cast<int>(g), static_cast<int>(i)});
    }
  }
  list_->SetItems(std::move(items));
  SetText(found_, model_.found_text());
  ShowDetails();
}

int BackupDevicesView::ListIndex(RowPosition row) const {
  for (size_t i = 0; i < positions_.size(); ++i) {
    if (positions_[i].group == row.group && positions_[i].item == row.item)
      return static_cast<int>(i);
  }
  return -1;
}

void BackupDevicesView::ShowDetails() {
  const BackupDevicesPage::Details& d = model_.details();
  details_.Show(d.device, d.driver_date, d.driver_version, d.producer);
  EnableLink(more_info_, model_.links_enabled());
  EnableLink(ask_google_, model_.links_enabled());
}

void BackupDevicesView::SyncChecks() {
  const std::vector<DeviceGroup>& groups = model_.groups();
  for (size_t i = 0; i < positions_.size(); ++i) {
    const DeviceGroup& group = groups.at(positions_[i].group);
    list_->SetChecked(static_cast<int>(i), positions_[i].item < 0
                                               ? group.checked
                                               : group.rows.at(positions_[i].item).checked);
  }
}

BackupOptionsView::BackupOptionsView(wxWindow* parent,
                                     BackupOptionsPage& model,
                                     std::function<void()> create)
    : WizardPage(parent, "Panel3B", "icon_backup", Say(kStep2), Say(kStep2Hint)), model_(model) {
  selected_ = AddLine(wxRect(kListLeft, 84, 766, 22), "", 10, true);
  AddGrey(wxRect(kListLeft, 124, 460, 18), Say(kNameOfBackup));
  name_ = new wxTextCtrl(this, wxID_ANY, "", wxPoint(kListLeft, 144), wxSize(460, 28), 0,
                         wxDefaultValidator, "Panel3BEdit1");
  AddGrey(wxRect(kListLeft, 186, 460, 18), Say(kSaveTo));
  folder_ = new wxTextCtrl(this, wxID_ANY, "", wxPoint(kListLeft, 206), wxSize(418, 28),
                           wxTE_READONLY, wxDefaultValidator, "Panel3BEdit2");
  auto* browse =
      AddButton("ButtonBrowse36x26", wxPoint(kListLeft + 424, 207), "", "Panel3BButton2");
  AddGrey(wxRect(kListLeft, 248, 460, 18), Say(kSelectType));
  const wxString types[] = {wxString::FromUTF8(Say(backup_text::kBackup1)),
                            wxString::FromUTF8(Say(backup_text::kBackup2))};
  type_ = new wxChoice(this, wxID_ANY, wxPoint(kListLeft, 268), wxSize(220, -1), 2, types, 0,
                       wxDefaultValidator, "Panel3BBox1");
  AddGrey(wxRect(kListLeft, 320, 560, 44), Say(kTimeHint), true);
  auto* button = AddButton("ButtonBackup", wxPoint(602, 462), Say(kCreateBackup), "Panel3BButton1");
  name_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    model_.SetName(name_->GetValue().ToStdString(wxConvUTF8));
  });
  type_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    model_.SetType(type_->GetSelection() == 1 ? BackupType::kZipArchives : BackupType::kFolders);
  });
  browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    model_.ChooseFolder();
    folder_->ChangeValue(wxString::FromUTF8(model_.folder()));
  });
  button->Bind(wxEVT_BUTTON, [this, create](wxCommandEvent&) {
    model_.SetName(name_->GetValue().ToStdString(wxConvUTF8));
    if (model_.CreateBackup())
      create();
  });
}

void BackupOptionsView::Fill() {
  SetText(selected_, model_.selected_text());
  name_->ChangeValue(wxString::FromUTF8(model_.name()));
  folder_->ChangeValue(wxString::FromUTF8(model_.folder()));
  type_->SetSelection(static_cast<int>(model_.type()));
}

BackupRunView::BackupRunView(wxWindow* parent, std::function<void()> cancel)
    : WizardPage(parent, "Panel3C", "icon_backup", Say(kStep3), Say(kStep3Hint)), timer_(this) {
  bar_ = new TImageProgressBar(this, wxID_ANY, wxPoint(kListLeft, 96),
                               wxSize(kProgressBarFullWidth, 18), "Panel3CBar");
  bar_->SetMax(kProgressBarFullWidth);
  clock_ = AddLine(wxRect(530, 84, 252, 20), "");
  files_ = AddLine(wxRect(530, 106, 252, 20), "");
  AddGrey(wxRect(kListLeft + 6, 136, 414, 18), Say(kDevice));
  AddGrey(wxRect(kListLeft + 426, 136, 174, 18), Say(kDriverDate));
  AddGrey(wxRect(kListLeft + 606, 136, 160, 18), Say(kStatus));
  list_ =
      new CheckListView(this, wxRect(kListLeft, 156, 766, 290), "Panel3CList", false, {420, 180});
  auto* button = AddButton("ButtonCancel152x29", kButtonPlace, Say(kCancel), "Panel3CButton1");
  button->Bind(wxEVT_BUTTON, [cancel](wxCommandEvent&) { cancel(); });
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (!run_)
      return;
    run_->OnTimer();
    Sync();
  });
}

void BackupRunView::Start(BackupRun* run) {
  run_ = run;
  bar_->Reset();
  bar_->SetPosition(0);
  list_->SetItems({});
  SetText(clock_, Say(kBackupTime) + ": " + BackupClockText(0));
  SetText(files_, Say(backup_text::kFilesCopied) + ": 0");
  timer_.Start(1000);
}

void BackupRunView::Sync() {
  if (!run_)
    return;
  bar_->SetPosition(run_->bar_width());
  SetText(clock_, Say(kBackupTime) + ": " + run_->ClockText());
  SetText(files_, Say(backup_text::kFilesCopied) + ": " + std::to_string(run_->files_copied()));
  for (size_t i = list_->items().size(); i < run_->rows().size(); ++i) {
    const BackupRun::Row& row = run_->rows()[i];
    list_->AddItem({{row.driver, row.driver_date, row.status}, -1, false, false});
  }
  Update();
}

void BackupRunView::Stop() {
  timer_.Stop();
  Sync();
  run_ = nullptr;
}

BackupResultView::BackupResultView(wxWindow* parent, std::function<void()> close)
    : WizardPage(parent, "Panel3D", "icon_backup", Say(kStep3), Say(kStep4Hint)) {
  headline_ = AddLine(wxRect(kListLeft, 96, 766, 30), "", 12, true);
  const LanguageText* captions[] = {&backup_text::kBackupResult2, &backup_text::kBackupResult3,
                                    &backup_text::kBackupResult4};
  wxClientDC dc(this);
  dc.SetFont(UiFont(9));
  int widest = 0;
  for (const LanguageText* caption : captions)
    widest = std::max(widest, dc.GetTextExtent(wxString::FromUTF8(Say(*caption) + ":")).x);
  for (int i = 0; i < 3; ++i) {
    const int y = 144 + i * 28;
    captions_[i] = AddGrey(wxRect(kListLeft, y, widest + 4, 20), Say(*captions[i]) + ":");
    values_[i] = AddLine(wxRect(kListLeft + widest + 7, y, 760 - widest - 7, 20), "", 9, true);
  }
  auto* button = AddButton("ButtonOkay152x29", kButtonPlace, Say(kClose), "Panel3DButton1");
  button->Bind(wxEVT_BUTTON, [close](wxCommandEvent&) { close(); });
}

void BackupResultView::Fill(const BackupResultPage& result) {
  SetText(headline_, result.headline);
  SetTextColour(headline_, result.headline == Say(backup_text::kBackupResult5) ? skin::kFailure
                                                                               : skin::kSuccess);
  SetText(values_[0], result.name);
  SetText(values_[1], result.folder);
  SetText(values_[2], result.type);
}

}  // namespace tav
