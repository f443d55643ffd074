// The Internet calls over WinINet: each call is its wininet.dll namesake.

#include <cwchar>
#include <vector>

#include "platform/internet.h"
#include "platform/win32/windows_api.h"

namespace tav::platform {

namespace {

// Raw and Wrap only cast between InternetHandle and HINTERNET. The handle stays the caller's to
// release through InternetCloseHandle.
HINTERNET Raw(InternetHandle handle) {
  return reinterpret_cast<HINTERNET>(handle);
}

InternetHandle Wrap(HINTERNET handle) {
  return reinterpret_cast<InternetHandle>(handle);
}

// Maps the portable option names onto WinINet option codes; a value outside the enum falls through
// to 0.
DWORD OptionCode(InternetOption option) {
  switch (option) {
    case InternetOption::kConnectTimeout:
      return INTERNET_OPTION_CONNECT_TIMEOUT;
    case InternetOption::kSendTimeout:
      return INTERNET_OPTION_SEND_TIMEOUT;
    case InternetOption::kReceiveTimeout:
      return INTERNET_OPTION_RECEIVE_TIMEOUT;
    case InternetOption::kMaxConnsPerServer:
      return INTERNET_OPTION_MAX_CONNS_PER_SERVER;
    case InternetOption::kMaxConnsPer10Server:
      return INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER;
    case InternetOption::kConnectedState:
      return INTERNET_OPTION_CONNECTED_STATE;
  }
  return 0;
}

}  // namespace

InternetHandle InternetOpen(std::string_view agent,
                            InternetAccess access,
                            std::string_view proxy,
                            int32_t* error) {
  const std::wstring wide_proxy = win32::Wide(proxy);
  // The proxy text is used only for kNamedProxy, and WinINet gets null for other access types. A
  // null handle comes back with the last error set.
  HINTERNET handle = ::InternetOpenW(
      win32::Wide(agent).c_str(), static_cast<DWORD>(access),
      access == InternetAccess::kNamedProxy ? wide_proxy.c_str() : nullptr, nullptr, 0);
  if (!handle)
    win32::SetError(error, win32::LastError());
  return Wrap(handle);
}

bool InternetSetOption(InternetHandle handle,
                       InternetOption option,
                       uint32_t value,
                       int32_t* error) {
  DWORD data = value;
  // Every option takes a DWORD except the connected state, which WinINet wants as an
  // INTERNET_CONNECTED_INFO whose state is the value and whose flags are 0.
  if (option == InternetOption::kConnectedState) {
    INTERNET_CONNECTED_INFO info{value, 0};
    return win32::Check(::InternetSetOptionW(Raw(handle), OptionCode(option), &info, sizeof info),
                        error);
  }
  return win32::Check(::InternetSetOptionW(Raw(handle), OptionCode(option), &data, sizeof data),
                      error);
}

bool InternetQueryOption(InternetHandle handle,
                         InternetOption option,
                         uint32_t* value,
                         int32_t* error) {
  // Only DWORD-sized options can be read; size goes in and comes out as 4 bytes.
  DWORD data = 0, size = sizeof data;
  if (!win32::Check(::InternetQueryOptionW(Raw(handle), OptionCode(option), &data, &size), error))
    return false;
  *value = data;
  return true;
}

InternetHandle InternetConnect(InternetHandle open,
                               std::string_view host,
                               uint16_t port,
                               std::string_view user,
                               std::string_view password,
                               int32_t* error) {
  const std::wstring wide_user = win32::Wide(user);
  const std::wstring wide_password = win32::Wide(password);
  // An empty user or password is passed as null rather than as an empty string, and the service is
  // HTTP.
  HINTERNET handle = ::InternetConnectW(
      Raw(open), win32::Wide(host).c_str(), port, wide_user.empty() ? nullptr : wide_user.c_str(),
      wide_password.empty() ? nullptr : wide_password.c_str(), INTERNET_SERVICE_HTTP, 0, 0);
  if (!handle)
    win32::SetError(error, win32::LastError());
  return Wrap(handle);
}

InternetHandle HttpOpenRequest(InternetHandle connection,
                               std::string_view verb,
                               std::string_view path,
                               uint32_t flags,
                               int32_t* error) {
  // No version, referrer or accept types are passed, so WinINet uses its defaults.
  HINTERNET handle =
      ::HttpOpenRequestW(Raw(connection), win32::Wide(verb).c_str(), win32::Wide(path).c_str(),
                         nullptr, nullptr, nullptr, flags, 0);
  if (!handle)
    win32::SetError(error, win32::LastError());
  return Wrap(handle);
}

bool HttpAddRequestHeaders(InternetHandle request,
                           std::string_view headers,
                           uint32_t modifiers,
                           int32_t* error) {
  const std::wstring wide = win32::Wide(headers);
  // The length is given in wide characters of the converted text, not as the UTF-8 byte count.
  return win32::Check(::HttpAddRequestHeadersW(Raw(request), wide.c_str(),
                                               static_cast<DWORD>(wide.size()), modifiers),
                      error);
}

bool HttpSendRequest(InternetHandle request, int32_t* error) {
  // Sends the request with no extra headers and no body.
  return win32::Check(::HttpSendRequestW(Raw(request), nullptr, 0, nullptr, 0), error);
}

bool HttpQueryInfo(InternetHandle request, HttpQuery query, uint64_t* value, int32_t* error) {
  // Any query other than kStatusCode asks for the content length.
  const DWORD level =
      query == HttpQuery::kStatusCode ? HTTP_QUERY_STATUS_CODE : HTTP_QUERY_CONTENT_LENGTH;
  // A length may pass 4 GB: read as text, not as a 32-bit number.
  wchar_t text[32];
  // size is the buffer size in bytes, 64 here. The text is parsed in base 10, so "5368709120"
  // gives 5368709120, past the 32-bit range.
  DWORD size = sizeof text;
  if (!win32::Check(::HttpQueryInfoW(Raw(request), level, text, &size, nullptr), error))
    return false;
  *value = std::wcstoull(text, nullptr, 10);
  return true;
}

bool InternetSetFilePointer(InternetHandle request, int64_t position, int32_t* error) {
  // The 64-bit position is split: the upper half goes in high, and the low 32 bits go in the
  // distance argument. For example, 4294967301 gives high 1 and low 5.
  LONG high = static_cast<LONG>(position >> 32);
  const DWORD low =
      ::InternetSetFilePointer(Raw(request), static_cast<LONG>(position), &high, FILE_BEGIN, 0);
  // The call returns the new low half, and success means it equals the low 32 bits that were asked
  // for.
  return win32::Check(low == static_cast<DWORD>(position), error);
}

bool InternetReadFile(InternetHandle request,
                      char* buffer,
                      size_t size,
                      size_t* read,
                      int32_t* error) {
  DWORD got = 0;
  // *read gets the byte count even on failure; a successful read of zero bytes means the response
  // has ended.
  const bool ok =
      win32::Check(::InternetReadFile(Raw(request), buffer, static_cast<DWORD>(size), &got), error);
  *read = got;
  return ok;
}

std::string InternetGetLastResponseInfo() {
  // A first call with no buffer reports the needed size; zero means there is no response text.
  DWORD code = 0, size = 0;
  ::InternetGetLastResponseInfoW(&code, nullptr, &size);
  if (size == 0)
    return {};
  // One element more than reported is allocated, and the text is then cut to the size the second
  // call returns.
  std::vector<wchar_t> text(size + 1);
  if (!::InternetGetLastResponseInfoW(&code, text.data(), &size))
    return {};
  return win32::Narrow(std::wstring_view(text.data(), size));
}

bool InternetCloseHandle(InternetHandle handle) {
  // A null handle gives false without calling WinINet.
  return handle && ::InternetCloseHandle(Raw(handle));
}

}  // namespace tav::platform
