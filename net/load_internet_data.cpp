// The secondary ("WinINet") stack: XInternet::LoadInternetData. HTTPS and
// forced requests always come here; the rest only once the primary stack has
// failed them or has been given up.
#include <algorithm>
#include <string>

#include "core/log_engine.h"
#include "core/text_utils.h"
#include "net/internet.h"
#include "net/local_addresses.h"
#include "net/package_path.h"
#include "net/proxy_settings.h"
#include "net/service_hosts.h"
#include "net/transfer_limits.h"
#include "net/transfer_progress_value.h"
#include "net/transport_state.h"
#include "platform/clock.h"
#include "platform/internet.h"

namespace tav {

namespace {

namespace inet_error = platform::internet_error;

constexpr std::string_view kRoutine = "XInternet.LoadInternetData";
// The pause before a second attempt, used after a send timeout, a refused connection or a read
// timeout.
constexpr uint32_t kRetryPauseMs = 300;
constexpr size_t kBlockBytes = 8193;

// What one call works with, for the log lines.
struct Transfer {
  std::string agent, host, path;
  bool https = false;
  bool force = false;
  std::string where;      // host + path
  std::string addresses;  // the local address list
  int64_t expected = 0;   // Content-Length of a package, else 0
};

std::string Count(const std::atomic<int32_t>& counter) {
  return std::to_string(counter.load());
}

// Closes the session and counts one secondary-stack failure. It returns false so that callers can
// end with it directly.
bool Failed(InternetHandles& handles) {
  XInternet::CloseInternet(&handles);
  ++Transport().wininet_failure;
  return false;
}

// Spaces in the path become %20 and every other character goes as it is. The reload flag bypasses
// any cache, and the secure flag is added only for HTTPS. A timeout is logged as an ordinary line,
// any other error as an error.
bool OpenRequest(const Transfer& t, InternetHandles& handles) {
  int32_t error = 0;
  const uint32_t flags = platform::kInternetFlagReload | platform::kInternetFlagKeepConnection |
                         platform::kInternetFlagNoUi |
                         (t.https ? platform::kInternetFlagSecure : 0);
  handles.request = platform::HttpOpenRequest(handles.connection, "GET",
                                              ReplaceAll(t.path, " ", "%20"), flags, &error);
  if (handles.request)
    return true;
  if (error == inet_error::kTimeout) {
    XLog::Log(kRoutine, "HttpOpenRequest timeout: " + t.where + ", IP:" + t.addresses);
  } else {
    XLog::Error(kRoutine, "HttpOpenRequest fail", error, "Path=" + t.where + ", IP:" + t.addresses);
  }
  return false;
}

// Each header is added on its own. One that fails is logged by AddHttpHeader and the others still
// go.
void AddHeaders(platform::InternetHandle request) {
  for (const char* header : {"Pragma: no-cache", "Accept: */*", "Connection: Keep-Alive",
                             "Proxy-Connection: Keep-Alive"}) {
    XInternet::AddHttpHeader(request, header);
  }
}

// Sends the same request once more after the pause. Its error replaces the first one.
bool SendAgainAfter(const char* what, platform::InternetHandle request, int32_t* error) {
  XLog::Log(kRoutine, what);
  platform::Sleep(kRetryPauseMs);
  return platform::HttpSendRequest(request, error);
}

// A send timeout is the only send failure that raises the timeout counter, which drives the switch
// to timeouts mode in ImposeTimeouts.
void LogSendFailure(const Transfer& t, int32_t error, const std::string& server_text) {
  if (error == inet_error::kCannotConnect) {
    XLog::Error(kRoutine, "HttpSendRequest fail 1: " + t.where + ", IP:" + t.addresses, error,
                "ERROR_INTERNET_CANNOT_CONNECT");
  } else if (error == inet_error::kTimeout) {
    XLog::Log(kRoutine, "HttpSendRequest timeout: " + t.where + ", ServerError: " + server_text +
                            ", IP:" + t.addresses);
    ++Transport().wininet_timeout;
  } else {
    XLog::Error(kRoutine, "HttpSendRequest fail 2: " + t.where, error,
                server_text + ", IP:" + t.addresses);
  }
}

// A status other than 200 is logged and the body read all the same, except
// that a 407 ends the call here, to be retried without the preconfigured
// proxy, and an error answer (400 and above) to a package request ends it as
// a failure: its body is an error page, never part of the package, even when
// its size is the size the server announced.
enum class StatusOutcome { kReadBody, kRetryDirect, kFailed };

// When the status cannot be queried, the body is read as if all were well, and a header-not-found
// error is not even logged. A 407 behind a named proxy is only logged; the retry applies only
// while the preconfigured proxy is in use.
StatusOutcome CheckStatus(const Transfer& t, InternetHandles& handles) {
  uint64_t code = 0;
  int32_t error = 0;
  if (!platform::HttpQueryInfo(handles.request, platform::HttpQuery::kStatusCode, &code, &error)) {
    if (error != inet_error::kHeaderNotFound) {
      XLog::Error(kRoutine, "HttpQueryInfo HTTP_QUERY_STATUS_CODE fail: " + t.where, error);
    }
    return StatusOutcome::kReadBody;
  }
  const std::string proxy_line = "Status code fail 407 Proxy Authentication Required: " + t.where +
                                 ": " + std::to_string(code);
  if (code == 407 && ReadProxySettings().use_proxy) {
    XLog::Error(kRoutine, proxy_line);
  } else if (code == 407 && Transport().preconfigured_proxy_allowed) {
    Transport().preconfigured_proxy_allowed = false;
    XInternet::CloseInternet(&handles);
    XLog::Log(kRoutine, "407: disabling preconfig");
    return StatusOutcome::kRetryDirect;
  } else if (code == 407) {
    XLog::Error(kRoutine, proxy_line);
  } else if (code != 200) {
    XLog::Error(kRoutine, "Status code fail: " + t.where + ": " + std::to_string(code));
  }
  // For paths other than packages, the body of an error answer is still read. Since no expected
  // size is set for them, a non-empty body ends as success in Finished.
  if (code >= 400 && IsPackagePath(t.path)) {
    XInternet::CloseInternet(&handles);
    return StatusOutcome::kFailed;
  }
  return StatusOutcome::kReadBody;
}

// Content-Length becomes the expected size only for packages. A missing header leaves 0, meaning
// unknown.
void ReadExpectedSize(Transfer& t, platform::InternetHandle request) {
  if (!IsPackagePath(t.path))
    return;
  uint64_t length = 0;
  int32_t error = 0;
  if (platform::HttpQueryInfo(request, platform::HttpQuery::kContentLength, &length, &error)) {
    t.expected = static_cast<int64_t>(length);
  } else if (error != inet_error::kHeaderNotFound) {
    XLog::Error(kRoutine, "HttpQueryInfo HTTP_QUERY_CONTENT_LENGTH fail: " + t.where, error);
  }
}

// From byte 0, the stream emptied first (see SetKeepDownloading).
void StartAfresh(TransferStream& stream) {
  // A failed truncate is only logged, and writing then starts at 0 over the old bytes.
  if (!stream.Clear())
    XLog::Error(kRoutine, "Truncate fail");
  stream.SetPosition(0);
}

// Continues a partial stream by moving the request's read position to the stream's size. A
// 4000-byte stream for a package announced at 10000 resumes at 4000, while a 12000-byte one starts
// afresh. A failed move also starts afresh, so bytes are never appended at the wrong place.
void Resume(const Transfer& t, platform::InternetHandle request, TransferStream& stream) {
  const int64_t size = stream.Size();
  if (size <= 0)
    return;
  if (t.expected > 0 && size > t.expected) {
    // Longer than what the service now serves: it holds another file.
    StartAfresh(stream);
    return;
  }
  XLog::Log(kRoutine, "Continue previous downloading, Data.Size=" + std::to_string(size));
  int32_t error = 0;
  if (platform::InternetSetFilePointer(request, size, &error)) {
    stream.SetPosition(size);
    return;
  }
  XLog::Error(kRoutine, "InternetSetFilePointer fail 1", error,
              "Data.Size=" + std::to_string(size) + ", IP:" + t.addresses);
  StartAfresh(stream);
}

// Reports the stream's whole size as the position, so a resumed transfer counts its earlier bytes
// too. Without a callback it always goes on.
bool GoOn(const TransferProgress& progress, const TransferStream& stream, int64_t expected) {
  return !progress || progress(ProgressValue(stream.Size()), ProgressValue(expected));
}

// One read, and after a timeout a second one from the stream's end.
bool ReadBlock(const Transfer& t,
               platform::InternetHandle request,
               TransferStream& stream,
               char* buffer,
               size_t* got,
               int32_t* error) {
  if (platform::InternetReadFile(request, buffer, kBlockBytes, got, error))
    return true;
  // Only a timeout gets a second read. Any other error returns at once with its code, for
  // ReadFailed to log.
  if (*error != inet_error::kTimeout)
    return false;
  platform::Sleep(kRetryPauseMs);
  const std::string size = std::to_string(stream.Size());
  XLog::Log(kRoutine, "InternetReadFile timeout first, Data.Size=" + size + ", IP:" + t.addresses);
  int32_t move_error = 0;
  if (!platform::InternetSetFilePointer(request, stream.Size(), &move_error)) {
    XLog::Error(kRoutine, "InternetSetFilePointer fail 2", move_error,
                "Data.Size=" + size + ", IP:" + t.addresses +
                    ", WinInetTimeout=" + Count(Transport().wininet_timeout));
    return false;
  }
  // The read position is now the stream's end; the stream follows it there.
  stream.SetPosition(stream.Size());
  return platform::InternetReadFile(request, buffer, kBlockBytes, got, error);
}

// The server's last response text is taken before the handles close. A final timeout counts as
// both a timeout and a failure.
bool ReadFailed(const Transfer& t,
                InternetHandles& handles,
                const TransferStream& stream,
                int32_t error) {
  const std::string server_text = platform::InternetGetLastResponseInfo();
  XInternet::CloseInternet(&handles);
  const std::string sizes =
      ", DataSize=" + std::to_string(t.expected) + ", Data.Size=" + std::to_string(stream.Size());
  const std::string timeouts = ", WinInetTimeout=" + Count(Transport().wininet_timeout);
  if (error == inet_error::kTimeout) {
    XLog::Log(kRoutine, "InternetReadFile timeout final: " + t.where + sizes +
                            ", ServerError: " + server_text + ", IP:" + t.addresses + timeouts);
    ++Transport().wininet_timeout;
  } else {
    XLog::Error(kRoutine, "InternetReadFile fail", error,
                "ServerError: " + server_text + sizes + ", IP:" + t.addresses + timeouts);
  }
  ++Transport().wininet_failure;
  return false;
}

// A completed body lowers the timeout counter again, as a successful send does, so later successes
// offset earlier timeouts. Success needs exactly the expected size when one is known, else any
// non-empty body; 9999 of 10000 bytes fails. The stream is set back to 0 either way.
bool Finished(const Transfer& t, InternetHandles& handles, TransferStream& stream) {
  TransportState& state = Transport();
  --state.wininet_timeout;
  stream.SetPosition(0);
  const int64_t size = stream.Size();
  const bool success = t.expected > 0 ? size == t.expected : size > 0;
  if (success) {
    XLog::Log(kRoutine, "Success: " + t.where + ", DataSize=" + std::to_string(t.expected) +
                            ", WinInetTimeout=" + Count(state.wininet_timeout));
    ++state.wininet_success;
  } else {
    XLog::Error(kRoutine, "Fail", 0,
                "DataSize=" + std::to_string(t.expected) + " Data.Size=" + std::to_string(size) +
                    ", WinInetTimeout=" + Count(state.wininet_timeout) + " " + t.where);
    ++state.wininet_failure;
  }
  XInternet::CloseInternet(&handles);
  return success;
}

// A cancellation changes neither the failure nor the success counter.
bool Cancelled(const char* which, const Transfer& t, InternetHandles& handles) {
  XInternet::CloseInternet(&handles);
  XLog::Log(kRoutine, std::string(which) + t.where);
  return false;
}

bool ReadBody(const Transfer& t,
              InternetHandles& handles,
              TransferStream& stream,
              const TransferProgress& progress) {
  char buffer[kBlockBytes];
  const bool package = IsPackagePath(t.path);
  // Both limits come from the expected size when the answer gave one, else from the stream's
  // told_size, through TransferByteCap and TransferTotalMs.
  const int64_t told = t.expected > 0 ? t.expected : stream.told_size;
  const int64_t cap = TransferByteCap(told, package);
  // Unsigned 32-bit subtraction of tick counts stays correct when the counter wraps around.
  const uint32_t start = platform::GetTickCount();
  const uint32_t total_ms = static_cast<uint32_t>(TransferTotalMs(told, package));
  for (;;) {
    size_t got = 0;
    int32_t error = 0;
    if (!ReadBlock(t, handles.request, stream, buffer, &got, &error)) {
      return ReadFailed(t, handles, stream, error);
    }
    // The cap counts the bytes already held, resumed ones included, plus this block, before the
    // block is written. A cap of 1000 with 900 held and 200 arriving fails.
    if (stream.Size() + static_cast<int64_t>(got) > cap) {
      XLog::Error(kRoutine, "Answer larger than " + std::to_string(cap) + " bytes", 0, t.where);
      return Failed(handles);
    }
    // Time is checked only after a read returns, so one slow read is noticed only once it ends.
    if (platform::GetTickCount() - start > total_ms) {
      XLog::Error(kRoutine, "Answer slower than " + std::to_string(total_ms) + " ms", 0, t.where);
      return Failed(handles);
    }
    if (got > 0 && !stream.Write(buffer, got)) {
      XLog::Error(kRoutine, "Stream write fail", 0, t.where);
      return Failed(handles);
    }
    // Progress is asked after every read, the final empty one included, so a cancel at the very
    // end still turns the call into false.
    if (!GoOn(progress, stream, t.expected))
      return Cancelled("Cancelled 2: ", t, handles);
    if (got == 0)
      return Finished(t, handles, stream);
  }
}

}  // namespace

bool XInternet::LoadInternetData(std::string_view agent,
                                 std::string_view host,
                                 std::string_view path,
                                 TransferStream& stream,
                                 bool https,
                                 const TransferProgress& progress,
                                 bool force) {
  TransportState& state = Transport();
  // The primary stack's result is returned as it stands.
  if (state.indy_enabled && !https && !force) {
    return LoadInternetDataIndy(agent, host, path, stream, https, progress);
  }
  Transfer t;
  t.agent = agent;
  t.host = host;
  t.path = path;
  t.https = https;
  t.force = force;
  t.where = t.host + t.path;
  t.addresses = LocalAddressList();
  XLog::Log(kRoutine,
            "begin with: " + t.where + ", Force=" + BoolToStr(force) + ", IP:" + t.addresses);
  InternetHandles handles;
  if (!ConnectToInternet(agent, host, https, &handles)) {
    XLog::Error(kRoutine, "ConnectToInternet fail", handles.last_error, "Host=" + t.host);
    // Failed closes whatever handles exist and counts the failure. ConnectToInternet has already
    // closed its open handle when its connect step failed.
    return Failed(handles);
  }
  if (!OpenRequest(t, handles))
    return Failed(handles);
  AddHeaders(handles.request);
  int32_t error = 0;
  bool sent = platform::HttpSendRequest(handles.request, &error);
  // An unresolved name is tried again under the fallback host by a fresh call. When no fallback
  // exists, the error goes on to the checks below.
  if (!sent && error == inet_error::kNameNotResolved) {
    const std::string fallback = FallbackHost(host);
    if (!fallback.empty()) {
      CloseInternet(&handles);
      return LoadInternetData(agent, fallback, path, stream, https, progress, force);
    }
  }
  // A timeout and a refused connection each get one more send after the pause. A timeout whose
  // retry is refused gets a second retry.
  if (!sent && error == inet_error::kTimeout) {
    sent = SendAgainAfter("HttpSendRequest timeout", handles.request, &error);
  }
  if (!sent && error == inet_error::kCannotConnect) {
    sent = SendAgainAfter("HttpSendRequest cannot connect", handles.request, &error);
  }
  if (!sent) {
    const std::string server_text = platform::InternetGetLastResponseInfo();
    CloseInternet(&handles);
    LogSendFailure(t, error, server_text);
    ++state.wininet_failure;
    return false;
  }
  // A sent request lowers the timeout counter, and the end of the read lowers it again in
  // Finished.
  --state.wininet_timeout;
  const StatusOutcome status = CheckStatus(t, handles);
  // The retry runs with preconfigured_proxy_allowed now false. The new connection therefore goes
  // direct, and a further 407 is only logged.
  if (status == StatusOutcome::kRetryDirect)
    return LoadInternetData(agent, host, path, stream, https, progress, force);
  // CheckStatus has already closed the handles. This failure is not added to the failure counter.
  if (status == StatusOutcome::kFailed)
    return false;
  // The expected size must be known before Resume, which starts afresh when the stream is longer
  // than it.
  ReadExpectedSize(t, handles.request);
  Resume(t, handles.request, stream);
  // Asked once before the first read, so the caller sees the resumed size at once.
  if (!GoOn(progress, stream, t.expected))
    return Cancelled("Cancelled 1: ", t, handles);
  return ReadBody(t, handles, stream, progress);
}

}  // namespace tav
