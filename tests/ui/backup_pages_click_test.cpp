// The Backup drivers tab's pages in the window, on a fresh virtual PC,
// driven by clicks: a backup of three devices, a restore of it and its
// deletion, each through its pages, with the refusals on the way (nothing
// checked, a bad or empty name, nothing selected) and a backup cancelled
// during its run. The runs' fixed waits are left out; the registry editor
// runs as the PC's process.
#include <gtest/gtest.h>

#include <wx/textctrl.h>

#include <string>

#include "core/folders.h"
#include "core/ini_file.h"
#include "platform/file_system.h"
#include "platform/window_messages.h"
#include "tests/ui/window_test_harness.h"
#include "ui/backup_pages_view.h"

namespace tav::testing {
namespace {

class BackupPagesClickTest : public WindowTest {
 protected:
  void Open() {
    MainWindowPages pages = DefaultMainWindowPages();
    pages.backup_pause = [](uint32_t) {};
    OpenWindow(pages);
    ClickOn("TabLabel2");
    ASSERT_TRUE(RunUntil([&] { return Front() == "Panel3"; })) << Front();
  }

  BackupPagesView& view() { return window_->backup_pages(); }

  // Clicks a list's row, or its check box.
  void ClickRow(CheckListView* list, int index, bool check_box) {
    list->Select(index);  // scrolled into view
    list->Select(-1);
    const wxRect rect = check_box ? list->CheckRect(index) : list->ItemRect(index);
    ASSERT_FALSE(rect.IsEmpty()) << index;
    ClickAt(list, wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
  }

  // The first n device rows of step 1, checked by clicks on their boxes.
  std::vector<std::string> CheckDevices(int n) {
    CheckListView* list = view().devices_view()->list();
    std::vector<std::string> captions;
    for (int i = 0; i < static_cast<int>(list->items().size()) && n > 0; ++i) {
      if (list->items()[i].group)
        continue;
      ClickRow(list, i, true);
      EXPECT_TRUE(RunUntil([&] { return list->items()[i].checked; })) << i;
      captions.push_back(list->items()[i].cells[0]);
      --n;
    }
    return captions;
  }

  // Step 1 → step 2 with n devices checked.
  std::vector<std::string> ToStep2(int n) {
    ClickOn("Panel3Button1");
    EXPECT_TRUE(RunUntil([&] { return Front() == "Panel3A"; })) << Front();
    const std::vector<std::string> captions = CheckDevices(n);
    ClickOn("Panel3AButton1");
    EXPECT_TRUE(RunUntil([&] { return Front() == "Panel3B"; })) << Front();
    return captions;
  }

  void CreateBackupNamed(const std::string& name) {
    view().options_view()->name_box()->SetValue(wxString::FromUTF8(name));
    ClickOn("Panel3BButton1");
  }

  DialogAnswerer dialogs_;
};

TEST_F(BackupPagesClickTest, BackupRestoreAndDeletionThroughThePages) {
  Open();
  const std::string backups = GetFolders().backup;

  // Step 1: the device list, grouped by class, with the class icons.
  ClickOn("Panel3Button1");
  ASSERT_TRUE(RunUntil([&] { return Front() == "Panel3A"; })) << Front();
  CheckListView* devices = view().devices_view()->list();
  ASSERT_GT(devices->items().size(), 4u);
  EXPECT_TRUE(devices->items()[0].group);
  EXPECT_GE(devices->items()[1].image, 0);
  // Next with nothing checked.
  ClickOn("Panel3AButton1");
  ASSERT_TRUE(RunUntil([&] { return dialogs_.seen().size() == 1; }));
  EXPECT_EQ(dialogs_.last(), "Please select a device!");
  EXPECT_TRUE(RunUntil([&] { return !window_->dialogs().information_showing(); }));
  EXPECT_EQ(Front(), "Panel3A");
  // A click on a row shows its device.
  ClickRow(devices, 1, false);
  EXPECT_TRUE(RunUntil([&] { return devices->selected() == 1; }));
  const std::vector<std::string> texts = view().devices_view()->VisibleTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), devices->items()[1].cells[0]), texts.end());

  const std::vector<std::string> captions = CheckDevices(3);
  ASSERT_EQ(captions.size(), 3u);
  ClickOn("Panel3AButton1");
  ASSERT_TRUE(RunUntil([&] { return Front() == "Panel3B"; })) << Front();
  const std::string default_name =
      view().options_view()->name_box()->GetValue().ToStdString(wxConvUTF8);
  EXPECT_EQ(default_name.rfind("Backup ", 0), 0u) << default_name;

  // Step 2: the name's checks.
  const struct {
    const char* name;
    const char* message;
  } kRefused[] = {{"", "Please specify a name of backup!"},
                  {"a:b", "Please specify valid name of backup!"},
                  {"x*y", "Please specify valid name of backup!"}};
  for (const auto& c : kRefused) {
    const size_t before = dialogs_.seen().size();
    CreateBackupNamed(c.name);
    ASSERT_TRUE(RunUntil([&] { return dialogs_.seen().size() == before + 1; })) << c.name;
    EXPECT_EQ(dialogs_.last(), c.message) << c.name;
    EXPECT_TRUE(RunUntil([&] { return !window_->dialogs().information_showing(); }));
    EXPECT_EQ(Front(), "Panel3B") << c.name;
  }

  // The run: tabs and title buttons are off and the window cannot close.
  bool checked_during_run = false;
  view().on_run_step = [&] {
    if (checked_during_run)
      return;
    checked_during_run = true;
    EXPECT_EQ(Front(), "Panel3C");
    EXPECT_TRUE(window_->presenter().busy());
    EXPECT_FALSE(window_->Control("TabLabel1")->IsEnabled());
    EXPECT_FALSE(window_->Control("TopButton3")->IsEnabled());
    EXPECT_FALSE(window_->Close());
  };
  CreateBackupNamed("Three drivers");
  ASSERT_TRUE(RunUntil([&] { return Front() == "Panel3D"; })) << Front();
  EXPECT_TRUE(checked_during_run);
  view().on_run_step = nullptr;
  EXPECT_FALSE(window_->presenter().busy());
  EXPECT_TRUE(window_->Control("TabLabel1")->IsEnabled());
  const std::vector<std::string> result =
      view().views()[3]->GetName() == "Panel3D"
          ? static_cast<SkinPanel*>(view().views()[3])->VisibleTexts()
          : std::vector<std::string>{};
  EXPECT_NE(std::find(result.begin(), result.end(), "Driver backup successfully completed!"),
            result.end());
  EXPECT_NE(std::find(result.begin(), result.end(), "Three drivers"), result.end());
  for (const std::string& caption : captions) {
    EXPECT_TRUE(platform::FileExists(backups + "Three drivers\\" + caption + "\\Enum.reg"))
        << caption;
  }
  TMemIniFile catalogue(backups + "Backups.ini");
  for (const std::string& caption : captions)
    EXPECT_EQ(catalogue.ReadString("Three drivers-" + caption, "BackupName", ""), "Three drivers");
  ClickOn("Panel3DButton1");
  ASSERT_TRUE(RunUntil([&] { return Front() == "Panel1"; })) << Front();

  // A second backup cancelled during its run: after the first driver the
  // user presses Cancel and answers Yes.
  ClickOn("TabLabel2");
  ASSERT_TRUE(RunUntil([&] { return Front() == "Panel3"; }));
  ToStep2(3);
  bool cancel_pressed = false;
  view().on_run_step = [&] {
    CheckListView* rows = static_cast<CheckListView*>(window_->Control("Panel3CList"));
    if (cancel_pressed || rows->items().empty())
      return;
    cancel_pressed = true;
    dialogs_.Answer("Yes");
    const size_t before = dialogs_.seen().size();
    ClickOn("Panel3CButton1");
    // The question comes and is answered before the run goes on.
    YieldUntil([&] { return dialogs_.seen().size() != before && !view().busy(); });
  };
  CreateBackupNamed("Stopped");
  ASSERT_TRUE(RunUntil([&] { return Front() == "Panel3D"; })) << Front();
  view().on_run_step = nullptr;
  EXPECT_TRUE(cancel_pressed);
  EXPECT_EQ(dialogs_.last(), "Are you sure you wish to stop backup?");
  const std::vector<std::string> stopped =
      static_cast<SkinPanel*>(view().views()[3])->VisibleTexts();
  EXPECT_NE(std::find(stopped.begin(), stopped.end(), "Driver backup was cancelled by user!"),
            stopped.end());
  EXPECT_FALSE(window_->presenter().busy());

  // Restore: step 1 lists both backups; Next needs one selected.
  ClickOn("TabLabel2");
  ASSERT_TRUE(RunUntil([&] { return Front() == "Panel3"; }));
  ClickOn("Panel3Button2");
  ASSERT_TRUE(RunUntil([&] { return Front() == "Panel3E"; })) << Front();
  CheckListView* backup_list = view().restore_backups_view()->list();
  ASSERT_EQ(backup_list->items().size(), 2u);
  size_t before = dialogs_.seen().size();
  ClickOn("Panel3EButton1");
  ASSERT_TRUE(RunUntil([&] { return dialogs_.seen().size() == before + 1; }));
  EXPECT_EQ(dialogs_.last(), "Select the driver backup file you wish to restore");
  EXPECT_TRUE(RunUntil([&] { return !window_->dialogs().information_showing(); }));
  int three = -1;
  for (size_t i = 0; i < backup_list->items().size(); ++i) {
    if (backup_list->items()[i].cells[0] == backups + "Three drivers")
      three = static_cast<int>(i);
  }
  ASSERT_GE(three, 0);
  ClickRow(backup_list, three, false);
  ASSERT_TRUE(RunUntil([&] { return backup_list->selected() == three; }));
  ClickOn("Panel3EButton1");
  ASSERT_TRUE(RunUntil([&] { return Front() == "Panel3F"; })) << Front();
  CheckListView* drivers = view().restore_drivers_view()->list();
  ASSERT_EQ(drivers->items().size(), 3u);
  before = dialogs_.seen().size();
  ClickOn("Panel3FButton1");
  ASSERT_TRUE(RunUntil([&] { return dialogs_.seen().size() == before + 1; }));
  EXPECT_EQ(dialogs_.last(), "Please select a device!");
  EXPECT_TRUE(RunUntil([&] { return !window_->dialogs().information_showing(); }));
  ClickOn("Panel3FLabel4");
  ASSERT_TRUE(RunUntil([&] { return drivers->items()[2].checked; }));
  dialogs_.Answer("Yes");  // restore the drivers?
  dialogs_.Answer("OK");   // the count
  dialogs_.Answer("No");   // reboot now?
  before = dialogs_.seen().size();
  ClickOn("Panel3FButton1");
  ASSERT_TRUE(RunUntil([&] { return dialogs_.seen().size() == before + 3 && Front() == "Panel3"; }))
      << Front();
  EXPECT_EQ(dialogs_.seen()[before], "Are you sure to wish you restore the driver(s)?");
  EXPECT_EQ(dialogs_.seen()[before + 1], "3 driver(s) was successfully restored!");
  EXPECT_EQ(dialogs_.seen()[before + 2], "Would you like to reboot your PC now?");
  CheckListView* restored = static_cast<CheckListView*>(window_->Control("Panel3GList"));
  ASSERT_EQ(restored->items().size(), 3u);
  for (const CheckListItem& row : restored->items())
    EXPECT_EQ(row.cells.at(2), "Restored") << row.cells[0];

  // Deletion: nothing checked, then the first backup.
  ClickOn("Panel3Button3");
  ASSERT_TRUE(RunUntil([&] { return Front() == "Panel3H"; })) << Front();
  CheckListView* deletion = view().deletion_view()->list();
  ASSERT_EQ(deletion->items().size(), 2u);
  before = dialogs_.seen().size();
  ClickOn("Panel3HButton1");
  ASSERT_TRUE(RunUntil([&] { return dialogs_.seen().size() == before + 1; }));
  EXPECT_EQ(dialogs_.last(), "Please specify a name of backup!");
  EXPECT_TRUE(RunUntil([&] { return !window_->dialogs().information_showing(); }));
  int first = deletion->items()[0].cells[0] == backups + "Three drivers" ? 0 : 1;
  ClickRow(deletion, first, true);
  ASSERT_TRUE(RunUntil([&] { return deletion->items()[first].checked; }));
  dialogs_.Answer("Yes");
  dialogs_.Answer("OK");
  before = dialogs_.seen().size();
  ClickOn("Panel3HButton1");
  ASSERT_TRUE(RunUntil([&] { return dialogs_.seen().size() == before + 2; }));
  EXPECT_EQ(dialogs_.seen()[before], "Are you sure to wish to delete the driver(s)?");
  EXPECT_EQ(dialogs_.seen()[before + 1], "1 backup(s) was successfully removed!");
  EXPECT_TRUE(RunUntil([&] { return deletion->items().size() == 1u; }));
  EXPECT_FALSE(platform::DirectoryExists(backups + "Three drivers"));
  EXPECT_TRUE(platform::DirectoryExists(backups + "Stopped"));
  EXPECT_EQ(Front(), "Panel3H");
}

// The uninstaller's message during a run: the run stops at its next driver
// and the window goes once it has, not under the run's feet.
TEST_F(BackupPagesClickTest, UninstallDuringABackupStopsTheRunThenClosesTheWindow) {
  Open();
  ToStep2(3);
  bool destroyed = false;
  window_->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
    destroyed |= event.GetEventObject() == window_;
    event.Skip();
  });
  bool sent = false;
  bool stopped = false;
  view().on_run_step = [&] {
    if (!sent) {
      sent = true;
      ASSERT_TRUE(
          platform::BroadcastMessage(platform::RegisterWindowMessage("TavUninstall"), 1027, 0));
    }
    stopped |= !view().busy();
  };
  CreateBackupNamed("Interrupted");
  ASSERT_TRUE(RunUntil([&] { return destroyed; }));
  window_ = nullptr;
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(platform::FileExists(GetFolders().backup + "Backups.ini"));
}

}  // namespace
}  // namespace tav::testing
