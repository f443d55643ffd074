// Window helpers of the user interface: the nested update lock of one
// window. The platform has no window system of its own, only the PC's
// top-level windows (platform/window_messages.h): the lock keeps the nesting
// count and the locked window. Window placement and bringing a window to the
// front come with the window table the installation's wait logic needs.
#pragma once

#include "platform/window_messages.h"

namespace tav {

class XVclUtils {
 public:
  // Nested: the first lock of a window holds its updates until the matching
  // unlock.
  static void LockWindowUpdate(platform::WindowHandle window);
  static void UnlockWindowUpdate();
  static platform::WindowHandle LockedWindow();
  static int LockCount();
};

}  // namespace tav
