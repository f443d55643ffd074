// MD5 through CNG (bcrypt.dll, Vista and later): the system's own
// implementation, so the program needs no cryptographic library of its own.

#include "platform/md5_hash.h"
#include "platform/win32/windows_api.h"

namespace tav::platform {

namespace {

// The algorithm provider, opened once for the process (a costly call).
BCRYPT_ALG_HANDLE Md5Provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    return BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&handle, BCRYPT_MD5_ALGORITHM, nullptr, 0))
               ? handle
               : nullptr;
  }();
  return provider;
}

}  // namespace

struct Md5Hash::Impl {
  BCRYPT_HASH_HANDLE hash = nullptr;
  ~Impl() {
    if (hash)
      ::BCryptDestroyHash(hash);
  }
};

Md5Hash::Md5Hash() : impl_(std::make_unique<Impl>()) {
  if (!Md5Provider() ||
      !BCRYPT_SUCCESS(::BCryptCreateHash(Md5Provider(), &impl_->hash, nullptr, 0, nullptr, 0, 0)))
    impl_.reset();
}

Md5Hash::~Md5Hash() = default;

bool Md5Hash::IsValid() const {
  return impl_ && impl_->hash;
}

void Md5Hash::Update(const void* data, size_t size) {
  // BCryptHashData takes at most 4 GB a call.
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (IsValid() && size > 0) {
    const ULONG piece = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
    ::BCryptHashData(impl_->hash, const_cast<PUCHAR>(bytes), piece, 0);
    bytes += piece;
    size -= piece;
  }
}

std::array<uint8_t, 16> Md5Hash::Finish() {
  std::array<uint8_t, 16> digest{};
  if (IsValid())
    ::BCryptFinishHash(impl_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
  return digest;
}

}  // namespace tav::platform
