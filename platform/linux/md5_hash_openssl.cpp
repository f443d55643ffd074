/*
 * Computes an MD5 digest with OpenSSL's EVP interface: construction starts it, Update adds bytes
 * and Finish writes the 16 bytes. When the context cannot be made or started, every call does
 * nothing and Finish returns 16 zero bytes.
 */
#include <openssl/evp.h>

#include "platform/md5_hash.h"

namespace tav::platform {

struct Md5Hash::Impl {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  ~Impl() { EVP_MD_CTX_free(context); }
};

Md5Hash::Md5Hash() : impl_(std::make_unique<Impl>()) {
  if (impl_->context && EVP_DigestInit_ex(impl_->context, EVP_md5(), nullptr) != 1)
    impl_.reset();
}

Md5Hash::~Md5Hash() = default;

bool Md5Hash::IsValid() const {
  return impl_ && impl_->context;
}

void Md5Hash::Update(const void* data, size_t size) {
  if (IsValid())
    EVP_DigestUpdate(impl_->context, data, size);
}

std::array<uint8_t, 16> Md5Hash::Finish() {
  std::array<uint8_t, 16> digest{};
  unsigned int size = 0;
  if (IsValid())
    EVP_DigestFinal_ex(impl_->context, digest.data(), &size);
  return digest;
}

}  // namespace tav::platform
