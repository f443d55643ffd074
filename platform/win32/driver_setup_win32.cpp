/*
 * Installs drivers and runs INF sections through Windows setup entry points. Each newdev.dll and
 * advpack.dll function is resolved once, in a function-local static, and a missing one yields
 * not-supported or kEUnexpected instead of a call. The newdev calls report whether a restart is
 * needed through a BOOL out value and turn their result into an error code with win32::Check. The
 * advpack calls hand back their HRESULT as is. InfHandle owns one open INF file, which Open must
 * provide before ActualSectionToInstall uses it, and RunSetupCommand can hand its started process
 * to a Process.
 */
#include "platform/driver_setup.h"
#include "platform/win32/process_impl_win32.h"
#include "platform/win32/windows_api.h"
#include "platform/win_errors.h"

namespace tav::platform {

namespace {

// newdev.dll and advpack.dll are looked up when first used: a system that
// lacks one answers "not supported" for its calls.
using UpdateDriverW = BOOL(WINAPI*)(HWND, LPCWSTR, LPCWSTR, DWORD, PBOOL);
using DiInstallDriverW = BOOL(WINAPI*)(HWND, LPCWSTR, DWORD, PBOOL);
using LaunchInfSectionExW = HRESULT(WINAPI*)(HWND, HINSTANCE, LPWSTR, INT);
using RunSetupCommandW =
    HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, HANDLE*, DWORD, LPVOID);

bool NotSupported(int32_t* error) {
  win32::SetError(error, win_error::kNotSupported);
  return false;
}

}  // namespace

bool UpdateDriverForPlugAndPlayDevices(std::string_view hardware_id,
                                       std::string_view inf_path,
                                       uint32_t flags,
                                       bool* reboot,
                                       int32_t* error) {
  static const auto update =
      win32::SystemFunction<UpdateDriverW>(L"newdev.dll", "UpdateDriverForPlugAndPlayDevicesW");
  if (!update)
    return NotSupported(error);
  // *reboot is written even when the update fails, and then holds FALSE unless the call set it.
  BOOL restart = FALSE;
  const bool ok = update(nullptr, win32::Wide(hardware_id).c_str(), win32::Wide(inf_path).c_str(),
                         flags, &restart) != FALSE;
  *reboot = restart != FALSE;
  return win32::Check(ok, error);
}

bool DiInstallDriver(std::string_view inf_path, uint32_t flags, bool* reboot, int32_t* error) {
  static const auto install =
      win32::SystemFunction<DiInstallDriverW>(L"newdev.dll", "DiInstallDriverW");
  if (!install)
    return NotSupported(error);
  BOOL restart = FALSE;
  const bool ok = install(nullptr, win32::Wide(inf_path).c_str(), flags, &restart) != FALSE;
  *reboot = restart != FALSE;
  return win32::Check(ok, error);
}

struct InfHandle::Impl {
  HINF inf = INVALID_HANDLE_VALUE;
  ~Impl() {
    if (inf != INVALID_HANDLE_VALUE)
      ::SetupCloseInfFile(inf);
  }
};

InfHandle::InfHandle() : impl_(std::make_unique<Impl>()) {}
InfHandle::~InfHandle() = default;

bool InfHandle::Open(std::string_view inf_path, uint32_t* error_line, int32_t* error) {
  // Each Open replaces the previous Impl, which closes any INF opened earlier. error_line receives
  // the line number the call reports, whether or not it succeeds.
  UINT line = 0;
  impl_ = std::make_unique<Impl>();
  impl_->inf = ::SetupOpenInfFileW(win32::Wide(inf_path).c_str(), nullptr, INF_STYLE_WIN4, &line);
  *error_line = line;
  return win32::Check(impl_->inf != INVALID_HANDLE_VALUE, error);
}

bool InfHandle::ActualSectionToInstall(std::string_view section,
                                       std::string* actual,
                                       int32_t* error) {
  // Asks SetupAPI which decorated variant of the section applies on this system. It needs a
  // successful Open, since a fresh InfHandle holds INVALID_HANDLE_VALUE.
  wchar_t name[MAX_INF_SECTION_NAME_LENGTH] = {};
  const bool ok =
      ::SetupDiGetActualSectionToInstallW(impl_->inf, win32::Wide(section).c_str(), name,
                                          MAX_INF_SECTION_NAME_LENGTH, nullptr, nullptr) != FALSE;
  if (ok)
    *actual = win32::Narrow(name);
  return win32::Check(ok, error);
}

// InstallHinfSection returns nothing, so success can only be judged by its effects.
void InstallHinfSection(std::string_view command_line) {
  ::InstallHinfSectionW(nullptr, nullptr, win32::Wide(command_line).c_str(), SW_HIDE);
}

int32_t LaunchInfSectionEx(std::string_view command) {
  static const auto launch =
      win32::SystemFunction<LaunchInfSectionExW>(L"advpack.dll", "LaunchINFSectionExW");
  if (!launch)
    return kEUnexpected;
  // LaunchINFSectionExW takes a writable string, hence the local copy rather than a c_str().
  std::wstring text = win32::Wide(command);
  return static_cast<int32_t>(launch(nullptr, nullptr, text.data(), SW_HIDE));
}

int32_t RunSetupCommand(std::string_view command,
                        std::string_view section,
                        std::string_view directory,
                        uint32_t flags,
                        Process* process) {
  static const auto run =
      win32::SystemFunction<RunSetupCommandW>(L"advpack.dll", "RunSetupCommandW");
  if (!run)
    return kEUnexpected;
  HANDLE started = nullptr;
  // An empty section is passed as a null pointer.
  const std::wstring wide_section = win32::Wide(section);
  const HRESULT result =
      run(nullptr, win32::Wide(command).c_str(), section.empty() ? nullptr : wide_section.c_str(),
          win32::Wide(directory).c_str(), nullptr, &started, flags, nullptr);
  // When the command runs asynchronously and a Process was given, the handle moves into it
  // together with its id. In every other case a returned handle is closed here.
  if (result == kSAsynchronous && started && process) {
    process->impl_ = std::make_unique<Process::Impl>();
    process->impl_->handle.Reset(started);
    process->impl_->id = ::GetProcessId(started);
  } else if (started) {
    ::CloseHandle(started);
  }
  return static_cast<int32_t>(result);
}

}  // namespace tav::platform
