/*
 * Draws the scan and update window's pages into screenshots from sample driver records.
 * WriteSamples first writes each sample package into the work folder as a .pre file of device
 * sections and a .status file, and, for packages marked downloaded, as a file at the download
 * thread's target. CaptureDriverPages then builds a borderless frame holding a scan window and
 * drives its presenter page by page, calling the capture function after each step. It holds the
 * single download slot for the whole run, so downloads started from the result list stay waiting;
 * it gives the slot back only after the frame is destroyed.
 */
#include "tools/screenshots/driver_pages.h"

#include <wx/frame.h>

#include <string>
#include <vector>

#include "core/file_utils.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "drivers/download_slots.h"
#include "drivers/download_thread.h"
#include "drivers/progress_caption.h"
#include "platform/file_system.h"
#include "ui/main_window_view.h"
#include "ui/scan_flow_state.h"
#include "ui/scan_window_view.h"

namespace tav {

namespace {

// One device of a package, written as one .pre section; connected defaults to true, and of the
// samples only the Atheros adapter is written with IsConnected=0.
struct SampleDevice {
  const char* name;
  const char* setup_class;
  const char* class_text;
  const char* guid;
  bool connected = true;
};

// file is the package name with a number prefix; KeyOf turns it into the key that names the work
// files and finds the package's row in the result list.
struct SamplePackage {
  const char* file;
  const char* status;  // the ".status" file's Status
  bool downloaded;
  std::vector<SampleDevice> devices;
};

// Written as each device's ClassGUID.
const char* kDisplay = "{4D36E968-E325-11CE-BFC1-08002BE10318}";
const char* kMedia = "{4D36E96C-E325-11CE-BFC1-08002BE10318}";
const char* kNet = "{4D36E972-E325-11CE-BFC1-08002BE10318}";
const char* kUsb = "{36FC9E60-C465-11CF-8056-444553540000}";
const char* kSystem = "{4D36E97D-E325-11CE-BFC1-08002BE10318}";

// Built once on first call. The order matters: CaptureDriverPages takes the first device of
// entries 1 to 6 as the scanning page's current device.
const std::vector<SamplePackage>& Samples() {
  static const std::vector<SamplePackage> samples = {
      {"300_intel_hd.zip",
       "None",
       false,
       {{"Intel(R) HD Graphics 4000", "Display", "Display adapters", kDisplay}}},
      {"500_realtek_audio.zip",
       "None",
       false,
       {{"Realtek High Definition Audio", "MEDIA", "Sound, video and game controllers", kMedia}}},
      {"510_intel_usb.zip",
       "None",
       false,
       {{"Intel(R) 7 Series USB Enhanced Host Controller #1", "USB",
         "Universal Serial Bus "
         "controllers",
         kUsb},
        {"Intel(R) 7 Series USB Enhanced Host Controller #2", "USB",
         "Universal Serial Bus "
         "controllers",
         kUsb},
        {"Intel(R) USB 3.0 eXtensible Host Controller", "USB",
         "Universal Serial Bus "
         "controllers",
         kUsb}}},
      {"520_atheros_wlan.zip",
       "None",
       false,
       {{"Atheros AR9285 Wireless Network Adapter", "Net", "Network adapters", kNet, false}}},
      {"530_intel_mei.zip",
       "Downloaded",
       true,
       {{"Intel(R) Management Engine Interface", "System", "System devices", kSystem}}},
      {"540_intel_chipset.zip",
       "Downloaded",
       true,
       {{"Intel(R) 7 Series LPC Controller", "System", "System devices", kSystem},
        {"Intel(R) 7 Series SMBus Controller", "System", "System devices", kSystem}}},
      {"550_broadcom_lan.zip",
       "Downloaded",
       true,
       {{"Broadcom NetLink Gigabit Ethernet", "Net", "Network adapters", kNet}}},
      {"560_nvidia_audio.zip",
       "Downloaded",
       true,
       {{"NVIDIA High Definition Audio", "MEDIA", "Sound, video and game controllers", kMedia}}},
      {"570_synaptics.zip",
       "Downloaded",
       true,
       {{"Synaptics PS/2 Port TouchPad", "Mouse", "Mice and other pointing devices", kSystem}}},
  };
  return samples;
}

// Everything after the first underscore, e.g. "540_intel_chipset.zip" gives "intel_chipset.zip"; a
// name with no underscore gives npos + 1 = 0, so the whole name.
std::string KeyOf(const std::string& file) {
  return file.substr(file.find('_') + 1);
}

// Creates or truncates the file; if the open fails, nothing is written and no error is reported.
void WriteText(const std::string& path, const std::string& text) {
  platform::File file;
  if (file.Open(path, platform::File::kWrite, 0, platform::File::kCreateAlways))
    file.Write(text.data(), text.size());
}

void WriteSamples() {
  const std::string work = GetFolders().core_work;
  // The download folder must exist before the targets of downloaded packages are written into it.
  XFile::ForceDirectories(GetFolders().download);
  for (const SamplePackage& p : Samples()) {
    const std::string key = KeyOf(p.file);
    TMemIniFile pre(work + key + ".pre");
    int n = 0;
    for (const SampleDevice& d : p.devices) {
      const std::string section = "DEV" + std::to_string(++n) + "_" + key + "-scan";
      pre.WriteString(section, "DeviceName", d.name);
      pre.WriteString(section, "FName", p.file);
      pre.WriteString(section, "Date1", "2011-01-01");
      pre.WriteString(section, "Date2", "2014-03-02");
      pre.WriteString(section, "Vendor", "INTEL");
      pre.WriteString(section, "Version1", "1.0.0.0");
      pre.WriteString(section, "Version2", "2.0.0.0");
      pre.WriteString(section, "Class", d.class_text);
      pre.WriteString(section, "ClassName", d.setup_class);
      pre.WriteString(section, "ClassGUID", d.guid);
      pre.WriteString(section, "IsConnected", d.connected ? "1" : "0");
    }
    pre.UpdateFile();
    // Status is "None" or "Downloaded" as the sample says, with CRLF line ends.
    WriteText(work + key + ".status",
              std::string("[Settings]\r\nStatus=") + p.status + "\r\nPresent=1\r\n");
    // Only downloaded packages get a file at their download target; its contents are placeholder
    // text.
    if (p.downloaded)
      WriteText(TDownloadThread::TargetFile(key), "sample package");
  }
}

// A linear search by package Key; it returns nullptr when no row has that key, and each caller
// checks for this, so a missing row just skips its step.
ResultItem* RowOf(ResultListPresenter& list, const std::string& key) {
  for (const auto& row : list.rows()) {
    if (row->package().Key == key)
      return row.get();
  }
  return nullptr;
}

}  // namespace

// Returns at once when owner is not a TForm1a, since the scan window is built from its dialogs and
// pc_info.
void CaptureDriverPages(wxWindow* owner, const CaptureFunction& capture) {
  auto* main = dynamic_cast<TForm1a*>(owner);
  if (!main)
    return;
  // Must come before list.Fill below.
  WriteSamples();
  // A borderless frame sized to kPageSize, with the window at 0,0 filling it, so each picture
  // holds only the page.
  auto* frame =
      new wxFrame(owner, wxID_ANY, "Tavrolin", wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
  frame->SetClientSize(kPageSize);
  auto* window = new TfrmMain(frame, wxPoint(0, 0), kPageSize, main->dialogs(), ScanWindowHost(),
                              main->pc_info());
  frame->Show();
  ScanWindowPresenter& pages = window->presenter();

  pages.ShowUpdatePage("Database updating", "Preparing", 1000, 420, false, "");
  capture(frame, "drivers-update");
  pages.ShowScanningPage("Searching for driver updates", "Preparing", 0, 0, true, " ");
  // Six scanning steps, each naming device 0 of samples 1 to 6 and counting i / 2 outdated, e.g. i
  // = 5 gives "Found 2 outdated drivers out of 5 devices". Only the last step is captured:
  // Broadcom NetLink, 3 out of 6.
  for (int i = 1; i <= 6; ++i) {
    pages.ShowScanningPage("Searching for driver updates",
                           Samples()[static_cast<size_t>(i)].devices[0].name, 40, i, true,
                           "Found " + std::to_string(i / 2) + " outdated drivers out of " +
                               std::to_string(i) + " devices");
  }
  capture(frame, "drivers-scanning");
  pages.ShowWaitPage("Installing", "Intel HD Graphics 4000", 0, 0, true, false, "Installing");
  // The wait page is advanced 150 ticks before it is captured.
  for (int i = 0; i < 150; ++i)
    pages.TickWait();
  capture(frame, "drivers-installing");

  // The result list: every state a row can show. Downloads wait for a slot
  // that never comes free, so their rows stay as drawn.
  DownloadSlots::SetLimit(1);
  DownloadSlots::TryTake();
  ResultListPresenter& list = window->results();
  // The list is captured once as filled, before any row is changed.
  list.Fill(true);
  pages.SetActivePage(ScanPage::kResult);
  capture(frame, "drivers-result-list");
  // In the list's first screen: a row downloading with its bar and the
  // caption on it, one queued behind it, one with its devices shown.
  if (ResultItem* chipset = RowOf(list, "intel_chipset.zip"))
    chipset->Expand();
  // The bar's maximum is 4 << 20 = 4194304 and its position 1 << 20 = 1048576, so it is a quarter
  // full. The "Preparing" caption is then replaced by ProgressCaption of the position.
  if (ResultItem* usb = RowOf(list, "intel_usb.zip")) {
    usb->UpdateState(3);
    usb->SetProgressCaption("Preparing");
    usb->SetProgressMaximum(4 << 20);
    usb->SetProgressPosition(1 << 20);
    usb->SetProgressCaption(ProgressCaption(1 << 20));
  }
  if (ResultItem* video = RowOf(list, "intel_hd.zip"))
    video->UpdateState(3);
  if (ResultItem* lan = RowOf(list, "broadcom_lan.zip"))
    lan->UpdateState(6);
  if (ResultItem* chipset = RowOf(list, "intel_chipset.zip"))
    chipset->UpdateState(7);
  if (ResultItem* touchpad = RowOf(list, "synaptics.zip"))
    touchpad->UpdateState(9);
  if (ResultItem* mei = RowOf(list, "intel_mei.zip"))
    mei->SelectRow();
  // Called once, after every row has been set and before the capture.
  list.UpdateListState();
  capture(frame, "drivers-result-rows");
  // Before the install pages, the rows' downloads are cancelled and the install buttons shown
  // again.
  list.CancelAllClick(false);
  SetInstallButtonsHidden(false);

  pages.ShowSuccessPage(
      "Driver was successfully installed! Please restart your PC to apply changes.",
      ScanPage::kResult);
  capture(frame, "drivers-install-success");
  pages.SetActivePage(ScanPage::kFailedInstall, ScanPage::kResult);
  capture(frame, "drivers-install-failed");

  // The history with an installed and a pending package.
  WriteText(GetFolders().core_work + "intel_chipset.zip.status",
            "[Settings]\r\nStatus=Installed\r\nPresent=1\r\n");
  // These overwrite the "Downloaded" status that WriteSamples gave both packages, so the history
  // opened next shows one Installed and one Pending.
  WriteText(GetFolders().core_work + "broadcom_lan.zip.status",
            "[Settings]\r\nStatus=Pending\r\nPresent=1\r\n");
  window->OpenHistoryWindow();
  HistoryPresenter& history = window->history();
  // The first row is selected only when the history has any rows.
  if (!history.rows().empty())
    history.rows().front()->SelectRow();
  capture(frame, "drivers-history");
  pages.SetActivePage(ScanPage::kHistoryEmpty);
  capture(frame, "drivers-history-empty");

  // The slot taken above is given back only after the frame is gone; the download threads are then
  // waited for, with a limit of 10000, before returning.
  frame->Destroy();
  DownloadSlots::Release();
  WaitForDownloadThreads(10000);
}

}  // namespace tav
