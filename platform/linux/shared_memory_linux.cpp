#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/win_errors.h"
#include "vpc/current_pc.h"
#include "vpc/virtual_pc.h"

namespace tav::platform {

struct SharedMemory::Impl {
  ~Impl() {
    if (data != nullptr)
      munmap(data, size);
    if (created)
      shm_unlink(name.c_str());
  }
  std::string name;
  uint8_t* data = nullptr;
  size_t size = 0;
  bool created = false;
};

namespace {

// A POSIX name: one leading "/", no other. Windows names a block within
// one machine; POSIX names are the host's, so the PC's root is hashed into
// the name and two virtual PCs on one host never share a block.
std::string PosixName(std::string_view name) {
  std::error_code ec;
  const std::string root =
      std::filesystem::weakly_canonical(vpc::CurrentPc::Get().root(), ec).string();
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : root)
    hash = (hash ^ c) * 1099511628211ull;
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(hash));
  std::string posix = "/";
  for (char c : name)
    posix += c == '/' || c == '\\' ? '_' : c;
  return posix + suffix;
}

bool Map(int fd, size_t size, SharedMemory::Impl* impl) {
  void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (data == MAP_FAILED)
    return false;
  impl->data = static_cast<uint8_t*>(data);
  impl->size = size;
  return true;
}

}  // namespace

SharedMemory::SharedMemory() = default;
SharedMemory::~SharedMemory() = default;

bool SharedMemory::Create(std::string_view name, size_t size, int* step, int32_t* error) {
  impl_ = std::make_unique<Impl>();
  impl_->name = PosixName(name);
  // A block left by a process that died is replaced by a fresh one.
  shm_unlink(impl_->name.c_str());
  const int fd = shm_open(impl_->name.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
  *step = 1;
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
    *error = win_error::kAccessDenied;
    if (fd >= 0)
      close(fd);
    impl_.reset();
    return false;
  }
  impl_->created = true;
  *step = 2;
  if (!Map(fd, size, impl_.get())) {
    *error = win_error::kNotEnoughMemory;
    impl_.reset();
    return false;
  }
  *error = win_error::kSuccess;
  return true;
}

bool SharedMemory::Open(std::string_view name, size_t size, int32_t* error) {
  impl_ = std::make_unique<Impl>();
  impl_->name = PosixName(name);
  const int fd = shm_open(impl_->name.c_str(), O_RDWR, 0);
  if (fd < 0 || !Map(fd, size, impl_.get())) {
    *error = win_error::kFileNotFound;
    impl_.reset();
    return false;
  }
  *error = win_error::kSuccess;
  return true;
}

uint8_t* SharedMemory::data() const {
  return impl_ ? impl_->data : nullptr;
}

size_t SharedMemory::size() const {
  return impl_ ? impl_->size : 0;
}

}  // namespace tav::platform
