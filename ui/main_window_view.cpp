/*
 * Builds the program's main window, a borderless skinned frame with a title band, a four-tab strip
 * and pages (status, backup, drivers, settings, about) on one root panel. The drivers and settings
 * pages and the optional hooks come from MainWindowPages, and every caption comes from the
 * language file. Each user action goes first to MainWindowPresenter, which decides tab selection,
 * busy and blocked state, registered messages and closing. The window then shows the outcome, and
 * ShowFront asks the presenter which page is in front and hides the rest. The constructor's order
 * matters: language, dialogs and presenter exist before any page is built, and all pages exist
 * before ApplyTexts and the first ShowTab.
 */
#include "ui/main_window_view.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>

#include "backup/reboot_now.h"
#include "core/folders.h"
#include "core/language_text.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/main_window_handle.h"
#include "core/program_start.h"
#include "core/program_stop.h"
#include "core/settings.h"
#include "core/text_utils.h"
#include "net/install_ping.h"
#include "platform/process.h"
#include "ui/after_install_page.h"
#include "ui/artwork.h"
#include "ui/debug_log_window_view.h"
#include "ui/url_check_view.h"

namespace tav {

namespace {

constexpr std::string_view kProductName = "Tavrolin";
// Language number that switches the window to a right-to-left layout in the constructor.
constexpr int kArabicLanguage = 23;
const wxSize kWindowSize(800, 600);

// Fills the %s placeholders of a language string with kProductName, so "Welcome to %s" gets the
// product name after "Welcome to ".
std::string WithProduct(std::string text) {
  return ReplaceAll(text, "%s", std::string(kProductName));
}

// Builds a TextStyle from the given fields: left/top alignment and no wrap unless asked. Fields
// not set here keep TextStyle's defaults, so callers set ellipsize or underline afterwards.
TextStyle Style(int points,
                bool bold,
                const wxColour& colour,
                int align = wxALIGN_LEFT | wxALIGN_TOP,
                bool wrap = false) {
  TextStyle s;
  s.points = points;
  s.bold = bold;
  s.colour = colour;
  s.align = align;
  s.wrap = wrap;
  return s;
}

// A page with the header of the pages that have one: icon, title, hint.
SkinPanel* HeaderPage(wxWindow* parent,
                      const wxString& name,
                      std::string_view icon,
                      const std::string& title,
                      const std::string& hint) {
  // The title is added before the hint, so callers reach them as text 0 and text 1 with SetText,
  // as ApplyTexts does for the backup and about pages.
  auto* page = new SkinPanel(parent, kPagePlace, kPageSize, name);
  page->SetBackgroundPicture("Panel");
  page->AddPicture(icon, wxPoint(16, 12));
  page->AddText(wxRect(76, 14, 700, 24), title, Style(11, true, skin::kBodyText));
  page->AddText(wxRect(76, 40, 700, 24), hint, Style(9, false, skin::kSecondary));
  return page;
}

// Black at alpha 92 over everything: the window's picture, darkened.
class GreyCover : public wxWindow {
 public:
  // Covers the parent's whole client area with the snapshot. Each colour byte is scaled by (255 -
  // 92) / 255, so 200 becomes 200 * 163 / 255 = 127, which looks like black at alpha 92 drawn over
  // the window.
  GreyCover(wxWindow* parent, const wxBitmap& snapshot)
      : wxWindow(parent,
                 wxID_ANY,
                 wxPoint(0, 0),
                 parent->GetClientSize(),
                 wxBORDER_NONE,
                 "imgGray") {
    // The paint handler draws the whole area itself, so no background erase runs before it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxImage image = snapshot.ConvertToImage();
    unsigned char* rgb = image.GetData();
    // wxImage keeps three bytes per pixel here; any alpha channel is stored apart and is left as
    // it is.
    const int n = image.GetWidth() * image.GetHeight() * 3;
    for (int i = 0; i < n; ++i)
      rgb[i] = static_cast<unsigned char>(rgb[i] * (255 - 92) / 255);
    darkened_ = wxBitmap(image);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this);
      dc.DrawBitmap(darkened_, 0, 0);
    });
  }

 private:
  wxBitmap darkened_;
};

// Copies what is on screen in the window's client area into a bitmap of that size. The bitmap is
// deselected from the memory DC before it is returned so it can be drawn elsewhere.
wxBitmap Snapshot(wxWindow* window) {
  const wxSize size = window->GetClientSize();
  wxBitmap bitmap(size);
  wxMemoryDC memory(bitmap);
  wxClientDC screen(window);
  memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
  memory.SelectObject(wxNullBitmap);
  return bitmap;
}

}  // namespace

// Wrapper around HeaderPage for page factories outside this file; the page has only the header of
// icon, title and hint.
wxWindow* MakePlaceholderPage(wxWindow* parent,
                              const wxString& name,
                              std::string_view icon,
                              const std::string& title,
                              const std::string& hint) {
  return HeaderPage(parent, name, icon, title, hint);
}

// Fills only settings, drivers and feedback; the other members stay default-constructed. The
// window checks show_history, start_scan and close_request before it calls them.
MainWindowPages DefaultMainWindowPages() {
  MainWindowPages pages;
  pages.settings = [](wxWindow* parent) {
    return MakePlaceholderPage(parent, "Panel5", "icon_settings",
                               ReadString("Actions", "Settings", "Settings"),
                               ReadString("Panel5", "Panel5Hint", "Customize your settings"));
  };
  pages.drivers = [](wxWindow* parent) {
    return MakePlaceholderPage(parent, "PanelDrivers", "icon_settings",
                               ReadString("Actions", "DownloadHistory", "Download history"),
                               ReadString("Engine", "NothingDownloaded",
                                          "Nothing was downloaded yet. Click Start Scan button to "
                                          "scan"));
  };
  // A do-nothing hook rather than an empty one, because the About page's feedback link calls it
  // without checking.
  pages.feedback = [](wxWindow*) {};
  return pages;
}

// Order matters here. The language file and lookup are set before any page is built, so the
// factories and ApplyTexts read this language. dialogs_ and presenter_ exist before the title
// buttons and pages bind handlers that use them. The backup view is made in CreateBackupPage
// before ShowTab, which hides it.
TForm1a::TForm1a(MainWindowPages pages)
    : wxFrame(nullptr,
              wxID_ANY,
              wxString(kProductName.data(), kProductName.size()),
              wxDefaultPosition,
              wxDefaultSize,
              wxBORDER_NONE | wxMINIMIZE_BOX | wxSYSTEM_MENU | wxCLIP_CHILDREN | wxTAB_TRAVERSAL,
              "TForm1a"),
      pages_(std::move(pages)),
      log_saver_(this) {
  wxTheApp->SetAppDisplayName(wxString(kProductName.data(), kProductName.size()));
  SetClientSize(kWindowSize);
  SetIcons(wxIconBundle(Artwork::Get("logo").GetIcon(wxSize(32, 32))));
  CentreOnScreen();
  // Kept for OnRegisteredMessage, which hands them to the presenter with each registered message.
  messages_ = MainWindowCreationSteps();
  pc_info_ = GetPCInfo();
  language_ = LanguageFile::OpenForProgram();
  // Arabic reads from right to left: the window is laid out mirrored.
  if (language_.number() == kArabicLanguage)
    SetLayoutDirection(wxLayout_RightToLeft);
  // Language lookups are answered from language_ from here on. The destructor clears the lookup,
  // since the lambda captures this.
  SetLanguageLookup(
      [this](std::string_view section, std::string_view key, std::string_view fallback) {
        return language_.ReadString(section, key, fallback);
      });
  ConnectDebugLogWindow();
  dialogs_ = std::make_unique<WxUserDialogs>(this);
  presenter_ = std::make_unique<MainWindowPresenter>(*dialogs_);

  // Every page, label and the grey cover are children of root_, so they share its 800x600
  // coordinate space.
  root_ = new SkinPanel(this, wxPoint(0, 0), kWindowSize, "WndImage", skin::kNavy);
  root_->SetBackgroundPicture("Form1a");
  CreateTitleBand();
  CreateTabs();
  CreateStatusPage();
  CreateBackupPage();
  // Names are set after each factory returns, so Control lookups and debug paging find these pages
  // by fixed names whatever the factory chose.
  drivers_ = pages_.drivers(root_);
  drivers_->SetName("PanelDrivers");
  settings_ = pages_.settings(root_);
  settings_->SetName("Panel5");
  CreateAboutPage();
  ApplyTexts();

  // A separate message window delivers registered messages to OnRegisteredMessage, dropping the
  // last parameter. Its handle is published through SetMainWindowHandle and reset to 0 in the
  // destructor.
  message_window_.Create(
      "TForm1a", kProductName,
      [this](uint32_t message, uint64_t wparam, int64_t) { OnRegisteredMessage(message, wparam); });
  SetMainWindowHandle(message_window_.Handle());
  // Every 60 seconds the log is flushed, except once the application is terminated or stopping.
  log_saver_.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
    if (!IsApplicationTerminated() && !IsStopping())
      XLog::Flush();
  });
  log_saver_.Start(60000);
  Bind(wxEVT_CLOSE_WINDOW, &TForm1a::OnClose, this);
  Bind(wxEVT_QUERY_END_SESSION, &TForm1a::OnQueryEndSession, this);
  // Press, release and motion on the root panel drive window dragging in OnRootMouse.
  root_->Bind(wxEVT_LEFT_DOWN, &TForm1a::OnRootMouse, this);
  root_->Bind(wxEVT_LEFT_UP, &TForm1a::OnRootMouse, this);
  root_->Bind(wxEVT_MOTION, &TForm1a::OnRootMouse, this);
  // Ctrl+D reaches OnDebugKey, which does nothing unless DebugAidsAllowed.
  const int debug_id = wxNewId();
  wxAcceleratorEntry debug_key(wxACCEL_CTRL, 'D', debug_id);
  SetAcceleratorTable(wxAcceleratorTable(1, &debug_key));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnDebugKey(); }, debug_id);
  // Selects the scan tab before the window is first shown, so the status page is the one in front.
  ShowTab(MainTab::kScan);
  // Skip lets other handlers see the show event too. shown_once_ keeps the after-install page and
  // the start-up step from running again when the window is hidden and shown later.
  Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown() || shown_once_)
      return;
    shown_once_ = true;
    OpenAfterInstallPage(GetProductValues(), GetRunningSettings().run_counter);
    BringToFront();
    // The start-up step runs once the window is on screen.
    CallAfter([this] { OnStartup(); });
  });
}

// Timers stop before the objects their handlers use go away. The published handle is cleared
// before the message window is destroyed, and the language lookup is cleared because its lambda
// refers to this window.
TForm1a::~TForm1a() {
  if (offer_timer_)
    offer_timer_->Stop();
  log_saver_.Stop();
  SetMainWindowHandle(0);
  message_window_.Destroy();
  DisconnectDebugLogWindow();
  SetLanguageLookup(nullptr);
  // presenter_ holds a reference to *dialogs_ and is destroyed later with the other members, so it
  // must not use the dialogs after this point.
  dialogs_.reset();
  MainWindowDestroySteps();
}

void TForm1a::CreateTitleBand() {
  root_->AddPicture("program_name", wxPoint(16, 12));
  product_name_ =
      root_->AddText(wxRect(58, 0, 500, 56), std::string(kProductName),
                     Style(14, true, skin::kWhite, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL));
  struct Top {
    const char* picture;
    const char* name;
    int x;
  };
  // Four picture buttons at the right of the band, 36 pixels apart.
  for (const Top& t :
       {Top{"button_help", "TopButton4", 652}, Top{"button_about", "TopButton1", 688},
        Top{"button_minimize", "TopButton2", 724}, Top{"button_close", "TopButton3", 760}}) {
    auto* button = new PictureButton(root_, wxID_ANY, t.picture, wxPoint(t.x, 12), {}, t.name);
    const std::string name = t.name;
    // The handler picks its action by the button's name, so renaming a button here changes what it
    // does. The last branch is the close button, which is ignored while the presenter reports
    // busy.
    button->Bind(wxEVT_BUTTON, [this, name](wxCommandEvent&) {
      if (name == "TopButton4") {
        presenter_->OpenHelp();
      } else if (name == "TopButton1") {
        ShowTab(MainTab::kAbout);
      } else if (name == "TopButton2") {
        Iconize(true);
      } else if (!presenter_->busy()) {
        Close();
      }
    });
  }
}

// Four 200-pixel labels cover the 800-pixel strip. Label i selects MainTab i + 1, so ShowTab's
// highlight and ApplyTexts' captions both rely on that numbering.
void TForm1a::CreateTabs() {
  tab_strip_ = root_->AddPicture("tabs_main_1", wxPoint(0, 56));
  for (int i = 0; i < 4; ++i) {
    auto* label = new LinkLabel(root_, wxID_ANY, wxRect(i * 200, 56, 200, 40), "",
                                Style(11, false, skin::kWhite, wxALIGN_CENTER), true,
                                wxString::Format("TabLabel%d", i + 1));
    const MainTab tab = static_cast<MainTab>(i + 1);
    label->Bind(wxEVT_BUTTON, [this, tab](wxCommandEvent&) { ShowTab(tab); });
    tab_labels_[i] = label;
  }
}

// All status sub-pages share one panel. The never-scanned texts and the last-scan texts overlap in
// place (both start at y = 40), and FillStatus shows one group. Text ids are kept in st_ for later
// SetText and ShowText calls. Every text starts empty and ApplyTexts fills it.
void TForm1a::CreateStatusPage() {
  status_ = new SkinPanel(root_, kPagePlace, kPageSize, "Panel1");
  status_->SetBackgroundPicture("Panel1");
  SkinPanel* p = status_;
  const wxColour body = skin::kBodyText;
  const wxColour grey = skin::kSecondary;
  // Panel1A: never scanned.
  st_.welcome = p->AddText(wxRect(40, 40, 406, 30), "", Style(14, true, body));
  st_.message1 =
      p->AddText(wxRect(40, 86, 406, 60), "", Style(10, false, body, wxALIGN_LEFT, true));
  st_.includes = p->AddText(wxRect(40, 160, 406, 22), "", Style(10, true, body));
  st_.reason = p->AddText(wxRect(40, 186, 406, 60), "", Style(9, false, grey, wxALIGN_LEFT, true));
  st_.message3 =
      p->AddText(wxRect(40, 330, 406, 60), "", Style(9, false, grey, wxALIGN_LEFT, true));
  // Panel1B: the last scan.
  st_.found = p->AddText(wxRect(40, 40, 406, 24), "", Style(11, false, body));
  st_.count = p->AddText(wxRect(40, 66, 406, 50), "", Style(28, true, skin::kFailure));
  st_.outdated_text = p->AddText(wxRect(40, 118, 406, 24), "", Style(11, false, body));
  st_.status_title = p->AddText(wxRect(40, 170, 406, 22), "", Style(10, true, body));
  st_.outdated = p->AddText(wxRect(40, 200, 406, 22), "", Style(9, false, body));
  st_.total = p->AddText(wxRect(40, 228, 406, 22), "", Style(9, false, body));
  st_.last_scan = p->AddText(wxRect(40, 256, 406, 22), "", Style(9, false, body));
  st_.action_title = p->AddText(wxRect(40, 300, 120, 24), "", Style(10, true, body));
  st_.check_mark = p->AddPicture("icon_success", wxPoint(160, 300));
  action_link_ = new LinkLabel(p, wxID_ANY, wxRect(190, 300, 250, 24), "", Style(10, false, body),
                               false, "Panel1ActionLabel");
  // The link stays visible when nothing needs doing, but then it is not clickable and a click does
  // nothing.
  action_link_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (action_link_->clickable())
      StartScan();
  });
  start_scan_ = new PictureButton(p, wxID_ANY, "StartScan", wxPoint(143, 419), "", "Panel1Button1");
  start_scan_->SetCaptionStyle(11, true, skin::kWhite);
  start_scan_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartScan(); });
  // The computer card.
  st_.computer_title = p->AddText(wxRect(506, 36, 256, 24), "", Style(11, true, body));
  // Label and value rows repeat every 56 pixels: labels at y = 80, 136, 192 and 248, with values
  // 18 pixels below each.
  const int row = 56;
  st_.os_label = p->AddText(wxRect(506, 80, 256, 18), "", Style(9, false, grey));
  st_.os = p->AddText(wxRect(506, 98, 256, 22), "", Style(10, false, body));
  st_.type_label = p->AddText(wxRect(506, 80 + row, 256, 18), "", Style(9, false, grey));
  st_.type = p->AddText(wxRect(506, 98 + row, 256, 22), "", Style(10, false, body));
  st_.memory_label = p->AddText(wxRect(506, 80 + 2 * row, 256, 18), "", Style(9, false, grey));
  st_.memory = p->AddText(wxRect(506, 98 + 2 * row, 256, 22), "", Style(10, false, body));
  st_.computer_label = p->AddText(wxRect(506, 80 + 3 * row, 256, 18), "", Style(9, false, grey));
  // Long computer names are shortened to fit 256 pixels; ApplyTexts puts the full name in the
  // tooltip.
  TextStyle computer = Style(10, false, body);
  computer.ellipsize = true;
  computer_ = new LinkLabel(p, wxID_ANY, wxRect(506, 98 + 3 * row, 256, 22), "", computer, false,
                            "Panel1Label7b");
  // Panel1C: the companion offer under the computer card.
  st_.offer_title = p->AddText(wxRect(506, 279, 256, 24), "", Style(11, true, body));
  st_.offer_name = p->AddPicture("icon_xsell", wxPoint(506, 311));
  st_.offer_hint =
      p->AddText(wxRect(562, 311, 200, 48), "", Style(9, false, grey, wxALIGN_LEFT, true));
  st_.offer_status = p->AddText(wxRect(506, 380, 256, 22), "", Style(9, false, body));
  offer_link_ = new LinkLabel(p, wxID_ANY, wxRect(506, 406, 256, 22), "",
                              Style(10, false, skin::kAccent), true, "Panel1CLink");
  offer_link_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOfferLink(); });
  // Gauge range is 0 to 100; it stays hidden until ShowOffer finds it should show.
  offer_gauge_ =
      new TImageProgressBar(p, wxID_ANY, wxPoint(506, 432), wxSize(256, 12), "Panel1CGauge");
  offer_gauge_->SetMax(100);
  offer_gauge_->Hide();
  // offer_ must exist before ApplyTexts, which calls ShowOffer; CreateStatusPage runs before it in
  // the constructor.
  offer_ = std::make_unique<CompanionOffer>();
  offer_timer_ = std::make_unique<wxTimer>();
  // Each tick advances the offer, and the timer stops once Tick returns false. The display is
  // refreshed in both cases, so the final state is shown.
  offer_timer_->Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (!offer_->Tick())
      offer_timer_->Stop();
    ShowOffer();
  });
}

// The offer's status line, its one link and the gauge as the offer stands.
void TForm1a::ShowOffer() {
  // The link and gauge show only on the offer sub-page, and the link only when its text is
  // non-empty. The status text is set even while the offer is hidden.
  const bool shown = presenter_->status().sub_page == StatusSubPage::kOffer;
  status_->SetText(st_.offer_status, offer_->product().name + "  " + offer_->StatusText());
  const std::string link = offer_->LinkText();
  offer_link_->SetText(link);
  offer_link_->Show(shown && !link.empty());
  offer_gauge_->Show(shown && offer_->gauge_shown());
  offer_gauge_->SetPosition(offer_->gauge());
}

// Download now (the window is busy until the installer is in), Install now
// (the gauge moves once a second for four), Start program.
void TForm1a::OnOfferLink() {
  switch (offer_->state()) {
    case CompanionState::kNotInstalled:
      // Without a connection, nothing starts and the display is left as it was.
      if (!presenter_->CheckInternetConnection())
        return;
      // The window is marked busy before the download starts. The completion callback clears busy
      // once the state has left kDownloading. If StartDownload refuses, busy is cleared at once.
      presenter_->SetBusy(true);
      if (!offer_->StartDownload([this] {
            if (offer_->state() != CompanionState::kDownloading)
              presenter_->SetBusy(false);
            ShowOffer();
          })) {
        presenter_->SetBusy(false);
      }
      break;
    case CompanionState::kDownloaded:
      // The install timer ticks once a second; its handler stops it when Tick returns false.
      if (offer_->StartInstall())
        offer_timer_->Start(1000);
      break;
    case CompanionState::kInstalled:
      offer_->StartProgram();
      break;
    // Clicks during a download or install change nothing, but the display is still refreshed
    // below.
    case CompanionState::kDownloading:
    case CompanionState::kInstalling:
      break;
  }
  ShowOffer();
}

void TForm1a::CreateBackupPage() {
  backup_ = HeaderPage(root_, "Panel3", "icon_backup_driver", "", "");
  static const char* const kIcons[] = {"icon_backup", "icon_restore", "icon_delete",
                                       "icon_restore_point"};
  for (int i = 0; i < 4; ++i) {
    // Rows at y = 100, 192, 284 and 376. The icon, title and button of a row share one handler.
    const int y = 100 + i * 92;
    const std::string n = std::to_string(i + 1);
    auto* icon =
        new PictureButton(backup_, wxID_ANY, kIcons[i], wxPoint(40, y), "", "Panel3Image" + n);
    // Only the row's label and button take keyboard focus.
    icon->SetCanFocus(false);
    auto* title = new LinkLabel(backup_, wxID_ANY, wxRect(104, y + 2, 380, 24), "",
                                Style(11, true, skin::kBodyText), true, "Panel3Label" + n + "b");
    // After the header's texts 0 and 1, these row descriptions become texts 2 to 5, as ApplyTexts
    // addresses them.
    backup_->AddText(wxRect(104, y + 28, 380, 22), "", Style(9, false, skin::kSecondary));
    auto* button = new PictureButton(backup_, wxID_ANY, "Button240x28", wxPoint(520, y + 10), "",
                                     "Panel3Button" + n);
    const int action = i;
    // backup_view_ is created after this loop, but it is only reached when a click runs the
    // handler. Action 3 lets the presenter enable or disable the whole window around the
    // restore-point step.
    auto run = [this, action](wxCommandEvent&) {
      if (action == 0)
        backup_view_->CreateBackup();
      else if (action == 1)
        backup_view_->RestoreBackup();
      else if (action == 2)
        backup_view_->DeleteBackups();
      else
        presenter_->RunRestorePointAction([this](bool enable) { Enable(enable); });
    };
    icon->Bind(wxEVT_BUTTON, run);
    title->Bind(wxEVT_BUTTON, run);
    button->Bind(wxEVT_BUTTON, run);
  }
  // Callbacks through which the backup view shows its page, switches tabs and locks the window
  // during a run.
  BackupPagesWindow window;
  window.show = [this](wxWindow*) { ShowFront(); };
  window.select_tab = [this](MainTab tab) { ShowTab(tab); };
  window.lock = [this](bool locked) { LockDuringRun(locked); };
  backup_view_ = std::make_unique<BackupPagesView>(root_, *dialogs_, language_, std::move(window),
                                                   pages_.backup_pause);
  // The presenter's busy state reads and writes the backup view's flag. Both lambdas check
  // backup_view_ because the presenter may call them while it is null.
  presenter_->ShareBusyFlag({[this] { return backup_view_ && backup_view_->busy(); },
                             [this](bool busy) {
                               if (backup_view_)
                                 backup_view_->pages().SetBusy(busy);
                             }});
}

// While a backup or restore runs, the tab captions and the About, Minimize
// and Close buttons are off; a termination asked for meanwhile comes once
// the run has stopped.
void TForm1a::LockDuringRun(bool locked) {
  for (LinkLabel* label : tab_labels_)
    label->Enable(!locked);
  // The help button, TopButton4, stays usable during a run.
  for (const char* name : {"TopButton1", "TopButton2", "TopButton3"})
    Control(name)->Enable(!locked);
  if (!locked && terminate_after_run_)
    CallAfter([this] { Destroy(); });
}

void TForm1a::CreateAboutPage() {
  about_ = HeaderPage(root_, "Panel6", "icon_about", "", "");
  about_card_ = about_->AddPicture("Panel5a", wxPoint(16, 116));
  about_strip_ = about_->AddPicture("tabs_about_1", wxPoint(16, 85));
  // Two tabs side by side, 160 pixels apart; each selects its sub-page.
  for (int i = 0; i < 2; ++i) {
    auto* label = new LinkLabel(about_, wxID_ANY, wxRect(16 + i * 160, 85, 158, 32), "",
                                Style(10, false, *wxBLACK, wxALIGN_CENTER), true,
                                i == 0 ? "Panel6Tab1" : "Panel6Tab2");
    const AboutSubPage page = i == 0 ? AboutSubPage::kGeneral : AboutSubPage::kSupport;
    label->Bind(wxEVT_BUTTON, [this, page](wxCommandEvent&) { ShowAboutSubPage(page); });
    about_tabs_[i] = label;
  }
  // General: the logo, the product, its version and the two links.
  auto* general = new SkinPanel(about_, wxPoint(16, 116), wxSize(766, 371), "Panel6A", *wxWHITE);
  general->SetBackgroundPicture("Panel5a");
  general->AddPicture("logo", wxPoint(24, 24));
  general->AddText(wxRect(144, 28, 580, 30), std::string(kProductName),
                   Style(14, true, skin::kBodyText));
  // Text 1 is the version line; ApplyTexts fills it.
  general->AddText(wxRect(144, 64, 580, 22), "", Style(10, false, skin::kBodyText));
  general->AddText(wxRect(144, 90, 580, 22),
                   "\xC2\xA9 2015\xE2\x80\x93"
                   "2026 Tavrolin",
                   Style(9, false, skin::kSecondary));
  auto* internet = new LinkLabel(general, wxID_ANY, wxRect(144, 140, 300, 22), "",
                                 Style(10, false, skin::kAccent), true, "Panel6ALinkInternet");
  internet->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { presenter_->OpenHomePage(); });
  auto* support = new LinkLabel(general, wxID_ANY, wxRect(144, 168, 300, 22), "",
                                Style(10, false, skin::kAccent), true, "Panel6ALinkSupport");
  support->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { presenter_->OpenSupportPage(); });
  about_general_ = general;
  // Support: three texts and the feedback link.
  auto* help = new SkinPanel(about_, wxPoint(16, 116), wxSize(766, 371), "Panel6B", *wxWHITE);
  help->SetBackgroundPicture("Panel5b");
  // Support texts 0 to 2, filled by ApplyTexts.
  help->AddText(wxRect(24, 24, 716, 48), "", Style(10, false, skin::kBodyText, wxALIGN_LEFT, true));
  help->AddText(wxRect(24, 84, 716, 64), "", Style(10, false, skin::kBodyText, wxALIGN_LEFT, true));
  help->AddText(wxRect(24, 160, 716, 48), "",
                Style(10, false, skin::kBodyText, wxALIGN_LEFT, true));
  TextStyle link = Style(10, true, skin::kAccent);
  link.underline = true;
  auto* feedback = new LinkLabel(help, wxID_ANY, wxRect(24, 220, 400, 24), "", link, true,
                                 "Panel6BLinkFeedback");
  // After the feedback hook returns, the window goes back to the scan tab.
  feedback->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (!presenter_->CheckInternetConnection())
      return;
    pages_.feedback(this);
    ShowTab(MainTab::kScan);
  });
  about_support_ = help;
}

// Every caption and hint from the language file.
void TForm1a::ApplyTexts() {
  const int number = language_.number();
  static const LanguageText kTabs[] = {{"Actions", "Scan", "Scan"},
                                       {"Actions", "BackupDrivers", "Backup drivers"},
                                       {"Actions", "DownloadHistory", "Download history"},
                                       {"Actions", "Settings", "Settings"}};
  for (int i = 0; i < 4; ++i) {
    tab_labels_[i]->SetText(ReadString(kTabs[i].section, kTabs[i].key, kTabs[i].english));
    TextStyle style = tab_labels_[i]->style();
    // Language 1 or lower keeps 11-point tab captions and any other language uses 9 points.
    // Language 9 uses 8 points for the first tab only, so language 9, label 0 gets 8 and label 1
    // gets 9.
    style.points = number > 1 ? (number == 9 && i == 0 ? 8 : 9) : 11;
    tab_labels_[i]->SetStyle(style);
  }
  Control("TopButton1")->SetToolTip(wxString::FromUTF8(ReadString("About", "About", "About")));
  Control("TopButton2")
      ->SetToolTip(wxString::FromUTF8(ReadString("Buttons", "Minimize", "Minimize")));
  Control("TopButton3")->SetToolTip(wxString::FromUTF8(ReadString("Buttons", "Close", "Close")));
  Control("TopButton4")->SetToolTip(wxString::FromUTF8(ReadString("Buttons", "Help", "Help")));
  SkinPanel* p = status_;
  p->SetText(st_.welcome, WithProduct(ReadString("Panel1", "Welcome", "Welcome to %s")));
  p->SetText(st_.message1, ReadString("Panel1", "Message1",
                                      "Your system has not yet been scanned for driver updates. "
                                      "Click Start Scan now."));
  p->SetText(st_.includes, ReadString("Panel1", "ScanIncludes", "Driver scan includes"));
  p->SetText(st_.reason, ReadString("Welcome", "Reason2",
                                    "Updated drivers can improve performance, security and "
                                    "stability of your devices"));
  p->SetText(st_.message3, ReadString("Panel1", "Message3",
                                      "Click Start Scan to check your PC and other devices for "
                                      "driver updates."));
  p->SetText(st_.found, WithProduct(ReadString("Panel1", "Message4a", "%s found")));
  p->SetText(st_.outdated_text,
             ReadString("Panel1", "Message4b", "outdated drivers on your system"));
  p->SetText(st_.status_title, ReadString("Panel1", "DriverStatus", "Status"));
  p->SetText(st_.action_title, ReadString("Panel1", "Action", "Action") + ":");
  p->SetText(st_.computer_title, ReadString("Panel1", "ComputerStatus", "Computer Status"));
  p->SetText(st_.os_label, ReadString("Panel1", "OS", "OS"));
  p->SetText(st_.type_label, ReadString("Panel1", "SystemType", "System type"));
  p->SetText(st_.memory_label, ReadString("Panel1", "Memory", "Memory (RAM)"));
  p->SetText(st_.computer_label, ReadString("Panel1", "Computer", "Computer"));
  p->SetText(st_.os, pc_info_.os_name);
  p->SetText(st_.type, pc_info_.system_type);
  p->SetText(st_.memory, pc_info_.memory);
  computer_->SetText(pc_info_.computer);
  computer_->SetToolTip(wxString::FromUTF8(pc_info_.computer));
  p->SetText(st_.offer_title, ReadString("Panel1C", "AdditionalSolution", "Additional Solution"));
  p->SetText(st_.offer_hint,
             ReadString("Panel1C", "Hint", "Improve PC performance and optimize your registry"));
  ShowOffer();
  start_scan_->SetCaption(ReadString("Buttons", "StartScan", "Start Scan"));

  std::string title = ReadString("Panel3", "BackupRestore", "Backup && Restore Drivers");
  // Some language strings double the ampersand in this title; the header shows it single.
  backup_->SetText(0, ReplaceAll(title, "&&", "&"));
  backup_->SetText(1, ReadString("Panel3", "Action1a", "Backup your drivers"));
  static const LanguageText kActions[][2] = {
      {{"Panel3", "Action1a", "Backup your drivers"}, {"Panel3", "Action1b", "Create Backup"}},
      {{"Panel3", "Action2a", "Restore drivers from backup"},
       {"Panel3", "Action2b", "Restore Backup"}},
      {{"Panel3", "Action3a", "Delete old backups"}, {"Panel3", "Action3b", "Delete Backups"}},
      {{"Panel3", "Action4a", "Create a system restore point"},
       {"Panel3", "Action4b", "System Restore Point"}}};
  backup_->SetText(1, "");
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    const std::string caption =
        ReadString(kActions[i][1].section, kActions[i][1].key, kActions[i][1].english);
    // These lookups use the names given in CreateBackupPage, and the casts rely on the types
    // created there.
    static_cast<LinkLabel*>(Control("Panel3Label" + n + "b"))->SetText(caption);
    backup_->SetText(
        2 + i, ReadString(kActions[i][0].section, kActions[i][0].key, kActions[i][0].english));
    auto* button = static_cast<PictureButton*>(Control("Panel3Button" + n));
    button->SetCaption(caption);
    // Languages 3, 4 and 5 get 9-point button captions; all others get 10.
    button->SetCaptionStyle(number == 3 || number == 4 || number == 5 ? 9 : 10, false,
                            skin::kWhite);
  }

  about_->SetText(0, ReadString("About", "About", "About"));
  about_->SetText(1, ReadString("Panel6", "Panel6Hint", "Product information and support link"));
  about_tabs_[0]->SetText(ReadString("Panel5", "General", "General"));
  about_tabs_[1]->SetText(ReadString("About", "Support", "Support"));
  auto* general = static_cast<SkinPanel*>(about_general_);
  general->SetText(1, ReadString("About", "Version", "Version") + ": 4.0");
  static_cast<LinkLabel*>(Control("Panel6ALinkInternet"))
      ->SetText(ReadString("About", "Internet", "Internet"));
  static_cast<LinkLabel*>(Control("Panel6ALinkSupport"))
      ->SetText(ReadString("About", "Support", "Support"));
  auto* support = static_cast<SkinPanel*>(about_support_);
  support->SetText(0, ReadString("Panel6", "Info1",
                                 "We are constantly updating our driver database to ensure that "
                                 "we always have the best available drivers."));
  support->SetText(1, ReadString("Panel6", "Info2",
                                 "If you experience any problems with new drivers you download we "
                                 "would like to know about it so that we can remove problem "
                                 "drivers from our database and search for better solutions."));
  support->SetText(2, ReadString("Panel6", "Info3",
                                 "If you experience any problems with a driver please use this "
                                 "contact form to send us the details:"));
  static_cast<LinkLabel*>(Control("Panel6BLinkFeedback"))
      ->SetText(ReadString("Panel6", "Info4", "Submit feedback"));
}

void TForm1a::ShowTab(MainTab tab) {
  // The presenter decides whether the tab may open. When it refuses, nothing on screen changes.
  const bool selected =
      tab == MainTab::kAbout ? presenter_->ShowAbout() : presenter_->SelectTab(tab);
  if (!selected)
    return;
  // Backup sub-views are hidden here; ShowFront below shows whichever page the presenter now puts
  // in front.
  backup_view_->Hide();
  // The strip's picture is not mirrored with the window: right to left, the
  // picture of the tab in the mirrored place highlights this one.
  int strip = static_cast<int>(tab);
  // Right to left, tab 1 uses the picture tabs_main_4 and tab 3 uses tabs_main_2. The About tab
  // keeps its own number.
  if (GetLayoutDirection() == wxLayout_RightToLeft && tab != MainTab::kAbout)
    strip = 5 - strip;
  root_->SetPicture(tab_strip_, "tabs_main_" + std::to_string(strip));
  for (int i = 0; i < 4; ++i) {
    TextStyle style = tab_labels_[i]->style();
    // Only the selected tab's caption is bold and in the tab colour; the rest turn white and
    // regular.
    const bool active = static_cast<int>(tab) == i + 1;
    style.colour = active ? skin::kTabNavy : skin::kWhite;
    style.bold = active;
    tab_labels_[i]->SetStyle(style);
  }
  if (tab == MainTab::kScan)
    FillStatus();
  if (tab == MainTab::kAbout)
    ShowAboutSubPage(AboutSubPage::kGeneral);
  // The history hook is optional and runs only when set.
  if (tab == MainTab::kHistory && pages_.show_history)
    pages_.show_history(drivers_);
  ShowFront();
}

wxWindow* TForm1a::FrontPage() const {
  switch (presenter_->front_page()) {
    case MainPage::kStatus:
      return status_;
    case MainPage::kBackup:
      // On the backup tab, the backup view's current sub-view is in front when it has one;
      // otherwise the header page is.
      return backup_view_ && backup_view_->current() ? backup_view_->current() : backup_;
    case MainPage::kDrivers:
      return drivers_;
    case MainPage::kSettings:
      return settings_;
    case MainPage::kAbout:
      return about_;
  }
  // Reached only for a value outside the listed pages; the status page is the fallback.
  return status_;
}

// Hides every main page and every backup sub-view except the front one, then shows and raises it.
// When a backup sub-view is in front, backup_ itself is hidden.
void TForm1a::ShowFront() {
  wxWindow* front = FrontPage();
  for (wxWindow* page : {static_cast<wxWindow*>(status_), static_cast<wxWindow*>(backup_), drivers_,
                         settings_, static_cast<wxWindow*>(about_)}) {
    if (page != front)
      page->Hide();
  }
  for (wxWindow* page : backup_view_->views()) {
    if (page != front)
      page->Hide();
  }
  front->Show();
  front->Raise();
}

// Three layouts: never scanned shows the welcome group; any other state shows the last-scan group;
// the offer state also shows the offer texts and picture over the Panel1C background.
void TForm1a::FillStatus() {
  const StatusPage& s = presenter_->status();
  const bool never = s.sub_page == StatusSubPage::kNeverScanned;
  const bool offer = s.sub_page == StatusSubPage::kOffer;
  SkinPanel* p = status_;
  p->SetBackgroundPicture(offer ? "Panel1C" : "Panel1");
  for (int t : {st_.welcome, st_.message1, st_.includes, st_.reason, st_.message3})
    p->ShowText(t, never);
  for (int t : {st_.found, st_.count, st_.outdated_text, st_.status_title, st_.outdated, st_.total,
                st_.last_scan, st_.action_title})
    p->ShowText(t, !never);
  for (int t : {st_.offer_title, st_.offer_hint, st_.offer_status})
    p->ShowText(t, offer);
  p->ShowPicture(st_.offer_name, offer);
  // The offer is refreshed every time the status page is filled, so its link and gauge match the
  // current state.
  offer_->Refresh();
  ShowOffer();
  action_link_->Show(!never);
  // The check mark shows only after a scan that left nothing to do.
  p->ShowPicture(st_.check_mark, !never && !s.action_required);
  if (never)
    return;
  // Any outdated driver turns the count to the failure colour: 3 gives failure, 0 gives success.
  const wxColour count_colour = s.outdated != 0 ? skin::kFailure : skin::kSuccess;
  p->SetText(st_.count, std::to_string(s.outdated));
  p->SetTextColour(st_.count, count_colour);
  p->SetText(st_.outdated, ReadString("Panel1", "OutdatedDrivers", "Outdated Drivers") + ": " +
                               std::to_string(s.outdated));
  p->SetTextColour(st_.outdated, count_colour);
  p->SetText(st_.total, ReadString("Panel1", "TotalDrivers", "Total Drivers") + ": " +
                            std::to_string(s.total));
  p->SetText(st_.last_scan,
             ReadString("Panel1", "LastScanDate", "Last Scan Date") + ": " + s.last_scan);
  TextStyle action = action_link_->style();
  action.colour = s.action_required ? skin::kAccent : skin::kDarkGrey;
  action.underline = s.action_required;
  action_link_->SetStyle(action);
  action_link_->SetClickable(s.action_required);
  action_link_->SetText(s.action_required
                            ? ReadString("Panel1", "UpdateDrivers", "Update Drivers")
                            : ReadString("Panel1", "NoActionRequired", "No action required"));
  // With an action needed, the link moves left to x = 160 into the check mark's place, since the
  // mark is hidden then. Otherwise it sits right of the mark at 190.
  action_link_->Move(s.action_required ? wxPoint(160, 300) : wxPoint(190, 300));
}

void TForm1a::ShowAboutSubPage(AboutSubPage page) {
  presenter_->SelectAboutPage(page);
  const bool general = page == AboutSubPage::kGeneral;
  about_->SetPicture(about_strip_, general ? "tabs_about_1" : "tabs_about_2");
  about_->SetPicture(about_card_, general ? "Panel5a" : "Panel5b");
  for (int i = 0; i < 2; ++i) {
    TextStyle style = about_tabs_[i]->style();
    // Tab 0 is highlighted for General and tab 1 for Support, in 0x0066CC; the other tab is black.
    style.colour = (i == 0) == general ? wxColour(0x00, 0x66, 0xCC) : *wxBLACK;
    about_tabs_[i]->SetStyle(style);
  }
  about_general_->Show(general);
  about_support_->Show(!general);
}

void TForm1a::ShowStatusPage() {
  presenter_->ShowStatusPage();
  FillStatus();
  ShowFront();
}

// The presenter is told on every call, but only the first call adds a cover. Returns true only
// when this call added one.
bool TForm1a::BlockWindow(bool with_snapshot) {
  presenter_->BlockWindow();
  if (cover_)
    return false;
  (void)with_snapshot;  // GTK windows cannot be see-through: the cover always shows a picture.
  // The cover shows a darkened copy of the root panel and is raised above every page.
  cover_ = new GreyCover(root_, Snapshot(root_));
  cover_->Raise();
  return true;
}

void TForm1a::UnblockWindow() {
  // The presenter is told even when no cover is up.
  presenter_->UnblockWindow();
  if (cover_) {
    cover_->Destroy();
    cover_ = nullptr;
  }
}

void TForm1a::StartScan() {
  // The presenter refuses (and logs) a start while the window is blocked,
  // and blocks it otherwise: it decides before the cover goes up.
  if (!presenter_->StartScan())
    return;
  // Blocking happens only after the presenter agreed.
  BlockWindow(false);
  drivers_->Show();
  drivers_->Raise();
  if (pages_.start_scan) {
    // ShowFront shows the presenter's front page, which may not be drivers_, so the drivers page
    // is raised again before the hook runs.
    ShowFront();
    drivers_->Raise();
    pages_.start_scan(drivers_);
    return;
  }
  // Without a scan window the scan ends at once and the status page comes
  // back.
  CallAfter([this] {
    UnblockWindow();
    ShowStatusPage();
  });
}

void TForm1a::BringToFront() {
  // Show and un-iconize before Raise, so a hidden or minimised window comes back on top.
  Show();
  if (IsIconized())
    Iconize(false);
  Raise();
}

void TForm1a::OnRegisteredMessage(uint32_t message, uint64_t wparam) {
  // The presenter maps each message to one action using the creation steps kept in messages_.
  switch (presenter_->OnRegisteredMessage(messages_, message, wparam)) {
    case MessageAction::kBringToFront:
      BringToFront();
      break;
    case MessageAction::kClose:
      Close();
      break;
    case MessageAction::kTerminate:
      // A run on the stack stops first (its busy flag is cleared).
      if (backup_view_->running())
        terminate_after_run_ = true;
      else
        Destroy();
      break;
    case MessageAction::kNone:
      break;
  }
}

void TForm1a::OnStartup() {
  // Selects the scan tab first, so the status page is filled before the window is brought forward.
  ShowTab(MainTab::kScan);
  SendInstallStat();
  BringToFront();
  if (StartSwitch() != "/START")
    return;
  // Repaints at once, so the snapshot taken by BlockWindow during StartScan copies a painted
  // window.
  Update();
  StartScan();
}

void TForm1a::OnClose(wxCloseEvent& event) {
  // Only a close that can be vetoed is stopped when the presenter refuses; a forced close goes on.
  if (!presenter_->CanClose() && event.CanVeto()) {
    event.Veto();
    return;
  }
  MainWindowPresenter::ScanWindowClose scan_window_close;
  // The scan window is asked about closing only when a close_request hook exists; otherwise the
  // presenter gets an empty callback.
  if (pages_.close_request) {
    scan_window_close = [this](bool may_ask) { return pages_.close_request(drivers_, may_ask); };
  }
  // When PrepareClose returns true, RebootNow runs before the window is destroyed.
  if (presenter_->PrepareClose(dialogs_->confirmation_showing(), scan_window_close))
    RebootNow();
  Destroy();
}

void TForm1a::OnQueryEndSession(wxCloseEvent&) {
  presenter_->OnQueryEndSession();
  // The window always agrees to the end of the session.
}

// Above the tab strip and left of the help button the window is dragged.
void TForm1a::OnRootMouse(wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  const wxPoint at = event.GetPosition();
  // Dragging starts only above the tab strip (y below 56) and left of the first top button (x
  // below 644). The mouse is captured so motion still arrives when the pointer leaves the window.
  if (type == wxEVT_LEFT_DOWN && at.y < 56 && at.x < 644) {
    dragging_ = true;
    drag_from_ = at;
    root_->CaptureMouse();
  } else if (type == wxEVT_LEFT_UP && dragging_) {
    dragging_ = false;
    if (root_->HasCapture())
      root_->ReleaseMouse();
  } else if (type == wxEVT_MOTION && dragging_) {
    // The borderless frame's client origin is its top-left corner. A press at (100, 20) followed
    // by the pointer at screen (610, 330) moves the window to (510, 310).
    Move(ClientToScreen(at) - drag_from_);
  }
  event.Skip();
}

void TForm1a::OnDebugKey() {
  // The debug buttons are created at most once per window.
  if (!DebugAidsAllowed() || debug_buttons_)
    return;
  debug_buttons_ = new wxPanel(root_, wxID_ANY, wxPoint(300, 12), wxSize(340, 32));
  auto* all = new wxButton(debug_buttons_, wxID_ANY, "All windows", wxPoint(0, 0), wxSize(110, 30));
  auto* next = new wxButton(debug_buttons_, wxID_ANY, "Next tab", wxPoint(115, 0), wxSize(110, 30));
  auto* urls =
      new wxButton(debug_buttons_, wxID_ANY, "Check URL", wxPoint(230, 0), wxSize(110, 30));
  all->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowAllDialogs(); });
  next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowNextDebugPage(); });
  urls->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    (new UrlCheckWindow(this, ConfiguredUrls(GetProductValues()), InternetPageFetch()))->Show();
  });
  // The scan and update window's own "Next tab", over its pages.
  if (wxWindow* scan_pages = Control("btnNextTab")) {
    scan_pages->Show();
    scan_pages->Raise();
  }
}

void TForm1a::ShowAllDialogs() {
  const std::string sample = ReadString("Panel3", "PleaseWait", "Please wait");
  // Opens one dialog of each kind with the same sample text, all at once.
  for (DialogKind kind : {DialogKind::kInformation, DialogKind::kYesNo, DialogKind::kOkCancel,
                          DialogKind::kDetails}) {
    auto* dialog = new TFormParent(this, kind);
    dialog->SetMessage(sample);
    dialog->Show();
  }
  (new RestoreWarningDialog(this, "7", "5"))->Show();
  (new PleaseWaitDialog(this))->Start(sample);
  // The feedback hook is checked here, so an empty hook is skipped.
  if (pages_.feedback)
    pages_.feedback(this);
}

void TForm1a::ShowNextDebugPage() {
  // An empty page name leaves every page hidden, which ends one round.
  const std::string_view page = debug_pages_.Next();
  for (wxWindow* w : {static_cast<wxWindow*>(status_), static_cast<wxWindow*>(backup_), drivers_,
                      settings_, static_cast<wxWindow*>(about_)}) {
    w->Hide();
  }
  backup_view_->Hide();
  if (page.empty())
    return;
  if (page.starts_with("Panel1")) {
    status_->Show();
  } else if (page.starts_with("Panel3")) {
    backup_->Show();
    // Only the backup sub-view whose name matches exactly is shown, and then raised.
    for (wxWindow* view : backup_view_->views())
      view->Show(view->GetName() == wxString(page.data(), page.size()));
    for (wxWindow* view : backup_view_->views()) {
      if (view->IsShown())
        view->Raise();
    }
  } else if (page.starts_with("Panel5")) {
    settings_->Show();
  } else if (page.starts_with("Panel6")) {
    about_->Show();
    // A name beyond Panel6 selects the sub-page: Panel6A gives General and any other gives
    // Support.
    if (page != "Panel6")
      ShowAboutSubPage(page == "Panel6A" ? AboutSubPage::kGeneral : AboutSubPage::kSupport);
  }
}

}  // namespace tav
