/*
 * Creates or probes a system-wide named mutex; a NamedMutex keeps the created handle in its Impl
 * until Close or destruction, and Create does not take ownership of the mutex.
 */
#include <memory>

#include "platform/named_mutex.h"
#include "platform/win32/windows_api.h"

namespace tav::platform {

struct NamedMutex::Impl {
  win32::ScopedHandle handle;
};

NamedMutex::NamedMutex() = default;
NamedMutex::~NamedMutex() = default;
NamedMutex::NamedMutex(NamedMutex&&) noexcept = default;
NamedMutex& NamedMutex::operator=(NamedMutex&&) noexcept = default;

// Any failure to open, including denied access, reads as no such mutex.
bool NamedMutex::Exists(std::string_view name) {
  win32::ScopedHandle mutex(::OpenMutexW(SYNCHRONIZE, FALSE, win32::Wide(name).c_str()));
  return mutex.valid();
}

bool NamedMutex::Create(std::string_view name, bool* already_existed, int32_t* error) {
  Close();
  HANDLE handle = ::CreateMutexW(nullptr, FALSE, win32::Wide(name).c_str());
  // Read at once: a successful CreateMutexW also sets ERROR_ALREADY_EXISTS when the name was
  // taken, and the next call could overwrite that.
  const int32_t code = win32::LastError();
  // So *error is ERROR_ALREADY_EXISTS for an existing mutex, 0 for a new one, and the failure code
  // when no handle came back.
  win32::SetError(error, handle ? (code == ERROR_ALREADY_EXISTS ? code : 0) : code);
  if (!handle)
    return false;
  impl_ = std::make_unique<Impl>();
  impl_->handle.Reset(handle);
  if (already_existed)
    *already_existed = code == ERROR_ALREADY_EXISTS;
  return true;
}

void NamedMutex::Close() {
  impl_.reset();
}

}  // namespace tav::platform
