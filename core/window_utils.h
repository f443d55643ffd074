// Window helpers of the user interface: the nested update lock of one
// window. The platform has no window system of its own, only the PC's
// top-level windows (platform/window_messages.h): the lock keeps the nesting
// count and the locked window. Window placement and bringing a window to the
// front come with the window table the installation's wait logic needs.
//
// The lock is owned by the window that uses it and used on the main thread
// only; the class keeps the name under which its routines are logged.
#pragma once

#include "platform/window_messages.h"

namespace tav {

class XVclUtils {
 public:
  // Nested: the first lock of a window holds its updates until the matching
  // unlock.
  void LockWindowUpdate(platform::WindowHandle window);
  void UnlockWindowUpdate();
  platform::WindowHandle LockedWindow() const { return locked_window_; }
  int LockCount() const { return lock_count_; }

 private:
  int lock_count_ = 0;
  platform::WindowHandle locked_window_ = 0;
};

}  // namespace tav
