// The transport's reading of an answer (status line, headers, lengths,
// ranges, chunks, redirects) on any bytes a service could send.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/http_request.h"
#include "tests/fuzz/loopback_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tav::fuzz::LoopbackServer server;
  server.ServeOnce(std::string(reinterpret_cast<const char*>(data), size));
  tav::HttpRequestOptions options;
  options.url = "http://" + server.host() + "/rpc/getdatabasecxw";
  options.range_from = size % 3 == 0 ? 100 : -1;
  options.max_redirects = 0;  // a redirect would leave the loopback peer
  options.connect_timeout_ms = 1000;
  options.read_timeout_ms = 300;
  options.max_body_bytes = 1 << 20;
  tav::HttpRequest request(options);
  request.Receive([](const char*, size_t) { return true; });
  (void)request.status();
  (void)request.range_start();
  server.Received();
  return 0;
}
