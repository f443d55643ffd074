#include "ui/scan_window_view.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/pen.h>
#include <wx/settings.h>
#include <wx/wupdlock.h>

#include "core/language_text.h"
#include "ui/form_style.h"

namespace tav {

namespace {

const wxColour kBarColour(0x00, 0x61, 0xFE);
const wxColour kFrameColour(0xB2, 0xB0, 0xAE);
constexpr int kBarHeight = 14;
static_assert(ScanWindowPresenter::kBarMargin == kWaitPageBarMargin,
              "the wait page's bar is the track its width is computed on");

TextStyle LineStyle(int points, bool bold = false) {
  TextStyle style;
  style.points = points;
  style.bold = bold;
  style.align = wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP;
  style.ellipsize = true;
  return style;
}

wxWindow* MakeBar(wxWindow* parent, const wxString& name) {
  auto* bar =
      new wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(0, kBarHeight), wxBORDER_NONE, name);
  bar->SetBackgroundColour(kBarColour);
  bar->Hide();
  return bar;
}

}  // namespace

TfrmMain::TfrmMain(wxWindow* parent,
                   const wxPoint& pos,
                   const wxSize& size,
                   UserDialogs& dialogs,
                   ScanWindowHost host,
                   const PcInfo& pc_info)
    : wxPanel(parent, wxID_ANY, pos, size, wxBORDER_NONE, "TfrmMain") {
  SetBackgroundColour(*wxWHITE);
  presenter_ = std::make_unique<ScanWindowPresenter>(dialogs, std::move(host));
  presenter_->SetPanelWidth(size.x);
  presenter_->redraw_locked = [this](const std::function<void()>& switch_page) {
    wxWindowUpdateLocker lock(this);
    switch_page();
  };
  results_ = std::make_unique<ResultListPresenter>(*presenter_);
  history_ = std::make_unique<HistoryPresenter>(*presenter_);

  wait_ = MakeProgressPage(ScanPage::kWait, "tsWait", 150);
  update_ = MakeProgressPage(ScanPage::kUpdate, "tsUpdate", 60);
  scanning_ = MakeProgressPage(ScanPage::kScanning, "tsScanning", 40);
  wait_.timer = &wait_timer_;
  update_.timer = &update_timer_;
  wait_timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (!presenter_->TickWait())
      wait_timer_.Stop();
    SyncProgress(wait_, presenter_->wait());
  });
  update_timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (!presenter_->TickUpdate())
      update_timer_.Stop();
    SyncProgress(update_, presenter_->update());
  });
  // The update page: what the scan covers and the PC.
  SkinPanel* update_page = update_.panel;
  update_page->AddPicture("ScanSections", wxPoint(100, 250));
  TextStyle info;
  info.points = 9;
  info.colour = skin::kSecondary;
  int y = 250;
  update_page->AddText(wxRect(150, y, 300, 18),
                       ReadString("Panel1", "ScanIncludes", "Driver scan includes") + ":", info);
  update_page->AddText(wxRect(450, y, 300, 18),
                       ReadString("Panel1", "ComputerStatus", "Computer Status") + ":", info);
  const std::pair<std::string, std::string> facts[] = {
      {ReadString("Panel1", "Computer", "Computer"), pc_info.computer},
      {ReadString("Panel1", "OS", "OS"), pc_info.os_name},
      {ReadString("Panel1", "SystemType", "System type"), pc_info.system_type},
      {ReadString("Panel1", "Memory", "Memory (RAM)"), pc_info.memory},
  };
  for (const auto& [label, value] : facts) {
    y += 22;
    update_page->AddText(wxRect(450, y, 110, 18), label + ":", info);
    TextStyle value_style = info;
    value_style.colour = skin::kBodyText;
    value_style.ellipsize = true;
    update_page->AddText(wxRect(560, y, 145, 18), value, value_style);
  }
  int kinds_y = 250;
  for (const char* kind :
       {"Display", "Sound", "Network", "Chipset", "Storage", "USB", "Printer", "Input devices"}) {
    kinds_y += 22;
    update_page->AddText(wxRect(150, kinds_y, 250, 18), kind, info);
  }

  scan_list_ = new wxListCtrl(
      scanning_.panel, wxID_ANY, wxPoint(100, 200), wxSize(size.x - 200, size.y - 200 - 60),
      wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SIMPLE, wxDefaultValidator, "Panel2AInfoList");
  scan_list_->AppendColumn(Wx(ReadString("Panel2", "Driver", "Driver")), wxLIST_FORMAT_LEFT,
                           size.x - 230);

  auto* result_page = new wxPanel(this, wxID_ANY, wxPoint(0, 0), size, wxBORDER_NONE, "tsResult");
  pages_[static_cast<size_t>(ScanPage::kResult)] = result_page;
  result_view_ = new ResultListView(result_page, *results_);

  MakeMessagePage(ScanPage::kSuccess, "tsSuccess", "icon_install_success", &success_text_,
                  &success_button_, "ButtonOkay99x29", ReadString("Buttons", "OK", "OK"));
  MakeMessagePage(ScanPage::kFailedInstall, "tsFailedInstall", "icon_install_fail", &failure_text_,
                  &failure_button_, "ButtonCancel99x29", ReadString("Buttons", "Close", "Close"));
  success_button_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { presenter_->SuccessOkClick(); });
  failure_button_->Bind(wxEVT_BUTTON,
                        [this](wxCommandEvent&) { presenter_->FailedInstallCloseClick(); });
  static_cast<SkinPanel*>(Page(ScanPage::kFailedInstall))
      ->SetText(failure_text_, presenter_->failure_text());

  auto* history_page = new wxPanel(this, wxID_ANY, wxPoint(0, 0), size, wxBORDER_NONE, "tsHistory");
  pages_[static_cast<size_t>(ScanPage::kHistory)] = history_page;
  history_view_ = new HistoryView(history_page, *history_);

  auto* empty = new SkinPanel(this, wxPoint(0, 0), size, "tsHistoryEmpty", *wxWHITE);
  pages_[static_cast<size_t>(ScanPage::kHistoryEmpty)] = empty;
  TextStyle empty_style = LineStyle(12);
  empty_style.wrap = true;
  empty_style.ellipsize = false;
  empty->AddText(wxRect(60, 170, size.x - 120, 60),
                 ReadString("Engine", "NothingDownloaded",
                            "Nothing was downloaded yet. Click Start Scan button to scan"),
                 empty_style);
  auto* fix_all = new PictureButton(empty, wxID_ANY, "FixNow", wxPoint((size.x - 200) / 2, 250),
                                    ReadString("Buttons", "StartScan", "Start Scan"), "btnFixAll");
  fix_all->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { presenter_->HistoryStartScanClick(); });

  for (wxWindow* page : pages_)
    page->Hide();
  // In a window of its own: a page shown later comes up above its
  // siblings, and only a window of its own can be raised above it again.
  next_tab_ = new wxPanel(this, wxID_ANY, wxPoint(size.x - 116, 6), wxSize(110, 30), wxBORDER_NONE,
                          "btnNextTab");
  auto* next_tab = new wxButton(next_tab_, wxID_ANY, "Next tab", wxPoint(0, 0), wxSize(110, 30));
  next_tab->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { presenter_->NextTabClick(); });
  next_tab_->Hide();
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetPen(wxPen(kFrameColour));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(GetClientRect());
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    // The pages fill the window, as the bars' arithmetic assumes.
    const wxSize client = GetClientSize();
    for (wxWindow* page : pages_)
      page->SetSize(client);
    presenter_->SetPanelWidth(client.x);
    LayOutWaitPage();
  });
  presenter_->on_changed = [this] { Sync(); };
  LayOutWaitPage();
}

TfrmMain::~TfrmMain() {
  wait_timer_.Stop();
  update_timer_.Stop();
  presenter_->on_changed = nullptr;
  // The rows' views go first; then the lists, whose workers may still report.
  DestroyChildren();
  results_.reset();
  history_.reset();
}

TfrmMain::ProgressView TfrmMain::MakeProgressPage(ScanPage page, const wxString& name, int top) {
  ProgressView view;
  const wxSize size = GetClientSize();
  view.panel = new SkinPanel(this, wxPoint(0, 0), size, name, *wxWHITE);
  pages_[static_cast<size_t>(page)] = view.panel;
  view.main = view.panel->AddText(wxRect(20, top, size.x - 40, 36), "", LineStyle(20));
  view.second = view.panel->AddText(wxRect(20, top + 45, size.x - 40, 20), "", LineStyle(10));
  view.third = view.panel->AddText(wxRect(20, top + 70, size.x - 40, 20), "", LineStyle(10));
  view.bar = MakeBar(view.panel, name + "Bar");
  view.bar->Move(ScanWindowPresenter::kBarMargin, top + 100);
  view.moving = MakeBar(view.panel, name + "Vary");
  view.moving->SetSize(ScanWindowPresenter::kBarMargin, top + 100,
                       ScanWindowPresenter::kMovingBarWidth, kBarHeight);
  TextStyle link = LineStyle(12);
  link.colour = wxSystemSettings::GetColour(wxSYS_COLOUR_HOTLIGHT);
  link.underline = true;
  view.cancel =
      new LinkLabel(view.panel, wxID_ANY, wxRect((size.x - 120) / 2, size.y - 45, 120, 24),
                    ReadString("Buttons", "Cancel", "Cancel"), link, true, name + "Cancel");
  view.cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { presenter_->CancelClick(); });
  return view;
}

SkinPanel* TfrmMain::MakeMessagePage(ScanPage page,
                                     const wxString& name,
                                     std::string_view picture,
                                     int* text,
                                     PictureButton** button,
                                     std::string_view button_picture,
                                     const std::string& caption) {
  const wxSize size = GetClientSize();
  auto* panel = new SkinPanel(this, wxPoint(0, 0), size, name, *wxWHITE);
  pages_[static_cast<size_t>(page)] = panel;
  const int free = size.y - 64 - 60 - 29;
  const int gap = free / 4;
  panel->AddPicture(picture, wxPoint((size.x - 64) / 2, gap));
  TextStyle style = LineStyle(12);
  style.wrap = true;
  style.ellipsize = false;
  *text = panel->AddText(wxRect(60, gap * 2 + 64, size.x - 120, 60), "", style);
  *button = new PictureButton(panel, wxID_ANY, button_picture,
                              wxPoint((size.x - 99) / 2, gap * 3 + 64 + 60), caption,
                              name == "tsSuccess" ? "btnSuccess" : "btnFailedInstall");
  return panel;
}

wxWindow* TfrmMain::Page(ScanPage page) const {
  return page == ScanPage::kNone ? nullptr : pages_[static_cast<size_t>(page)];
}

void TfrmMain::OpenScanWindow(int scan_argument) {
  results_->InitAndScanResultFrame(scan_argument);
}

void TfrmMain::OpenHistoryWindow() {
  history_->ShowHistory();
}

void TfrmMain::SyncProgress(ProgressView& view, const ProgressPageState& state) {
  SkinPanel* p = view.panel;
  p->SetText(view.main, state.main_text);
  p->SetText(view.second, state.second_text);
  p->SetText(view.third, state.third_text);
  p->ShowText(view.third, !state.third_text.empty());
  view.cancel->Show(state.cancel_visible);
  view.bar->Show(state.bar_visible);
  if (state.bar_visible)
    view.bar->SetSize(state.bar_left, view.bar->GetPosition().y, state.bar_width, kBarHeight);
  view.moving->Show(state.moving_visible);
  if (state.moving_visible)
    view.moving->Move(state.moving_left, view.bar->GetPosition().y);
  if (view.timer) {
    if (state.timer_running && !view.timer->IsRunning())
      view.timer->Start(10);
    else if (!state.timer_running && view.timer->IsRunning())
      view.timer->Stop();
  }
}

void TfrmMain::LayOutWaitPage() {
  SkinPanel* page = wait_.panel;
  const ProgressPageState& state = presenter_->wait();
  WaitPageMetrics m;
  m.width = page->GetClientSize().x;
  m.height = page->GetClientSize().y;
  wxClientDC dc(page);
  const auto line_height = [&dc](int points) {
    dc.SetFont(UiFont(points));
    return dc.GetCharHeight();
  };
  m.main_height = line_height(20) + 4;
  m.second_height = line_height(10) + 2;
  m.third_height = m.second_height;
  m.bar_height = kBarHeight;
  dc.SetFont(UiFont(12, false, true));
  const wxSize cancel = dc.GetTextExtent(Wx(wait_.cancel->text()));
  m.cancel_width = cancel.x + 16;
  m.cancel_height = cancel.y + 6;
  m.third_shown = !state.third_text.empty();
  m.cancel_shown = state.cancel_visible;
  if (m.width == wait_metrics_.width && m.height == wait_metrics_.height &&
      m.third_shown == wait_metrics_.third_shown && m.cancel_shown == wait_metrics_.cancel_shown &&
      m.main_height == wait_metrics_.main_height) {
    return;
  }
  wait_metrics_ = m;
  const WaitPageLayout layout = tav::LayOutWaitPage(m);
  const auto rect = [](const LayoutBox& box) {
    return wxRect(box.x, box.y, box.width, box.height);
  };
  page->SetTextRect(wait_.main, rect(layout.main));
  page->SetTextRect(wait_.second, rect(layout.second));
  page->SetTextRect(wait_.third, rect(layout.third));
  wait_.bar->SetSize(layout.bar.x, layout.bar.y, wait_.bar->GetSize().x, layout.bar.height);
  wait_.moving->SetSize(wait_.moving->GetPosition().x, layout.bar.y,
                        ScanWindowPresenter::kMovingBarWidth, layout.bar.height);
  wait_.cancel->SetSize(rect(layout.cancel));
}

void TfrmMain::Sync() {
  LayOutWaitPage();
  SyncProgress(wait_, presenter_->wait());
  SyncProgress(update_, presenter_->update());
  SyncProgress(scanning_, presenter_->scanning());
  const auto& lines = presenter_->scanning().lines;
  if (lines.size() < scan_lines_) {
    scan_list_->DeleteAllItems();
    scan_lines_ = 0;
  }
  for (; scan_lines_ < lines.size(); ++scan_lines_)
    scan_list_->InsertItem(static_cast<long>(scan_lines_), Wx(lines[scan_lines_]));
  if (scan_lines_ > 0)
    scan_list_->EnsureVisible(static_cast<long>(scan_lines_ - 1));
  static_cast<SkinPanel*>(Page(ScanPage::kSuccess))
      ->SetText(success_text_, presenter_->success_text());
  wxWindow* active = ActivePage();
  for (wxWindow* page : pages_) {
    if (page != active && page->IsShown())
      page->Hide();
  }
  if (active && !active->IsShown())
    active->Show();
  if (active)
    active->Refresh(false);
  if (next_tab_ && next_tab_->IsShown())
    next_tab_->Raise();
}

std::vector<std::string> TfrmMain::PageTexts(ScanPage page) const {
  if (auto* panel = dynamic_cast<SkinPanel*>(Page(page)))
    return panel->VisibleTexts();
  return {};
}

}  // namespace tav
