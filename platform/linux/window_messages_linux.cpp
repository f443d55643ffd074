// Windows of the virtual PC's programs: each top-level window of a process
// is a small file in the PC's run folder (owner, class, title) and a Unix
// datagram socket that receives the messages posted to it. The main thread's
// message loop waits on the sockets of this process's windows.
#include "platform/window_messages.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/linux/message_queue.h"
#include "platform/message_loop.h"
#include "platform/text.h"
#include "vpc/current_pc.h"
#include "vpc/processes/host_process.h"
#include "vpc/virtual_pc.h"
#include "vpc/windows/registered_messages.h"

namespace tav::platform {

namespace {

// The fixed-size datagram posted to a window; a receive of any other length ends the pump's
// reading of that socket.
struct Packet {
  uint32_t message;
  uint32_t reserved;
  uint64_t wparam;
  int64_t lparam;
};

std::string WindowFolder() {
  return vpc::CurrentPc::Get().RunFolder("windows");
}

std::string HexHandle(WindowHandle h) {
  char text[32];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// The socket name adds the hash of the PC's root to the handle, so equal handles on two virtual
// PCs get distinct sockets. sun_path[0] stays zero for the abstract namespace, and the length
// counts that byte plus the name, without a terminator.
sockaddr_un SocketAddress(WindowHandle h, socklen_t* length) {
  sockaddr_un addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // Abstract names: no file, no path-length trouble, gone with the process.
  const std::string name = "tavrolin-window-" +
                           std::to_string(std::hash<std::string>{}(vpc::CurrentPc::Get().root())) +
                           "-" + HexHandle(h);
  std::memcpy(addr.sun_path + 1, name.data(), std::min(name.size(), sizeof(addr.sun_path) - 2));
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return addr;
}

struct WindowRecord {
  WindowHandle handle = 0;
  uint32_t pid = 0;
  uint64_t start_ticks = 0;  // of the owner, which tells a reused pid apart
  std::string class_name;
  std::string title;
};

uint64_t OwnStartTicks() {
  // Computed once per process; 0 when the host process stat cannot be read.
  static const uint64_t ticks = [] {
    vpc::HostProcessStat stat;
    return vpc::ReadHostProcessStat(static_cast<uint32_t>(getpid()), &stat) ? stat.start_ticks : 0;
  }();
  return ticks;
}

std::vector<WindowRecord> LiveWindows() {
  std::vector<WindowRecord> windows;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(WindowFolder(), ec)) {
    // Not a record being written.
    if (entry.path().extension() != ".json")
      continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    // Parsing without exceptions yields a discarded value for malformed text, which the object
    // check skips.
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_object())
      continue;
    WindowRecord r;
    r.handle = j.value("handle", uint64_t{0});
    r.pid = j.value("pid", 0u);
    r.start_ticks = j.value("start_ticks", uint64_t{0});
    r.class_name = j.value("class", "");
    r.title = j.value("title", "");
    // A window goes with its process, at once, as on Windows; a process
    // that ended without destroying its windows leaves records behind.
    if (!vpc::HostProcessRuns(r.pid, r.start_ticks)) {
      std::filesystem::remove(entry.path(), ec);
      continue;
    }
    windows.push_back(std::move(r));
  }
  // Sorted by handle so that searches and broadcasts visit windows in a stable order, whatever the
  // directory listing order.
  std::sort(windows.begin(), windows.end(),
            [](const WindowRecord& a, const WindowRecord& b) { return a.handle < b.handle; });
  return windows;
}

bool Send(WindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam) {
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  socklen_t length = 0;
  const sockaddr_un addr = SocketAddress(window, &length);
  const Packet packet{message, 0, wparam, lparam};
  // MSG_DONTWAIT makes a full receiver fail the post instead of blocking; success requires the
  // whole packet to be sent.
  const ssize_t sent = sendto(fd, &packet, sizeof packet, MSG_DONTWAIT,
                              reinterpret_cast<const sockaddr*>(&addr), length);
  close(fd);
  return sent == static_cast<ssize_t>(sizeof packet);
}

}  // namespace

// fd is the bound datagram socket, and record_path is the JSON file that other processes read.
struct MessageWindow::Impl {
  WindowHandle handle = 0;
  int fd = -1;
  std::string record_path;
  std::string class_name;
  std::string title;
};

namespace {

// The record is written to a ".tmp" file and renamed over the real one, so readers, which skip
// names without ".json", never see a half-written record.
bool WriteRecord(const MessageWindow::Impl& impl) {
  nlohmann::json j;
  j["handle"] = impl.handle;
  j["pid"] = static_cast<uint32_t>(getpid());
  j["start_ticks"] = OwnStartTicks();
  j["class"] = impl.class_name;
  j["title"] = impl.title;
  const std::string temp = impl.record_path + ".tmp";
  {
    std::ofstream out(temp);
    out << j.dump();
    if (!out)
      return false;
  }
  return std::rename(temp.c_str(), impl.record_path.c_str()) == 0;
}

}  // namespace

uint32_t RegisterWindowMessage(std::string_view name) {
  return vpc::RegisterMessageName(vpc::CurrentPc::Get(), name);
}

WindowHandle FindWindow(std::string_view class_name, std::string_view title) {
  for (const WindowRecord& w : LiveWindows()) {
    // An empty class matches any class, but the title must always match ignoring case, so an empty
    // title only matches an untitled window.
    if (!class_name.empty() && !EqualsIgnoreCase(class_name, w.class_name))
      continue;
    if (FoldCase(title) == FoldCase(w.title))
      return w.handle;
  }
  return 0;
}

bool IsWindow(WindowHandle window) {
  if (window == 0)
    return false;
  for (const WindowRecord& w : LiveWindows()) {
    if (w.handle == window)
      return true;
  }
  return false;
}

bool PostMessage(WindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam) {
  // Handle 0 is never posted to.
  return window != 0 && Send(window, message, wparam, lparam);
}

bool BroadcastMessage(uint32_t message, uint64_t wparam, int64_t lparam) {
  for (const WindowRecord& w : LiveWindows())
    Send(w.handle, message, wparam, lparam);
  // Reports true whether or not any send succeeded.
  return true;
}

MessageWindow::MessageWindow() = default;
MessageWindow::~MessageWindow() {
  Destroy();
}

bool MessageWindow::Create(std::string_view class_name, std::string_view title, Handler handler) {
  Destroy();
  auto impl = std::make_unique<Impl>();
  // The handle packs the pid above the low 16 bits of a per-process window number; for example,
  // pid 0x1234 with window 5 gives 0x12340005.
  impl->handle =
      (static_cast<uint64_t>(getpid()) << 16) | (MessageQueue::NextWindowNumber() & 0xFFFF);
  impl->class_name = class_name;
  impl->title = title;
  impl->fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  socklen_t length = 0;
  const sockaddr_un addr = SocketAddress(impl->handle, &length);
  // The socket is bound before the record is written, so a record only appears once its window can
  // receive posts.
  if (impl->fd < 0 || bind(impl->fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
    if (impl->fd >= 0)
      close(impl->fd);
    return false;
  }
  impl->record_path = WindowFolder() + "/" + HexHandle(impl->handle) + ".json";
  if (!WriteRecord(*impl)) {
    close(impl->fd);
    return false;
  }
  MessageQueue::AddWindow(impl->fd, std::move(handler));
  impl_ = std::move(impl);
  // Wakes a loop already blocked in poll, so that its next poll includes the new socket.
  WakeMessageLoop();
  return true;
}

void MessageWindow::Destroy() {
  if (!impl_)
    return;
  // Unregistered from the queue first, then the record is removed so other processes stop finding
  // the window, then the socket is closed.
  MessageQueue::RemoveWindow(impl_->fd);
  std::error_code ec;
  std::filesystem::remove(impl_->record_path, ec);
  close(impl_->fd);
  impl_.reset();
}

WindowHandle MessageWindow::Handle() const {
  return impl_ ? impl_->handle : 0;
}

bool MessageWindow::SetTitle(std::string_view title) {
  if (!impl_)
    return false;
  impl_->title = title;
  // A changed title is written back into the record so that FindWindow in other processes sees it.
  return WriteRecord(*impl_);
}

void PumpMessages(uint32_t timeout_ms) {
  std::vector<pollfd> fds;
  fds.push_back({MessageQueue::WakeFd(), POLLIN, 0});
  for (int socket : MessageQueue::WindowSockets())
    fds.push_back({socket, POLLIN, 0});
  // Each call waits at most once; index 0 is always the wake descriptor.
  const int ready = poll(fds.data(), fds.size(), static_cast<int>(timeout_ms));
  if (ready <= 0)
    return;
  if (fds[0].revents & POLLIN) {
    uint64_t count;
    // The wake descriptor is drained so that the next poll does not return at once for the same
    // wake.
    while (read(MessageQueue::WakeFd(), &count, sizeof count) > 0) {
    }
  }
  for (size_t i = 1; i < fds.size(); ++i) {
    if (!(fds[i].revents & POLLIN))
      continue;
    for (;;) {
      Packet packet;
      // Each ready socket is read until it is empty or a packet has the wrong size.
      if (recv(fds[i].fd, &packet, sizeof packet, MSG_DONTWAIT) != sizeof packet)
        break;
      // The handler may destroy windows: find the window again for each message.
      const MessageWindow::Handler handler = MessageQueue::HandlerOf(fds[i].fd);
      if (!handler)
        break;
      handler(packet.message, packet.wparam, packet.lparam);
    }
  }
}

void WakeMessageLoop() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t rc = write(MessageQueue::WakeFd(), &one, sizeof one);
}

std::vector<int> MessageLoopDescriptors() {
  // Same order as PumpMessages polls: the wake descriptor first, then each window socket.
  std::vector<int> fds{MessageQueue::WakeFd()};
  for (int socket : MessageQueue::WindowSockets())
    fds.push_back(socket);
  return fds;
}

std::vector<WindowHandle> FindWindowsOfProcess(uint32_t pid) {
  // Lists only live windows, since LiveWindows also removes the records of ended processes.
  std::vector<WindowHandle> handles;
  for (const WindowRecord& w : LiveWindows()) {
    if (w.pid == pid)
      handles.push_back(w.handle);
  }
  return handles;
}

}  // namespace tav::platform
