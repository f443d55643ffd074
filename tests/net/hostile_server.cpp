/*
 * Serves hand-written HTTP answers from a loopback listener on a port the kernel picks, for
 * testing how a client copes with bad servers. A polling thread accepts connections and starts one
 * answering thread per client; that thread reads the request head, writes the reply chosen by the
 * hostility, then closes the socket. The atomic stopping_ flag is shared by every thread: the
 * destructor sets it, and the accept loop, SendAll and the silent wait each check it. body_sent_
 * adds up body bytes across all answering threads. The destructor joins the acceptor before the
 * answer threads, so the vector of threads stops growing before it is walked.
 */
#include "tests/net/hostile_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace tav::testing {

namespace {

// The request's head, up to its empty line (or until the client goes).
std::string ReadRequest(int client) {
  std::string request;
  char buffer[1024];
  // Keeps reading until the empty line that ends the head, so a head split over several recv calls
  // is joined; any body bytes past it are ignored.
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = recv(client, buffer, sizeof buffer, 0);
    // Zero means the client closed and a negative value means an error; either way the head read
    // so far is returned, which may lack its empty line.
    if (got <= 0)
      break;
    request.append(buffer, static_cast<size_t>(got));
  }
  return request;
}

}  // namespace

HostileServer::HostileServer(Hostility hostility, int64_t length, int trickle_ms)
    : hostility_(hostility), length_(length), trickle_ms_(trickle_ms) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zeroed address leaves port 0, so the kernel picks a free port, which getsockname then
  // reads back.
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener_, 16);
  socklen_t size = sizeof address;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  // The thread starts last, once listener_ and port_ are set.
  acceptor_ = std::thread([this] { Accept(); });
}

HostileServer::~HostileServer() {
  // The flag is set before the listener is shut down, so SendAll loops and the silent wait end and
  // the accept loop exits on its next check.
  stopping_ = true;
  shutdown(listener_, SHUT_RDWR);
  close(listener_);
  // The acceptor is joined before the mutex is taken, so no new answer thread can be added while
  // the others are joined.
  acceptor_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::thread& t : answers_)
    t.join();
}

void HostileServer::Accept() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    // The 100 ms timeout lets the loop see stopping_ even when no client connects.
    if (poll(&p, 1, 100) <= 0)
      continue;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0)
      continue;
    std::lock_guard<std::mutex> lock(mutex_);
    // Each answering thread owns its client descriptor and closes it after Answer returns.
    answers_.emplace_back([this, client] {
      Answer(client);
      close(client);
    });
  }
}

bool HostileServer::SendAll(int client, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
    // end the test process.
    const ssize_t n = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0 || stopping_)
      return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

void HostileServer::Answer(int client) {
  const std::string request = ReadRequest(client);
  // rfind with position 0 only matches at the start, so this is a prefix test.
  const bool head = request.rfind("HEAD ", 0) == 0;
  const auto pause = [&] { std::this_thread::sleep_for(std::chrono::milliseconds(trickle_ms_)); };
  const std::string length = std::to_string(length_);
  switch (hostility_) {
    case Hostility::kEndless: {
      // HEAD tells a length; the GET then ignores it.
      if (head) {
        SendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\n\r\n");
        return;
      }
      if (!SendAll(client, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"))
        return;
      const std::string block(65536, 'e');
      // Only whole 64 KiB blocks are counted; a block cut off by a failed send is not.
      while (SendAll(client, block))
        body_sent_ += static_cast<int64_t>(block.size());
      return;
    }
    case Hostility::kTrickle:
      if (!SendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\n\r\n") || head)
        return;
      // With the default 100 ms pause this is 10 bytes a second, so a 100000-byte body would take
      // about 10000 seconds and only a client limit ends it.
      for (int64_t i = 0; i < length_ && SendAll(client, "t"); ++i) {
        ++body_sent_;
        pause();
      }
      return;
    case Hostility::kSlowHeaders: {
      // The head is sent one byte at a time, and a 100000-byte header line makes it last as long
      // as the trickled body; none of it counts in body_sent_.
      const std::string headers = "HTTP/1.1 200 OK\r\nX-Slow: " + std::string(100000, 's') +
                                  "\r\nContent-Length: 1\r\n\r\nx";
      for (char c : headers) {
        if (!SendAll(client, std::string(1, c)))
          return;
        pause();
      }
      return;
    }
    case Hostility::kSilent:
      // The server stops at most one trickle_ms after the destructor sets the flag.
      while (!stopping_)
        pause();
      return;
    case Hostility::kWrongRange:
      if (head) {
        SendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\n\r\n");
        return;
      }
      if (request.find("Range: bytes=") == std::string::npos) {
        SendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\n\r\n" +
                            std::string(static_cast<size_t>(length_), 'w'));
        return;
      }
      // The start is always 0, whatever the Range asked; for length 1000 this gives "bytes
      // 0-999/1000".
      SendAll(client, "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-" +
                          std::to_string(length_ - 1) + "/" + length + "\r\nContent-Length: " +
                          length + "\r\n\r\n" + std::string(static_cast<size_t>(length_), 'w'));
      return;
  }
}

}  // namespace tav::testing
