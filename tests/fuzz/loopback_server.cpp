/*
 * Runs a scripted HTTP peer for the fuzz targets: the constructor binds a listener to a loopback
 * port the system picks, and ServeOnce starts a thread that accepts one connection, reads the
 * request until its head and announced body are in or the wait runs out, sends the given answer
 * and closes. The thread writes the request into Impl and Received joins it before reading. Each
 * ServeOnce must be followed by Received or destruction before the next, because assigning to a
 * still joinable std::thread ends the program.
 */
#include "tests/fuzz/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace tav::fuzz {

namespace {

// How long a peer waits for the client's next bytes: the client sends at
// once over loopback, so this only ends requests the client abandoned.
constexpr int kPeerWaitMs = 200;

int64_t ContentLength(const std::string& head) {
  const size_t at = head.find("Content-Length: ");
  // Looks for the exact text "Content-Length: ", 16 characters long, so "Content-Length: 12" gives
  // 12 and a head without it gives 0.
  return at == std::string::npos ? 0 : std::atoll(head.c_str() + at + 16);
}

std::string ReadRequest(int client) {
  std::string request;
  char buffer[4096];
  for (;;) {
    const size_t end = request.find("\r\n\r\n");
    // Complete once the bytes after the blank line reach the announced length, e.g. 16 body bytes
    // for a length of 16.
    if (end != std::string::npos &&
        static_cast<int64_t>(request.size() - end - 4) >= ContentLength(request.substr(0, end)))
      return request;
    pollfd p{client, POLLIN, 0};
    if (poll(&p, 1, kPeerWaitMs) <= 0)
      return request;
    const ssize_t got = recv(client, buffer, sizeof buffer, 0);
    if (got <= 0)
      return request;
    request.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

struct LoopbackServer::Impl {
  int listener = -1;
  int port = 0;
  std::thread peer;
  std::string received;
};

LoopbackServer::LoopbackServer() : impl_(new Impl) {
  impl_->listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(impl_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(impl_->listener, 4);
  socklen_t size = sizeof address;
  getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&address), &size);
  impl_->port = ntohs(address.sin_port);
}

LoopbackServer::~LoopbackServer() {
  if (impl_->peer.joinable())
    impl_->peer.join();
  close(impl_->listener);
  delete impl_;
}

std::string LoopbackServer::host() const {
  return "127.0.0.1:" + std::to_string(impl_->port);
}

void LoopbackServer::ServeOnce(std::string answer) {
  impl_->peer = std::thread([this, answer = std::move(answer)] {
    const int client = accept(impl_->listener, nullptr, nullptr);
    if (client < 0)
      return;
    impl_->received = ReadRequest(client);
    size_t sent = 0;
    while (sent < answer.size()) {
      const ssize_t n = send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
      if (n <= 0)
        break;
      sent += static_cast<size_t>(n);
    }
    close(client);
  });
}

std::string LoopbackServer::Received() {
  if (impl_->peer.joinable())
    impl_->peer.join();
  return impl_->received;
}

}  // namespace tav::fuzz
