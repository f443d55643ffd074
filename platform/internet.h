// The WinINet calls of the HTTP transport's secondary stack (net/), shaped
// so that a Windows build maps each one onto its wininet.dll namesake:
// handles (an open handle from InternetOpen, a connection handle from
// InternetConnect, a request handle from HttpOpenRequest), options, and
// WinINet's error codes (internet_error below) in *error on failure.
//
// The Linux implementation (linux/internet_linux.cpp) carries the calls out
// over libcurl. Where it differs from the system's library, by necessity:
// - a host text may carry ":port", which then wins over the port argument;
// - the preconfigured proxy is the system's proxy environment variables;
// - the send timeout is kept but not applied (a GET sends no body);
// - moving the read position opens a new request for the bytes from there
//   (a Range request), which fails when the server cannot answer a part;
// - a server that closes the connection early ends the body like its end;
//   the caller judges the size.
//
// Any thread may make the calls; a handle is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tav::platform {

// HINTERNET. Null is none.
struct InternetObject;
using InternetHandle = InternetObject*;

// INTERNET_OPEN_TYPE_*.
enum class InternetAccess : uint32_t { kPreconfig = 0, kDirect = 1, kNamedProxy = 3 };

// The INTERNET_OPTION_* values the transport sets and queries, each a DWORD.
// The timeouts (milliseconds) are options of an open handle; with a null
// handle they set the defaults of the whole process, as do the connection
// limits and the connected state, which exist only process-wide.
enum class InternetOption {
  kConnectTimeout,
  kSendTimeout,
  kReceiveTimeout,
  kMaxConnsPerServer,
  kMaxConnsPer10Server,
  kConnectedState,
};

// INTERNET_STATE_* of kConnectedState.
inline constexpr uint32_t kInternetStateConnected = 1;
inline constexpr uint32_t kInternetStateDisconnected = 2;
inline constexpr uint32_t kInternetStateDisconnectedByUser = 0x10;

// INTERNET_FLAG_* of HttpOpenRequest.
inline constexpr uint32_t kInternetFlagReload = 0x80000000;
inline constexpr uint32_t kInternetFlagKeepConnection = 0x00400000;
inline constexpr uint32_t kInternetFlagNoUi = 0x00000200;
inline constexpr uint32_t kInternetFlagSecure = 0x00800000;  // HTTPS

// HTTP_ADDREQ_FLAG_* of HttpAddRequestHeaders.
inline constexpr uint32_t kHttpAddReqFlagAdd = 0x20000000;
inline constexpr uint32_t kHttpAddReqFlagReplace = 0x80000000;

// HTTP_QUERY_* of HttpQueryInfo, read as numbers (HTTP_QUERY_FLAG_NUMBER).
enum class HttpQuery { kStatusCode, kContentLength };

InternetHandle InternetOpen(std::string_view agent,
                            InternetAccess access,
                            std::string_view proxy,  // "host:port" for kNamedProxy
                            int32_t* error);
bool InternetSetOption(InternetHandle handle,
                       InternetOption option,
                       uint32_t value,
                       int32_t* error);
bool InternetQueryOption(InternetHandle handle,
                         InternetOption option,
                         uint32_t* value,
                         int32_t* error);
// An HTTP connection (INTERNET_SERVICE_HTTP) to host:port; user and
// password are the proxy's login.
InternetHandle InternetConnect(InternetHandle open,
                               std::string_view host,
                               uint16_t port,
                               std::string_view user,
                               std::string_view password,
                               int32_t* error);
// path: the request path as sent, with its query.
InternetHandle HttpOpenRequest(InternetHandle connection,
                               std::string_view verb,
                               std::string_view path,
                               uint32_t flags,
                               int32_t* error);
// Header lines, each ending in "\r\n".
bool HttpAddRequestHeaders(InternetHandle request,
                           std::string_view headers,
                           uint32_t modifiers,
                           int32_t* error);
// Sends the request (no extra headers, no body) and waits for the answer's
// headers.
bool HttpSendRequest(InternetHandle request, int32_t* error);
// kHeaderNotFound when the answer has no such header.
bool HttpQueryInfo(InternetHandle request, HttpQuery query, uint64_t* value, int32_t* error);
// Moves the read position of the answer's body, counted from its start.
bool InternetSetFilePointer(InternetHandle request, int64_t position, int32_t* error);
// The next bytes of the body, at most size; *read = 0 at its end.
bool InternetReadFile(InternetHandle request,
                      char* buffer,
                      size_t size,
                      size_t* read,
                      int32_t* error);
// The server's or the connection's text about the calling thread's last
// failed call on a request (empty when there is none).
std::string InternetGetLastResponseInfo();
bool InternetCloseHandle(InternetHandle handle);

// The WinINet error codes the calls report.
namespace internet_error {
inline constexpr int32_t kTimeout = 12002;
inline constexpr int32_t kInternalError = 12004;
inline constexpr int32_t kInvalidUrl = 12005;
inline constexpr int32_t kNameNotResolved = 12007;
inline constexpr int32_t kInvalidOption = 12009;
inline constexpr int32_t kInvalidOperation = 12016;
inline constexpr int32_t kOperationCancelled = 12017;
inline constexpr int32_t kIncorrectHandleType = 12018;
inline constexpr int32_t kCannotConnect = 12029;
inline constexpr int32_t kConnectionAborted = 12030;
inline constexpr int32_t kConnectionReset = 12031;
inline constexpr int32_t kHeaderNotFound = 12150;
inline constexpr int32_t kInvalidServerResponse = 12152;
inline constexpr int32_t kDisconnected = 12163;
inline constexpr int32_t kSecureFailure = 12175;
}  // namespace internet_error

}  // namespace tav::platform
