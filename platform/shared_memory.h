// A named shared-memory block (a page-file-backed file mapping on Windows):
// the creator's block is zero-filled; another process opens it by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace tav::platform {

class SharedMemory {
 public:
  SharedMemory();
  ~SharedMemory();  // unmaps; the creator's block goes away with it
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  // CreateFileMapping + MapViewOfFile. *step says which call failed (1 the
  // mapping, 2 the view).
  bool Create(std::string_view name, size_t size, int* step, int32_t* error);
  // OpenFileMapping + MapViewOfFile.
  bool Open(std::string_view name, size_t size, int32_t* error);
  uint8_t* data() const;
  size_t size() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tav::platform
