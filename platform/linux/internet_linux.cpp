// The Internet calls over libcurl (platform/http_request.h). A handle is an
// object of its kind; a connection and its requests keep what they need of
// the handles they came from, so the handles may be closed in any order.
#include "platform/internet.h"

#include <atomic>
#include <limits>
#include <memory>
#include <vector>

#include "platform/http_request.h"
#include "platform/text.h"
#include "platform/win_errors.h"

namespace tav::platform {

// Base of every handle kind; the virtual destructor lets InternetCloseHandle delete any handle
// through it, and being polymorphic lets As tell the kinds apart with dynamic_cast.
struct InternetObject {
  virtual ~InternetObject() = default;
};

namespace {

namespace ie = internet_error;

// The options WinINet keeps for the whole process. Each request has its own
// connection here, so the connection limits are only kept. The default
// timeouts are the system's own waits, which the timeouts set on an open
// handle replace.
struct ProcessOptions {
  // HttpSendRequest refuses every send while this is not kInternetStateConnected.
  std::atomic<uint32_t> connected_state{kInternetStateConnected};
  // The two connection limits are only stored and read back through the option calls.
  std::atomic<uint32_t> max_connections{2};
  std::atomic<uint32_t> max_connections_http10{4};
  // Used by RequestOptions when a session's own timeout is 0.
  std::atomic<uint32_t> connect_timeout_ms{21000};
  std::atomic<uint32_t> send_timeout_ms{30000};
  std::atomic<uint32_t> receive_timeout_ms{30000};
};

ProcessOptions& Options() {
  static ProcessOptions options;
  return options;
}

// What WinINet would answer InternetGetLastResponseInfo with on this thread:
// the text of the last failure of a request opened on it.
thread_local std::string t_response_info;

// A Session and every Connection made from it share these settings, so timeouts set on the session
// after InternetConnect still reach requests opened later through that connection.
struct SessionSettings {
  std::string agent;
  InternetAccess access = InternetAccess::kPreconfig;
  std::string proxy;
  uint32_t connect_timeout_ms = 0;  // 0: the process's default
  uint32_t send_timeout_ms = 0;
  uint32_t receive_timeout_ms = 0;
};

struct Session : InternetObject {
  std::shared_ptr<SessionSettings> settings = std::make_shared<SessionSettings>();
};

// user and password go to each request as proxy credentials, not as credentials for the host.
struct Connection : InternetObject {
  std::shared_ptr<const SessionSettings> session;
  std::string host;
  uint16_t port = 80;
  std::string user, password;
};

// options is filled at open and grows with HttpAddRequestHeaders; http is made by each send and
// replaced by a successful seek.
struct Request : InternetObject {
  HttpRequestOptions options;
  std::unique_ptr<HttpRequest> http;
  int status = 0;  // of the answer to the send
  // -1 while unknown, which HttpQueryInfo reports as a missing header.
  int64_t content_length = -1;
  int64_t read_position = 0;  // of the body, from its start
};

bool Refuse(int32_t code, int32_t* error) {
  *error = code;
  return false;
}

// A null handle gives kInvalidHandle and a handle of another kind gives kIncorrectHandleType; both
// return null with the error set, so callers only test the pointer.
template <typename T>
T* As(InternetHandle handle, int32_t* error) {
  if (!handle) {
    *error = win_error::kInvalidHandle;
    return nullptr;
  }
  T* object = dynamic_cast<T*>(handle);
  if (!object)
    *error = ie::kIncorrectHandleType;
  return object;
}

// Both timeouts share one code; kTooLarge, kOther and any unlisted value fall through to
// kInternalError.
int32_t ErrorOf(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::kNone:
      return 0;
    case HttpFailure::kBadUrl:
      return ie::kInvalidUrl;
    case HttpFailure::kNameNotResolved:
      return ie::kNameNotResolved;
    case HttpFailure::kCannotConnect:
      return ie::kCannotConnect;
    case HttpFailure::kConnectTimeout:
    case HttpFailure::kReadTimeout:
      return ie::kTimeout;
    case HttpFailure::kClosedEarly:
      return ie::kInvalidServerResponse;
    case HttpFailure::kConnectionReset:
      return ie::kConnectionReset;
    case HttpFailure::kSecure:
      return ie::kSecureFailure;
    case HttpFailure::kCancelled:
      return ie::kOperationCancelled;
    case HttpFailure::kTooLarge:
    case HttpFailure::kOther:
      break;
  }
  return ie::kInternalError;
}

// The failure of a request's transfer, as WinINet reports it.
bool Failed(const HttpRequest& http, int32_t* error) {
  // Kept on the calling thread, so only InternetGetLastResponseInfo on that thread sees it.
  t_response_info = http.error_text();
  return Refuse(ErrorOf(http.failure()), error);
}

// A session value of 0 takes the process default as it is now: 0 with a default of 21000 gives
// 21000. ValidValue keeps set values at or below INT32_MAX, so the cast stays non-negative.
int32_t OrDefault(uint32_t ms, const std::atomic<uint32_t>& default_ms) {
  return static_cast<int32_t>(ms > 0 ? ms : default_ms.load());
}

ProxyMode ProxyModeOf(InternetAccess access) {
  switch (access) {
    case InternetAccess::kDirect:
      return ProxyMode::kDirect;
    case InternetAccess::kNamedProxy:
      return ProxyMode::kNamed;
    case InternetAccess::kPreconfig:
      break;
  }
  return ProxyMode::kSystem;
}

// A snapshot taken at HttpOpenRequest, so later changes to the session do not reach a request
// already open.
HttpRequestOptions RequestOptions(const Connection& connection, const std::string& url) {
  const SessionSettings& session = *connection.session;
  HttpRequestOptions options;
  options.url = url;
  options.agent = session.agent;
  options.proxy_mode = ProxyModeOf(session.access);
  options.proxy = session.proxy;
  options.proxy_user = connection.user;
  options.proxy_password = connection.password;
  options.connect_timeout_ms = OrDefault(session.connect_timeout_ms, Options().connect_timeout_ms);
  options.read_timeout_ms = OrDefault(session.receive_timeout_ms, Options().receive_timeout_ms);
  return options;
}

// Lowercases the text before the first colon, so "Accept: a" and "accept:b" share the name
// "accept"; a line without a colon is taken whole.
std::string HeaderName(std::string_view line) {
  return ToLowerAscii(line.substr(0, line.find(':')));
}

// One header line; with HTTP_ADDREQ_FLAG_REPLACE it replaces the lines of
// the same name.
void PutHeader(std::vector<std::string>& headers, std::string_view line, bool replace) {
  // Replacing drops every earlier line of that name before appending, so the new line ends up
  // last; without it duplicates are kept.
  if (replace) {
    const std::string name = HeaderName(line);
    std::erase_if(headers,
                  [&name](const std::string& existing) { return HeaderName(existing) == name; });
  }
  headers.emplace_back(line);
}

// The option's place on an open handle, or null for a process-wide option.
uint32_t* SessionOption(SessionSettings& settings, InternetOption option) {
  // Only the three timeouts have a per-session place; for any other option the caller refuses with
  // kInvalidOption.
  switch (option) {
    case InternetOption::kConnectTimeout:
      return &settings.connect_timeout_ms;
    case InternetOption::kSendTimeout:
      return &settings.send_timeout_ms;
    case InternetOption::kReceiveTimeout:
      return &settings.receive_timeout_ms;
    default:
      return nullptr;
  }
}

std::atomic<uint32_t>* ProcessOption(InternetOption option) {
  ProcessOptions& options = Options();
  switch (option) {
    case InternetOption::kConnectTimeout:
      return &options.connect_timeout_ms;
    case InternetOption::kSendTimeout:
      return &options.send_timeout_ms;
    case InternetOption::kReceiveTimeout:
      return &options.receive_timeout_ms;
    case InternetOption::kMaxConnsPerServer:
      return &options.max_connections;
    case InternetOption::kMaxConnsPer10Server:
      return &options.max_connections_http10;
    case InternetOption::kConnectedState:
      return &options.connected_state;
  }
  return nullptr;
}

// Every value above INT32_MAX is refused; the connection limits need at least 1, the connected
// state one of its three values, and every other option takes any value, 0 included.
bool ValidValue(InternetOption option, uint32_t value) {
  if (value > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
    return false;
  switch (option) {
    case InternetOption::kMaxConnsPerServer:
    case InternetOption::kMaxConnsPer10Server:
      return value >= 1;
    case InternetOption::kConnectedState:
      return value == kInternetStateConnected || value == kInternetStateDisconnected ||
             value == kInternetStateDisconnectedByUser;
    default:
      return true;
  }
}

}  // namespace

// Named proxy access needs proxy text; the proxy is stored whatever the access and passed to every
// request.
InternetHandle InternetOpen(std::string_view agent,
                            InternetAccess access,
                            std::string_view proxy,
                            int32_t* error) {
  if (access == InternetAccess::kNamedProxy && proxy.empty()) {
    *error = win_error::kInvalidParameter;
    return nullptr;
  }
  auto session = std::make_unique<Session>();
  session->settings->agent = agent;
  session->settings->access = access;
  session->settings->proxy = proxy;
  return session.release();
}

// The value is checked before the handle, so a bad value is refused even on a handle of the wrong
// kind. A null handle sets the process-wide option; otherwise only a Session handle is accepted,
// and only for the timeouts.
bool InternetSetOption(InternetHandle handle,
                       InternetOption option,
                       uint32_t value,
                       int32_t* error) {
  if (!ValidValue(option, value))
    return Refuse(win_error::kInvalidParameter, error);
  if (!handle) {
    *ProcessOption(option) = value;
    return true;
  }
  Session* session = As<Session>(handle, error);
  if (!session)
    return false;
  uint32_t* target = SessionOption(*session->settings, option);
  if (!target)
    return Refuse(ie::kInvalidOption, error);
  *target = value;
  return true;
}

// Mirrors InternetSetOption without the value check: a null handle reads the process-wide option,
// a Session handle only its three timeouts.
bool InternetQueryOption(InternetHandle handle,
                         InternetOption option,
                         uint32_t* value,
                         int32_t* error) {
  if (!handle) {
    *value = ProcessOption(option)->load();
    return true;
  }
  Session* session = As<Session>(handle, error);
  if (!session)
    return false;
  const uint32_t* source = SessionOption(*session->settings, option);
  if (!source)
    return Refuse(ie::kInvalidOption, error);
  *value = *source;
  return true;
}

// The connection shares the session's settings rather than copying them; only an empty host is
// refused.
InternetHandle InternetConnect(InternetHandle open,
                               std::string_view host,
                               uint16_t port,
                               std::string_view user,
                               std::string_view password,
                               int32_t* error) {
  const Session* session = As<Session>(open, error);
  if (!session)
    return nullptr;
  if (host.empty()) {
    *error = ie::kInvalidUrl;
    return nullptr;
  }
  auto connection = std::make_unique<Connection>();
  connection->session = session->settings;
  connection->host = host;
  connection->port = port;
  connection->user = user;
  connection->password = password;
  return connection.release();
}

InternetHandle HttpOpenRequest(InternetHandle connection,
                               std::string_view verb,
                               std::string_view path,
                               uint32_t flags,
                               int32_t* error) {
  const Connection* c = As<Connection>(connection, error);
  if (!c)
    return nullptr;
  // Every verb but GET gives kNotSupported.
  if (verb != "GET") {
    *error = win_error::kNotSupported;
    return nullptr;
  }
  // Cleared so a failure text left by an earlier request on this thread is not reported for this
  // one.
  t_response_info.clear();
  const bool has_port = c->host.find(':') != std::string::npos;
  const std::string authority = has_port ? c->host : c->host + ":" + std::to_string(c->port);
  const bool secure = (flags & kInternetFlagSecure) != 0;
  const std::string url = (secure ? "https://" : "http://") + authority + std::string(path);
  if (!IsValidUrl(url)) {
    *error = ie::kInvalidUrl;
    return nullptr;
  }
  auto request = std::make_unique<Request>();
  request->options = RequestOptions(*c, url);
  return request.release();
}

// Splits the text on newlines, drops a trailing carriage return and skips lines without a colon:
// "A: 1\r\nbad\r\nB: 2" adds two headers. It fails with kInvalidParameter only when no line was
// added, empty text included.
bool HttpAddRequestHeaders(InternetHandle request,
                           std::string_view headers,
                           uint32_t modifiers,
                           int32_t* error) {
  Request* r = As<Request>(request, error);
  if (!r)
    return false;
  const bool replace = (modifiers & kHttpAddReqFlagReplace) != 0;
  bool any = false;
  while (!headers.empty()) {
    const size_t end = headers.find('\n');
    std::string_view line = headers.substr(0, end);
    // Without a newline the rest is consumed, which ends the loop.
    headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + 1);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (line.find(':') == std::string_view::npos)
      continue;
    PutHeader(r->options.headers, line, replace);
    any = true;
  }
  return any || Refuse(win_error::kInvalidParameter, error);
}

bool HttpSendRequest(InternetHandle request, int32_t* error) {
  Request* r = As<Request>(request, error);
  if (!r)
    return false;
  // Read at each send, so setting kConnectedState on a null handle blocks sends on every thread.
  if (Options().connected_state.load() != kInternetStateConnected)
    return Refuse(ie::kDisconnected, error);
  // Each send starts a fresh transfer from the current options, so headers added since the last
  // send apply and reading starts again at byte 0.
  r->http = std::make_unique<HttpRequest>(r->options);
  r->read_position = 0;
  // A failed transfer stays in r->http, so a later InternetSetFilePointer sees it as unhealthy and
  // requests again.
  if (!r->http->Send())
    return Failed(*r->http, error);
  r->status = r->http->status();
  r->content_length = r->http->content_length();
  return true;
}

// The status-code query reports the status once one is known; every other query reports the
// content length. Before any send both give kHeaderNotFound.
bool HttpQueryInfo(InternetHandle request, HttpQuery query, uint64_t* value, int32_t* error) {
  const Request* r = As<Request>(request, error);
  if (!r)
    return false;
  const int64_t known =
      query == HttpQuery::kStatusCode ? (r->status > 0 ? r->status : -1) : r->content_length;
  if (known < 0)
    return Refuse(ie::kHeaderNotFound, error);
  *value = static_cast<uint64_t>(known);
  return true;
}

// Needs a send first. A healthy transfer already at the position is kept; otherwise a new transfer
// asks for the body from that byte.
bool InternetSetFilePointer(InternetHandle request, int64_t position, int32_t* error) {
  Request* r = As<Request>(request, error);
  if (!r)
    return false;
  if (!r->http)
    return Refuse(ie::kInvalidOperation, error);
  const bool healthy = r->http->failure() == HttpFailure::kNone;
  if (healthy && position == r->read_position)
    return true;
  HttpRequestOptions options = r->options;
  options.range_from = position;
  auto ranged = std::make_unique<HttpRequest>(options);
  if (!ranged->Send())
    return Failed(*ranged, error);
  // Only a 206 answer starting exactly at the position is taken: after reading 1000 bytes, seeking
  // to 500 needs a part from byte 500. Otherwise the old transfer stays and the status line is
  // recorded.
  if (ranged->status() != 206 || ranged->range_start() != position) {
    t_response_info =
        "no part from byte " + std::to_string(position) + ": " + ranged->status_line();
    return Refuse(ie::kInvalidOperation, error);
  }
  r->http = std::move(ranged);
  r->read_position = position;
  return true;
}

// *read is zeroed before any check, so every refusal reports 0 bytes; a successful read advances
// read_position, which InternetSetFilePointer compares against.
bool InternetReadFile(InternetHandle request,
                      char* buffer,
                      size_t size,
                      size_t* read,
                      int32_t* error) {
  *read = 0;
  Request* r = As<Request>(request, error);
  if (!r)
    return false;
  if (!r->http)
    return Refuse(ie::kInvalidOperation, error);
  if (r->http->Read(buffer, size, read)) {
    r->read_position += static_cast<int64_t>(*read);
    return true;
  }
  // A transfer that closed early returns true here, though ErrorOf maps that failure to
  // kInvalidServerResponse; read_position is not advanced.
  if (r->http->failure() == HttpFailure::kClosedEarly)
    return true;
  return Failed(*r->http, error);
}

// Returns this thread's text, set by the last failure and cleared by HttpOpenRequest on this
// thread, whichever handle it came from.
std::string InternetGetLastResponseInfo() {
  return t_response_info;
}

// A null handle returns false; any other is deleted through its virtual destructor.
bool InternetCloseHandle(InternetHandle handle) {
  if (!handle)
    return false;
  delete handle;
  return true;
}

}  // namespace tav::platform
