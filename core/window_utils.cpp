/*
 * Keeps a nesting count and the first window locked; only the outermost unlock clears that window.
 */
#include "core/window_utils.h"

#include "core/log_engine.h"

namespace tav {

void XVclUtils::LockWindowUpdate(platform::WindowHandle window) {
  ++lock_count_;
  // Inner locks only raise the count, and the window passed to them is ignored.
  if (locked_window_ != 0)
    return;
  // A zero handle is logged but still counted, so it needs a matching unlock.
  if (window == 0) {
    XLog::Error("XVclUtils.LockWindowUpdate", "Handle = 0");
    return;
  }
  locked_window_ = window;
}

void XVclUtils::UnlockWindowUpdate() {
  --lock_count_;
  if (lock_count_ < 0) {
    XLog::Error("XVclUtils.UnlockWindowUpdate", "FLockCount < 0");
    lock_count_ = 0;  // a stray unlock must not swallow the next lock
  }
  if (lock_count_ > 0)
    return;
  if (locked_window_ == 0) {
    XLog::Error("XVclUtils.UnlockWindowUpdate", "FLockedWindow = 0");
    return;
  }
  locked_window_ = 0;
}

}  // namespace tav
