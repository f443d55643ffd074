/*
 * Runs the primary stack's HEAD and GET through HttpRequest, with settings taken from the
 * IndyHttpClient fields, and turns each outcome into an IndyResult with Indy's error class and
 * message. ClientOptions builds the options the two calls share. Get adds the range and limits and
 * streams the body through a sink. That sink guards the range, restarts from 0 when the range is
 * ignored and reports progress through OnWork. Afterwards ResultOf maps the request's failure
 * kind, or else its status. OnWork sets the cancelled flag when the progress callback declines to
 * go on.
 */
#include "net/indy_client.h"

#include "core/text_utils.h"
#include "net/transfer_progress_value.h"
#include "net/transport_state.h"
#include "platform/http_request.h"

namespace tav {

namespace {

// Large blocks keep the per-block work (a write and a progress call) small
// next to the transfer itself.
constexpr long kIndyBufferBytes = 256 * 1024;

// Builds a failure result only: answered, response_code and content_length keep their defaults
// (false, 0, -1).
IndyResult Raised(IndyError error, const char* error_class, std::string message) {
  IndyResult result;
  result.error = error;
  result.error_class = error_class;
  result.message = std::move(message);
  return result;
}

// Indy's exception for a failed transfer.
IndyResult ResultOf(const HttpRequest& request) {
  // A cancelled request is not mapped to an error. It falls through and is reported by its status,
  // like a completed one.
  switch (request.failure()) {
    case HttpFailure::kNone:
    case HttpFailure::kCancelled:
      break;
    case HttpFailure::kReadTimeout:
      return Raised(IndyError::kReadTimeout, "EIdReadTimeout", "Read timed out.");
    case HttpFailure::kClosedEarly:
      return Raised(IndyError::kConnClosedGracefully, "EIdConnClosedGracefully",
                    "Connection Closed Gracefully.");
    case HttpFailure::kNameNotResolved:
      return Raised(IndyError::kSocketError, "EIdSocketError",
                    "Socket Error # 11001 Host not found.");
    case HttpFailure::kCannotConnect:
      return Raised(IndyError::kSocketError, "EIdSocketError",
                    "Socket Error # 10061 Connection refused.");
    case HttpFailure::kConnectionReset:
      return Raised(IndyError::kSocketError, "EIdSocketError",
                    "Socket Error # 10054 Connection reset by peer.");
    case HttpFailure::kConnectTimeout:
      return Raised(IndyError::kOther, "EIdConnectTimeout", "Connect timed out.");
    default:
      return Raised(IndyError::kOther, "EIdException", request.error_text());
  }
  IndyResult result;
  result.answered = request.status() > 0;
  result.response_code = request.status();
  result.content_length = request.content_length();
  return result;
}

HttpRequestOptions ClientOptions(const IndyHttpClient& client, const std::string& url) {
  const SystemTimeouts system = GetSystemTimeouts();
  HttpRequestOptions options;
  options.url = url;
  options.agent = client.agent;
  options.headers = {"Accept: text/html, */*", "Connection: keep-alive"};
  if (!client.proxy_server.empty()) {
    options.proxy_mode = ProxyMode::kNamed;
    options.proxy = client.proxy_server + ":" + std::to_string(client.proxy_port);
    options.proxy_user = client.proxy_user;
    options.proxy_password = client.proxy_password;
  }
  options.max_redirects = client.max_redirects;
  // A client timeout of 0 or less falls back to the system's own. For example, read_timeout_ms 0
  // with a system read time of 30000 gives 30000.
  options.connect_timeout_ms =
      client.connect_timeout_ms > 0 ? client.connect_timeout_ms : system.connect_ms;
  options.read_timeout_ms = client.read_timeout_ms > 0 ? client.read_timeout_ms : system.read_ms;
  options.buffer_size = kIndyBufferBytes;
  return options;
}

}  // namespace

bool IndyHttpClient::OnWork(int64_t work) {
  if (!progress)
    return true;
  // Progress counts bytes of the whole file. With a resume offset of 1000 and 500 bytes received
  // so far, position 1500 is reported against the expected size.
  if (progress(ProgressValue(resume_offset + work), ProgressValue(expected_size)))
    return true;
  cancelled = true;
  return false;
}

IndyResult IndyHttpClient::Head(const std::string& url) {
  HttpRequestOptions options = ClientOptions(*this, url);
  options.head = true;
  HttpRequest request(options);
  request.Send();
  return ResultOf(request);
}

IndyResult IndyHttpClient::Get(const std::string& url, TransferStream& stream) {
  HttpRequestOptions options = ClientOptions(*this, url);
  options.range_from = range_from;
  options.max_body_bytes = max_body_bytes;
  options.total_timeout_ms = total_timeout_ms;
  HttpRequest request(options);
  int64_t work = 0;
  bool first = true;
  bool wrong_range = false;
  const HttpRequest::BodySink sink = [&](const char* data, size_t size) {
    // The body of an error answer is consumed but never written. Get later turns the status into a
    // protocol error.
    if (request.status() >= 400)
      return true;  // the error text, not the document
    // Bytes from elsewhere than asked would be written at the wrong place.
    if (range_from >= 0 && request.status() == 206 && request.range_start() != range_from) {
      wrong_range = true;
      return false;
    }
    // A server that ignores the range sends the whole document.
    if (first && range_from >= 0 && request.status() == 200) {
      stream.SetPosition(0);
      resume_offset = 0;
    }
    first = false;
    if (!stream.Write(data, size))
      return false;
    work += static_cast<int64_t>(size);
    return OnWork(work);
  };
  // The return of Receive is ignored. Failure and status are read from the request afterwards.
  request.Receive(sink);
  // Checked before ResultOf, so the caller sees the range mismatch and not the outcome of the
  // request the sink stopped.
  if (wrong_range) {
    return Raised(IndyError::kOther, "EIdHTTPProtocolException",
                  "Range starts at " + std::to_string(request.range_start()) + ", not at " +
                      std::to_string(range_from));
  }
  IndyResult result = ResultOf(request);
  // Only a transfer without a transport failure becomes a protocol error. Its message is the
  // status line, because the body was not kept.
  if (result.error == IndyError::kNone && result.response_code >= 400) {
    result.error = IndyError::kProtocolError;
    result.error_class = "EIdHTTPProtocolException";
    result.message = request.status_line();
  }
  return result;
}

}  // namespace tav
