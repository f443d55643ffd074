// A hostile HTTP service on 127.0.0.1 for the transport's limits: answers
// that never end, that trickle, or that send another range than asked. Each
// connection gets one answer and is closed; the server stops with the
// object. The answers are written by hand, as a broken or hostile server
// would send them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tav::testing {

enum class Hostility {
  kEndless,      // HEAD: the length; GET: 200 without a length, bytes until the client goes
  kTrickle,      // 200 with a length, one byte every trickle_ms
  kSlowHeaders,  // the header lines one byte every trickle_ms
  kWrongRange,   // HEAD: the length; a ranged GET: 206 starting at byte 0
  kSilent,       // reads the request and answers nothing until it stops
};

class HostileServer {
 public:
  HostileServer(Hostility hostility, int64_t length = 1000, int trickle_ms = 100);
  ~HostileServer();
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  // The bytes of body sent so far over every connection.
  int64_t body_sent() const { return body_sent_; }

 private:
  void Accept();
  void Answer(int client);
  bool SendAll(int client, const std::string& bytes);

  Hostility hostility_;
  int64_t length_;
  int trickle_ms_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int64_t> body_sent_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> answers_;
};

}  // namespace tav::testing
