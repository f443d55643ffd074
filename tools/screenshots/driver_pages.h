// The scan and update window's pages for the screenshots: the progress
// pages, the result list with a row in every state, the success and
// failure pages, the history and the empty history, drawn from sample
// driver records written into the PC's work and download folders.
#pragma once

#include <functional>
#include <string>

class wxWindow;

namespace tav {

using CaptureFunction = std::function<void(wxWindow* window, const std::string& name)>;

// owner: the main window the pages' frame lies over.
void CaptureDriverPages(wxWindow* owner, const CaptureFunction& capture);

}  // namespace tav
