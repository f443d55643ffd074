/*
 * Opens a window that runs CheckUrl for each address on a worker. Each result is appended as it
 * arrives, as a coloured status line above an HTML view of the fetched page. A shared Link lets
 * the queued results reach the window while it exists and find nothing once it is destroyed.
 */
#include "ui/url_check_view.h"

#include <wx/display.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <utility>

#include "core/main_thread.h"

namespace tav {

namespace {

constexpr int kWidth = 900;
constexpr int kPageHeight = 260;

wxString PageHtml(const std::vector<std::string>& page) {
  std::string html;
  for (const std::string& line : page)
    html += line + "\n";
  return wxString::FromUTF8(html);
}

}  // namespace

// The window as the worker reaches it: cleared when the window goes.
struct UrlCheckWindow::Link {
  UrlCheckWindow* window = nullptr;
};

UrlCheckWindow::UrlCheckWindow(wxWindow* owner, std::vector<UrlToCheck> urls, PageFetch fetch)
    : wxFrame(owner,
              wxID_ANY,
              "Check URL",
              wxDefaultPosition,
              wxDefaultSize,
              wxDEFAULT_FRAME_STYLE,
              "TCheckUrlForm") {
  // Uses the owner's display, and display 0 when there is no owner or its display is not found.
  const int display = owner ? wxDisplay::GetFromWindow(owner) : wxNOT_FOUND;
  const wxRect area =
      wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
  // The window is placed at the work area's top left, at full height and at most 900 wide: a 1280
  // by 1040 work area gives 900 by 1040.
  SetSize(wxRect(area.x, area.y, std::min(kWidth, area.width), area.height));
  list_ = new wxScrolledWindow(this, wxID_ANY);
  list_->SetScrollRate(0, 20);
  list_->SetSizer(new wxBoxSizer(wxVERTICAL));
  // Counted here, before urls is moved into the worker.
  expected_ = urls.size();
  link_ = std::make_shared<Link>();
  link_->window = this;
  worker_ = StartWorker("TCheckUrlThread", [link = link_, urls = std::move(urls),
                                            fetch = std::move(fetch)](const StopToken& stop) {
    for (const UrlToCheck& url : urls) {
      // Stop is checked only between addresses, so a fetch already under way runs to its end.
      if (stop.StopRequested())
        return;
      UrlCheckResult result = CheckUrl(url, fetch);
      // Each queued task holds its own reference to the Link, so the Link outlives the window.
      MainThread::Queue([link, result = std::move(result)] {
        if (link->window)
          link->window->Add(result);
      });
    }
  });
}

UrlCheckWindow::~UrlCheckWindow() {
  // The pointer is cleared first, so results still queued are dropped instead of being added to a
  // destroyed window.
  link_->window = nullptr;
  worker_.RequestStop();
}

void UrlCheckWindow::Add(const UrlCheckResult& result) {
  results_.push_back(result);
  auto* line = new wxStaticText(list_, wxID_ANY, wxString::FromUTF8(result.line));
  line->SetForegroundColour(result.success ? wxColour(0x00, 0x80, 0x00) : *wxRED);
  auto* page = new wxHtmlWindow(list_, wxID_ANY, wxDefaultPosition, wxSize(-1, kPageHeight));
  page->SetPage(PageHtml(result.page));
  wxSizer* sizer = list_->GetSizer();
  sizer->Add(line, 0, wxLEFT | wxRIGHT | wxTOP, 8);
  sizer->Add(page, 0, wxEXPAND | wxALL, 8);
  // FitInside recomputes the scrollable height after the two new rows.
  list_->FitInside();
  list_->Layout();
}

}  // namespace tav
