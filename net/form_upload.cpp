/*
 * Uploads a string as one text/plain file part of a form to a plain-HTTP host and path, following
 * no redirects and using the report timeout for both connect and read.
 */
#include "net/form_upload.h"

#include "platform/http_request.h"

namespace tav {

bool PostFormFile(std::string_view host,
                  std::string_view path,
                  std::string_view part_name,
                  std::string_view file_name,
                  std::string content) {
  const HttpFormFile form{std::string(part_name), std::string(file_name), "text/plain",
                          std::move(content)};
  HttpRequestOptions options;
  options.url = "http://" + std::string(host) + std::string(path);
  options.agent = kClientDefaultAgent;
  options.form_file = &form;
  options.max_redirects = 0;
  options.connect_timeout_ms = kReportTimeoutMs;
  options.read_timeout_ms = kReportTimeoutMs;
  HttpRequest request(options);
  // The answer's body is thrown away. Success means a completed request with a 2xx status, so a
  // redirect answer also counts as failure.
  if (!request.Receive([](const char*, size_t) { return true; }))
    return false;
  return request.failure() == HttpFailure::kNone && request.status() >= 200 &&
         request.status() < 300;
}

}  // namespace tav
