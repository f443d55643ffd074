// Top-level windows over user32. A message window is a hidden top-level
// window, so that FindWindow and broadcasts reach it (a message-only window
// would be invisible to both). The messages that programs post one another
// (WM_USER and above, registered ones included) go to its handler; the
// system's own messages get the default treatment.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/message_loop.h"
#include "platform/win32/windows_api.h"
#include "platform/window_messages.h"

namespace tav::platform {

namespace {

HWND Hwnd(WindowHandle window) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
}

WindowHandle FromHwnd(HWND window) {
  return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(window));
}

// The main thread's id, for the wake-up message.
DWORD& LoopThread() {
  // Starts as the thread of the first caller; Create and PumpMessages overwrite it with their own
  // thread.
  static DWORD thread = ::GetCurrentThreadId();
  return thread;
}

}  // namespace

// Owned by the MessageWindow; the window's user data points to it while the window is live.
struct MessageWindow::Impl {
  HWND window = nullptr;
  Handler handler;
};

namespace {

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // User data is zero before Create stores the pointer and after Destroy clears it, so messages at
  // those times go to the default procedure.
  auto* impl = reinterpret_cast<MessageWindow::Impl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (impl && message >= WM_USER && impl->handler) {
    // The handler may destroy the window: it runs on a copy.
    const MessageWindow::Handler handler = impl->handler;
    handler(message, static_cast<uint64_t>(wparam), static_cast<int64_t>(lparam));
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

bool RegisterClassOnce(const std::wstring& name) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // A class already registered in this module is reused as it is, with whatever procedure it was
  // given.
  if (::GetClassInfoExW(::GetModuleHandleW(nullptr), name.c_str(), &existing))
    return true;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProcedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = name.c_str();
  return ::RegisterClassExW(&window_class) != 0;
}

}  // namespace

uint32_t RegisterWindowMessage(std::string_view name) {
  return ::RegisterWindowMessageW(win32::Wide(name).c_str());
}

WindowHandle FindWindow(std::string_view class_name, std::string_view title) {
  const std::wstring wide_class = win32::Wide(class_name);
  // An empty class name becomes null, which matches windows of any class.
  return FromHwnd(
      ::FindWindowW(wide_class.empty() ? nullptr : wide_class.c_str(), win32::Wide(title).c_str()));
}

bool IsWindow(WindowHandle window) {
  return window != 0 && ::IsWindow(Hwnd(window));
}

namespace {

struct WindowSearch {
  DWORD pid;
  std::vector<WindowHandle> found;
};

BOOL CALLBACK CollectWindowOfProcess(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == search->pid)
    search->found.push_back(FromHwnd(window));
  return TRUE;
}

}  // namespace

std::vector<WindowHandle> FindWindowsOfProcess(uint32_t pid) {
  WindowSearch search{pid, {}};
  ::EnumWindows(CollectWindowOfProcess, reinterpret_cast<LPARAM>(&search));
  // Sorting by handle value makes the order independent of the order EnumWindows visits windows
  // in.
  std::sort(search.found.begin(), search.found.end());
  return search.found;
}

bool PostMessage(WindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam) {
  // Handle 0 is refused, because PostMessageW with a null window would post to the calling
  // thread's queue instead.
  return window != 0 && ::PostMessageW(Hwnd(window), message, static_cast<WPARAM>(wparam),
                                       static_cast<LPARAM>(lparam));
}

bool BroadcastMessage(uint32_t message, uint64_t wparam, int64_t lparam) {
  // HWND_BROADCAST posts to every top-level window, including message windows of other programs.
  return ::PostMessageW(HWND_BROADCAST, message, static_cast<WPARAM>(wparam),
                        static_cast<LPARAM>(lparam));
}

MessageWindow::MessageWindow() = default;
MessageWindow::~MessageWindow() {
  Destroy();
}

bool MessageWindow::Create(std::string_view class_name, std::string_view title, Handler handler) {
  // Any earlier window is destroyed first, so a failed Create leaves the object with no window.
  Destroy();
  const std::wstring wide_class = win32::Wide(class_name);
  if (!RegisterClassOnce(wide_class))
    return false;
  auto impl = std::make_unique<Impl>();
  impl->handler = std::move(handler);
  impl->window =
      ::CreateWindowExW(0, wide_class.c_str(), win32::Wide(title).c_str(), WS_OVERLAPPEDWINDOW, 0,
                        0, 0, 0, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!impl->window)
    return false;
  ::SetWindowLongPtrW(impl->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl.get()));
  // Records the creating thread as the one WakeMessageLoop posts to.
  LoopThread() = ::GetCurrentThreadId();
  impl_ = std::move(impl);
  return true;
}

// Clears the user data before destroying the window, so messages during destruction never reach
// the handler or the Impl about to be freed.
void MessageWindow::Destroy() {
  if (!impl_)
    return;
  ::SetWindowLongPtrW(impl_->window, GWLP_USERDATA, 0);
  ::DestroyWindow(impl_->window);
  impl_.reset();
}

WindowHandle MessageWindow::Handle() const {
  return impl_ ? FromHwnd(impl_->window) : 0;
}

bool MessageWindow::SetTitle(std::string_view title) {
  return impl_ && ::SetWindowTextW(impl_->window, win32::Wide(title).c_str());
}

void PumpMessages(uint32_t timeout_ms) {
  LoopThread() = ::GetCurrentThreadId();
  ::MsgWaitForMultipleObjectsEx(0, nullptr, timeout_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  MSG message;
  // Drains every queued message before returning, not just the one that ended the wait.
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.hwnd == nullptr && message.message == WM_NULL)
      continue;  // a wake-up
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

std::vector<int> MessageLoopDescriptors() {
  // Always empty here: the wait happens on the thread's message queue in PumpMessages.
  return {};
}

// A thread message that only ends the wait.
void WakeMessageLoop() {
  ::PostThreadMessageW(LoopThread(), WM_NULL, 0, 0);
}

}  // namespace tav::platform
