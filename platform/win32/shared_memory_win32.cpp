/*
 * Creates or opens a named file mapping backed by the paging file and maps it read-write into this
 * process. Create and Open each build a fresh Impl, so a second call releases the previous view
 * and handle; data and size report nothing until a view exists. On failure, Create's *step tells
 * the caller how far it got.
 */
#include "platform/shared_memory.h"
#include "platform/win32/windows_api.h"

namespace tav::platform {

struct SharedMemory::Impl {
  win32::ScopedHandle mapping;
  void* view = nullptr;
  size_t size = 0;
  // The view is unmapped in the body, which runs before the mapping member's destructor closes the
  // handle.
  ~Impl() {
    if (view)
      ::UnmapViewOfFile(view);
  }
};

SharedMemory::SharedMemory() = default;
SharedMemory::~SharedMemory() = default;

namespace {

bool MapView(SharedMemory::Impl* impl, HANDLE mapping, size_t size, int32_t* error) {
  // The handle is taken first, so it is closed even when mapping the view fails.
  impl->mapping.Reset(mapping);
  impl->view = ::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
  impl->size = size;
  return win32::Check(impl->view != nullptr, error);
}

}  // namespace

bool SharedMemory::Create(std::string_view name, size_t size, int* step, int32_t* error) {
  impl_ = std::make_unique<Impl>();
  HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(size), win32::Wide(name).c_str());
  *step = 1;
  if (!win32::Check(mapping != nullptr, error))
    return false;
  *step = 2;
  return MapView(impl_.get(), mapping, size, error);
}

bool SharedMemory::Open(std::string_view name, size_t size, int32_t* error) {
  impl_ = std::make_unique<Impl>();
  HANDLE mapping = ::OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, win32::Wide(name).c_str());
  if (!win32::Check(mapping != nullptr, error))
    return false;
  return MapView(impl_.get(), mapping, size, error);
}

uint8_t* SharedMemory::data() const {
  return impl_ ? static_cast<uint8_t*>(impl_->view) : nullptr;
}

size_t SharedMemory::size() const {
  return impl_ && impl_->view ? impl_->size : 0;
}

}  // namespace tav::platform
