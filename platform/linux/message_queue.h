// State home of the message queue of this process's main thread: the
// windows the process created (each a socket that receives the messages
// posted to it, and the handler of those messages) and the eventfd that
// wakes its message loop. Process-wide, as the program has one message
// loop. Written by MessageWindow::Create and Destroy and by WakeMessageLoop;
// read by PumpMessages.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window_messages.h"

namespace tav::platform {

class MessageQueue {
 public:
  MessageQueue() = delete;

  // A window's socket and handler, from its creation to its destruction.
  static void AddWindow(int socket, MessageWindow::Handler handler);
  static void RemoveWindow(int socket);
  static std::vector<int> WindowSockets();
  // The handler of the window whose socket this is; empty once it is gone.
  static MessageWindow::Handler HandlerOf(int socket);

  // A number for a new window of this process.
  static uint32_t NextWindowNumber();
  // The eventfd that wakes the loop; -1 when the system gives none.
  static int WakeFd();
};

}  // namespace tav::platform
