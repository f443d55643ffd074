// The Windows API for the files of this folder, and only for them: the
// system's headers that they use, with the generic-text macros that would rename the
// platform layer's own functions (DeleteFile, FindWindow, MessageBox, ...)
// taken back. The calls here name the wide-character functions directly.
#pragma once

// windows.h (after winsock2.h) first: the other headers need its types.
#include <winsock2.h>

#include <windows.h>

#include <bcrypt.h>
#include <cfgmgr32.h>
#include <devpropdef.h>
#include <iphlpapi.h>
#include <objbase.h>
#include <setupapi.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <wininet.h>
#include <winternl.h>

#include <string>
#include <string_view>

#undef CopyFile
#undef CreateDirectory
#undef DeleteFile
#undef ExpandEnvironmentStrings
#undef FindWindow
#undef GetCommandLine
#undef GetComputerName
#undef GetCurrentDirectory
#undef GetEnvironmentVariable
#undef GetFileAttributes
#undef GetFullPathName
#undef GetModuleFileName
#undef GetSystemDirectory
#undef GetUserName
#undef GetWindowsDirectory
#undef HttpAddRequestHeaders
#undef HttpOpenRequest
#undef HttpQueryInfo
#undef HttpSendRequest
#undef InstallHinfSection
#undef InternetConnect
#undef InternetGetLastResponseInfo
#undef InternetOpen
#undef InternetQueryOption
#undef InternetSetOption
#undef MessageBox
#undef MoveFile
#undef PostMessage
#undef QueryDosDevice
#undef RegisterWindowMessage
#undef RemoveDirectory
#undef SetCurrentDirectory
#undef SetFileAttributes
#undef ShellExecute

namespace tav::platform::win32 {

// UTF-8 text as the wide strings of the W calls, and back.
std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view wide);
std::string Narrow(const wchar_t* wide);

// The calling thread's last error as the platform's error code.
inline int32_t LastError() {
  return static_cast<int32_t>(::GetLastError());
}
inline void SetError(int32_t* error, int32_t code) {
  if (error)
    *error = code;
}
// Returns ok; on failure stores the thread's last error in *error.
inline bool Check(bool ok, int32_t* error) {
  if (!ok)
    SetError(error, LastError());
  return ok;
}

// FILETIME as one number and back.
inline uint64_t FromFileTime(const FILETIME& t) {
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}
inline FILETIME ToFileTime(uint64_t v) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(v);
  t.dwHighDateTime = static_cast<DWORD>(v >> 32);
  return t;
}

// A handle closed at the end of its scope.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE h = nullptr) : h_(h) {}
  ~ScopedHandle() { Reset(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  HANDLE get() const { return h_; }
  HANDLE Release() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }
  bool valid() const { return h_ && h_ != INVALID_HANDLE_VALUE; }
  void Reset(HANDLE h = nullptr) {
    if (valid())
      ::CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_;
};

// A function of a system DLL that older systems lack, looked up once.
template <typename Function>
Function SystemFunction(const wchar_t* dll, const char* name) {
  HMODULE module = ::GetModuleHandleW(dll);
  if (!module)
    module = ::LoadLibraryW(dll);
  return module
             ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)))
             : nullptr;
}

}  // namespace tav::platform::win32
