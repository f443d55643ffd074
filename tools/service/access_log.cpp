/*
 * Appends one tab-separated line per served request, built from the request, the response and the
 * byte count the thread's request context gathered while streaming.
 */
#include "tools/service/access_log.h"

#include "tools/service/request_context.h"

namespace tav::service {

namespace {

std::string HeaderOrDash(const httplib::Request& req, const char* name) {
  const std::string value = req.get_header_value(name);
  return value.empty() ? "-" : value;
}

}  // namespace

bool AccessLog::Open(const std::string& path, std::string* error) {
  out_.open(path, std::ios::app);
  if (!out_)
    *error = "cannot open the access log " + path;
  return static_cast<bool>(out_);
}

void AccessLog::Write(const httplib::Request& req, const httplib::Response& res) {
  // Streamed bodies are counted in the request context; a body set as plain content adds its size,
  // except for HEAD, which sends none.
  uint64_t bytes = RequestContext::SentBytes();
  if (req.method != "HEAD")
    bytes += res.body.size();
  const std::string line = req.method + "\t" + req.target + "\t" + std::to_string(res.status) +
                           "\t" + std::to_string(bytes) + "\t" + HeaderOrDash(req, "Range") + "\t" +
                           HeaderOrDash(req, "User-Agent") + "\n";
  // The line is built before locking, so only the write and flush are serialized across server
  // threads.
  std::lock_guard<std::mutex> lock(mutex_);
  out_ << line;
  out_.flush();
}

}  // namespace tav::service
