// The secondary stack's session handling: XInternet::ConnectToInternet,
// XInternet::CloseInternet and XInternet::AddHttpHeader.
#include <algorithm>
#include <tuple>

#include "core/log_engine.h"
#include "net/internet.h"
#include "net/proxy_settings.h"
#include "net/transport_state.h"
#include "platform/internet.h"

namespace tav {

namespace {

using platform::InternetOption;

constexpr std::string_view kConnectRoutine = "XInternet.ConnectToInternet";
constexpr uint32_t kMaxConnections = 100;

// Uses the named proxy when one is set. Otherwise it uses the system's preconfigured proxy, until
// a 407 answer in CheckStatus clears preconfigured_proxy_allowed; from then on connections go
// direct.
platform::InternetAccess AccessFor(const ProxySettings& proxy) {
  if (proxy.use_proxy)
    return platform::InternetAccess::kNamedProxy;
  return Transport().preconfigured_proxy_allowed ? platform::InternetAccess::kPreconfig
                                                 : platform::InternetAccess::kDirect;
}

// Sets the connect, send and receive timeouts on the open handle. Once the shared timeout counter
// reaches 3, the process switches to timeouts mode, in which all three are the request timeout
// itself.
void ImposeTimeouts(platform::InternetHandle open) {
  TransportState& state = Transport();
  if (!state.wininet_timeouts_mode && state.wininet_timeout >= 3) {
    state.wininet_timeouts_mode = true;
    XLog::Log(kConnectRoutine, "Switch to Timeouts");
  }
  // Before the mode, the caller's time-out still bounds each wait that the
  // system would make longer (see ConfigureClient of the primary stack).
  const SystemTimeouts system = GetSystemTimeouts();
  const int32_t request = state.request_timeout_ms;
  const bool mode = state.wininet_timeouts_mode;
  // Before the mode each timeout is the smaller of the system's and the request's. A system
  // connect of 60000 ms and a request timeout of 20000 ms give 20000; in the mode all three are
  // 20000.
  const std::tuple<InternetOption, int32_t, const char*> options[] = {
      {InternetOption::kConnectTimeout, mode ? request : std::min(system.connect_ms, request),
       "InternetSetOption INTERNET_OPTION_CONNECT_TIMEOUT fail"},
      {InternetOption::kSendTimeout, mode ? request : std::min(system.read_ms, request),
       "InternetSetOption INTERNET_OPTION_SEND_TIMEOUT fail"},
      {InternetOption::kReceiveTimeout, mode ? request : std::min(system.read_ms, request),
       "InternetSetOption INTERNET_OPTION_RECEIVE_TIMEOUT fail"}};
  for (const auto& [option, timeout, message] : options) {
    int32_t error = 0;
    if (!platform::InternetSetOption(open, option, static_cast<uint32_t>(timeout), &error)) {
      XLog::Error(kConnectRoutine, message, error, "TimeOut=" + std::to_string(timeout));
    }
  }
}

// Sets the per-server connection limit to 100 for HTTP/1.1 and HTTP/1.0 servers with a null
// handle, so it is not tied to this session. Failures are only logged.
void RaiseConnectionLimits() {
  int32_t error = 0;
  if (!platform::InternetSetOption(nullptr, InternetOption::kMaxConnsPerServer, kMaxConnections,
                                   &error)) {
    XLog::Error(kConnectRoutine, "InternetSetOption INTERNET_OPTION_MAX_CONNS_PER_SERVER fail",
                error, "MaxConn=" + std::to_string(kMaxConnections));
  }
  if (!platform::InternetSetOption(nullptr, InternetOption::kMaxConnsPer10Server, kMaxConnections,
                                   &error)) {
    XLog::Error(kConnectRoutine, "InternetSetOption INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER fail",
                error, "MaxConn=" + std::to_string(kMaxConnections));
  }
}

// A system switched to offline work is put online for the transfer, and
// back by CloseInternet.
void GoOnline() {
  // The flag is reset first, so a failed query or an already-online system leaves CloseInternet
  // nothing to undo. It is process-wide shared state.
  TransportState& state = Transport();
  state.forced_online = false;
  uint32_t connected = 0;
  int32_t error = 0;
  if (!platform::InternetQueryOption(nullptr, InternetOption::kConnectedState, &connected,
                                     &error)) {
    XLog::Error(kConnectRoutine, "InternetQueryOption fail", error);
    return;
  }
  // Only a system flagged as disconnected, by itself or by the user, is switched. Any other state
  // is left as found.
  if ((connected &
       (platform::kInternetStateDisconnected | platform::kInternetStateDisconnectedByUser)) == 0) {
    return;
  }
  if (!platform::InternetSetOption(nullptr, InternetOption::kConnectedState,
                                   platform::kInternetStateConnected, &error)) {
    XLog::Error(kConnectRoutine, "InternetSetOption fail", error);
    return;
  }
  state.forced_online = true;
}

}  // namespace

// Closes in reverse order of opening. Handles already cleared by CloseInternet are null and
// skipped.
InternetHandles::~InternetHandles() {
  for (platform::InternetHandle handle : {request, connection, open}) {
    if (handle)
      platform::InternetCloseHandle(handle);
  }
}

bool XInternet::ConnectToInternet(std::string_view agent,
                                  std::string_view host,
                                  bool https,
                                  InternetHandles* handles) {
  const ProxySettings proxy = ReadProxySettings();
  const std::string proxy_text = proxy.use_proxy ? proxy.address + ":" + proxy.port : "";
  handles->open = platform::InternetOpen(agent, AccessFor(proxy), proxy_text, &handles->last_error);
  if (!handles->open) {
    XLog::Error(kConnectRoutine, "InternetOpen fail", handles->last_error,
                "Agent=" + std::string(agent));
    return false;
  }
  ImposeTimeouts(handles->open);
  RaiseConnectionLimits();
  // The port follows only the scheme: 443 for HTTPS, 80 otherwise. The proxy login and password go
  // with the connection only when a named proxy is used.
  handles->connection = platform::InternetConnect(
      handles->open, host, https ? 443 : 80, proxy.use_proxy ? proxy.login : "",
      proxy.use_proxy ? proxy.password : "", &handles->last_error);
  if (!handles->connection) {
    XLog::Error(kConnectRoutine, "InternetConnect fail", handles->last_error,
                "Host=" + std::string(host));
    // Closed and cleared here, so after a failed connect the caller's handles hold nothing open.
    platform::InternetCloseHandle(handles->open);
    handles->open = nullptr;
    return false;
  }
  // Runs only after both handles exist, so a failed connect never changes the system's connected
  // state.
  GoOnline();
  return true;
}

void XInternet::CloseInternet(InternetHandles* handles) {
  for (platform::InternetHandle* handle :
       {&handles->request, &handles->connection, &handles->open}) {
    if (*handle)
      platform::InternetCloseHandle(*handle);
    *handle = nullptr;
  }
  // The system is put back offline, marked as by the user, only when GoOnline switched it online.
  // forced_online itself is not reset here.
  if (!Transport().forced_online)
    return;
  int32_t error = 0;
  if (!platform::InternetSetOption(nullptr, InternetOption::kConnectedState,
                                   platform::kInternetStateDisconnectedByUser, &error)) {
    XLog::Error("XInternet.CloseInternet", "InternetSetOption fail", error);
  }
}

bool XInternet::AddHttpHeader(platform::InternetHandle request, std::string_view header) {
  int32_t error = 0;
  // The header gets its CRLF here. The add-and-replace flags make a header already on the request
  // be replaced rather than repeated.
  if (platform::HttpAddRequestHeaders(
          request, std::string(header) + "\r\n",
          platform::kHttpAddReqFlagAdd | platform::kHttpAddReqFlagReplace, &error))
    return true;
  XLog::Error("XInternet.AddHttpHeader", "HttpAddRequestHeaders fail", error, header);
  return false;
}

}  // namespace tav
