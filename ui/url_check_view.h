// The "Check URL" window of the debug aids: as tall as the screen's work
// area, one line per configured address (green on success, red on failure)
// above a view of the page that was fetched. The checks run on a worker;
// each result reaches the window through the dispatcher, and a window
// closed early lets the worker finish its current fetch unseen.
#pragma once

#include <wx/frame.h>
#include <wx/scrolwin.h>

#include <memory>
#include <vector>

#include "core/worker_thread.h"
#include "ui/url_check.h"

namespace tav {

class UrlCheckWindow : public wxFrame {
 public:
  UrlCheckWindow(wxWindow* owner, std::vector<UrlToCheck> urls, PageFetch fetch);
  ~UrlCheckWindow() override;

  // The results shown so far, in order.
  const std::vector<UrlCheckResult>& results() const { return results_; }
  size_t expected() const { return expected_; }

 private:
  struct Link;
  void Add(const UrlCheckResult& result);

  wxScrolledWindow* list_ = nullptr;
  std::vector<UrlCheckResult> results_;
  size_t expected_ = 0;
  std::shared_ptr<Link> link_;
  WorkerHandle worker_;
};

}  // namespace tav
