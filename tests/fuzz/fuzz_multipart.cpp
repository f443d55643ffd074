// The multipart writer on any part name, file name and content: the form
// the uploads send must carry the content unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/form_upload.h"
#include "tests/fuzz/loopback_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tav::fuzz::LoopbackServer server;
  const std::string input(reinterpret_cast<const char*>(data), size);
  // part name NUL file name NUL content
  const size_t first = input.find('\0');
  const size_t second = first == std::string::npos ? first : input.find('\0', first + 1);
  if (second == std::string::npos)
    return 0;
  const std::string part = input.substr(0, first);
  const std::string file = input.substr(first + 1, second - first - 1);
  const std::string content = input.substr(second + 1);
  server.ServeOnce("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  tav::PostFormFile(server.host(), "/rpc/sendsnapshot", part, file, content);
  const std::string received = server.Received();
  if (received.find("\r\n\r\n") != std::string::npos && received.find(content) == std::string::npos)
    std::abort();  // the form lost or changed the content
  return 0;
}
