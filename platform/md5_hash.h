// MD5 digests from the system's cryptography: CNG (BCrypt) on Windows,
// OpenSSL's libcrypto elsewhere. One hash object per digest, fed in pieces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tav::platform {

class Md5Hash {
 public:
  Md5Hash();
  ~Md5Hash();
  Md5Hash(const Md5Hash&) = delete;
  Md5Hash& operator=(const Md5Hash&) = delete;

  // False when the system could not make a hash object.
  bool IsValid() const;
  void Update(const void* data, size_t size);
  // The digest of everything fed so far; the object is used up.
  std::array<uint8_t, 16> Finish();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tav::platform
