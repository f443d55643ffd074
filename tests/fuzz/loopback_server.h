// A one-connection-at-a-time HTTP peer on 127.0.0.1 for the fuzz targets of
// the transport: it reads a request (its head and the body its
// Content-Length announces) and answers with the bytes it is given.
#pragma once

#include <string>

namespace tav::fuzz {

class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  std::string host() const;
  // Serves one connection on a thread: answer is sent after the request;
  // the request as received is kept for Received().
  void ServeOnce(std::string answer);
  // Waits for that connection to end and gives the request it read.
  std::string Received();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace tav::fuzz
