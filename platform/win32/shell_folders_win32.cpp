/*
 * Reads system folders, the program's own path, environment variables and drive letters through
 * the wide Windows calls, growing buffers when a result does not fit, and returns UTF-8 text.
 * Failures come back as empty strings or false.
 */
#include <vector>

#include "platform/shell_folders.h"
#include "platform/win32/windows_api.h"

namespace tav::platform {

namespace {

// A call that fills a buffer of MAX_PATH or more and returns the length.
template <typename Call>
std::string PathFrom(Call call) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const UINT length = call(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length == 0)
      return {};
    // A result shorter than the buffer is the full path; otherwise the call reported the size it
    // needs, and the loop retries with room for that plus the terminator.
    if (length < buffer.size())
      return win32::Narrow(std::wstring_view(buffer.data(), length));
    buffer.resize(length + 1);
  }
}

}  // namespace

std::string GetWindowsDirectory() {
  return PathFrom([](wchar_t* b, UINT n) { return ::GetWindowsDirectoryW(b, n); });
}

std::string GetSystemDirectory() {
  return PathFrom([](wchar_t* b, UINT n) { return ::GetSystemDirectoryW(b, n); });
}

bool GetShellFolder(int csidl_and_flags, std::string* path) {
  wchar_t buffer[MAX_PATH];
  if (::SHGetFolderPathW(nullptr, csidl_and_flags, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK)
    return false;
  *path = win32::Narrow(buffer);
  return true;
}

std::string GetModuleFileName() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0)
      return {};
    // A length equal to the buffer size means the name was truncated, so the buffer doubles (260,
    // 520, 1040, ...) until the name fits.
    if (length < buffer.size())
      return win32::Narrow(std::wstring_view(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

bool GetEnvironmentVariable(std::string_view name, std::string* value) {
  const std::wstring wide_name = win32::Wide(name);
  const DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  // The sizing call counts the terminator; a zero from it is taken as the variable being absent.
  if (size == 0)
    return false;
  std::wstring buffer(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), buffer.data(), size);
  // The second call returns the length without the terminator, which trims the buffer to the text.
  buffer.resize(length);
  *value = win32::Narrow(buffer);
  return true;
}

std::string ExpandEnvironmentStrings(std::string_view text) {
  const std::wstring wide = win32::Wide(text);
  const DWORD size = ::ExpandEnvironmentStringsW(wide.c_str(), nullptr, 0);
  // On failure the text is returned as given, unexpanded.
  if (size == 0)
    return std::string(text);
  std::wstring buffer(size, L'\0');
  const DWORD length = ::ExpandEnvironmentStringsW(wide.c_str(), buffer.data(), size);
  // The returned length counts the terminator, which is dropped: a length of 8 keeps 7 characters.
  buffer.resize(length ? length - 1 : 0);
  return win32::Narrow(buffer);
}

std::vector<std::string> GetLogicalDrives() {
  std::vector<std::string> drives;
  const DWORD mask = ::GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (mask & (1u << i))
      drives.push_back(std::string(1, static_cast<char>('A' + i)) + ":\\");
  }
  return drives;
}

bool QueryDosDevice(std::string_view drive, std::string* device_path, int32_t* error) {
  wchar_t target[MAX_PATH];
  if (!win32::Check(::QueryDosDeviceW(win32::Wide(drive).c_str(), target, MAX_PATH) != 0, error))
    return false;
  *device_path = win32::Narrow(target);
  return true;
}

}  // namespace tav::platform
