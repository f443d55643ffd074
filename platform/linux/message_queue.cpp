/*
 * Keeps the process-wide list of message windows, each a socket with its handler, under one mutex,
 * and hands out window numbers and one shared wake-up eventfd. Lookups copy the sockets or the
 * handler out, so callers use them without holding the lock.
 */
#include "platform/linux/message_queue.h"

#include <sys/eventfd.h>

#include <atomic>
#include <mutex>
#include <utility>

namespace tav::platform {

namespace {

std::mutex g_mutex;
// The windows in the order they were made; guarded by g_mutex.
std::vector<std::pair<int, MessageWindow::Handler>> g_windows;
std::atomic<uint32_t> g_next_window{1};
int g_wake_fd = -1;
std::once_flag g_wake_once;

}  // namespace

void MessageQueue::AddWindow(int socket, MessageWindow::Handler handler) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_windows.emplace_back(socket, std::move(handler));
}

void MessageQueue::RemoveWindow(int socket) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::erase_if(g_windows, [socket](const auto& w) { return w.first == socket; });
}

std::vector<int> MessageQueue::WindowSockets() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<int> sockets;
  for (const auto& [socket, handler] : g_windows)
    sockets.push_back(socket);
  return sockets;
}

// If a socket was added twice the later entry's handler is returned; an unknown socket gives an
// empty handler.
MessageWindow::Handler MessageQueue::HandlerOf(int socket) {
  std::lock_guard<std::mutex> lock(g_mutex);
  MessageWindow::Handler found;
  for (const auto& [s, handler] : g_windows) {
    if (s == socket)
      found = handler;
  }
  return found;
}

uint32_t MessageQueue::NextWindowNumber() {
  return g_next_window++;
}

int MessageQueue::WakeFd() {
  // Made on the first call, non-blocking and close-on-exec; if eventfd fails, -1 is returned from
  // then on, since call_once does not run again.
  std::call_once(g_wake_once, [] { g_wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); });
  return g_wake_fd;
}

}  // namespace tav::platform
