// The backup wizard on screen: step 1 (Panel3A, the grouped device list
// with check boxes and the clicked device's details), step 2 (Panel3B, the
// name, folder and type), the run (Panel3C, progress bar, clock, files
// copied and the finished drivers) and the result (Panel3D). The models in
// backup/ decide; these show them and hand them the user's input.
#pragma once

#include <wx/timer.h>

#include <functional>
#include <vector>

#include "backup/backup_devices_page.h"
#include "backup/backup_options_page.h"
#include "backup/backup_run.h"
#include "ui/check_list_view.h"
#include "ui/image_button.h"
#include "ui/wizard_page.h"

class wxChoice;
class wxTextCtrl;

namespace tav {

// The details block of a device or driver: Device, Driver date, Driver
// version, Producer.
class DriverDetailsBlock {
 public:
  DriverDetailsBlock(WizardPage* page, const wxPoint& at);
  void Show(const std::string& device,
            const std::string& date,
            const std::string& version,
            const std::string& producer);

 private:
  WizardPage* page_;
  int values_[4] = {};
};

class BackupDevicesView : public WizardPage {
 public:
  BackupDevicesView(wxWindow* parent, BackupDevicesPage& model, std::function<void()> next);
  // After Enter: the list made again from the model.
  void Fill();
  CheckListView* list() { return list_; }
  // The list row of a device row.
  int ListIndex(RowPosition row) const;

 private:
  void ShowDetails();
  void SyncChecks();

  BackupDevicesPage& model_;
  CheckListView* list_;
  std::vector<RowPosition> positions_;  // per list row; group lines have item -1
  int found_ = -1;
  DriverDetailsBlock details_;
  LinkLabel* more_info_;
  LinkLabel* ask_google_;
};

class BackupOptionsView : public WizardPage {
 public:
  BackupOptionsView(wxWindow* parent, BackupOptionsPage& model, std::function<void()> create);
  // After Enter: the name, folder and type from the model.
  void Fill();
  wxTextCtrl* name_box() { return name_; }

 private:
  BackupOptionsPage& model_;
  int selected_ = -1;
  wxTextCtrl* name_;
  wxTextCtrl* folder_;
  wxChoice* type_;
};

class BackupRunView : public WizardPage {
 public:
  BackupRunView(wxWindow* parent, std::function<void()> cancel);
  // Step 3 made ready for a run, its clock started; the run, the clock and
  // the rows shown as they stand; the clock stopped.
  void Start(BackupRun* run);
  void Sync();
  void Stop();

 private:
  BackupRun* run_ = nullptr;
  TImageProgressBar* bar_;
  int clock_ = -1;
  int files_ = -1;
  CheckListView* list_;
  wxTimer timer_;
};

class BackupResultView : public WizardPage {
 public:
  BackupResultView(wxWindow* parent, std::function<void()> close);
  void Fill(const BackupResultPage& result);

 private:
  int headline_ = -1;
  int captions_[3] = {};
  int values_[3] = {};
};

}  // namespace tav
