// The pixels of a part of the X server's screen, as the user sees them:
// every control as its toolkit drew it, at the display's scaling.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace tav::screenshots {

// rect in the screen's device pixels; an invalid image when the display
// cannot be read.
wxImage GrabScreen(const wxRect& rect);

}  // namespace tav::screenshots
