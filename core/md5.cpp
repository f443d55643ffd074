/*
 * Computes MD5 digests through the platform hash: of text converted to ANSI, of raw bytes, of
 * UTF-16LE text, or of a file read in 4 MiB blocks. It also prints a digest as lowercase hex. When
 * the hash cannot be set up, the text and byte digests come back as {}, while MD5File returns
 * false.
 */
#include "core/md5.h"

#include <memory>
#include <vector>

#include "platform/file_system.h"
#include "platform/locale_info.h"
#include "platform/md5_hash.h"
#include "platform/text.h"

namespace tav {

namespace {

// Large blocks keep a driver package's digest at disk speed.
constexpr size_t kFileBlockBytes = 4u << 20;

Md5Digest DigestBytes(const void* data, size_t size) {
  platform::Md5Hash hash;
  if (!hash.IsValid())
    return {};
  hash.Update(data, size);
  return hash.Finish();
}

}  // namespace

Md5Digest MD5String(std::string_view text) {
  const std::string ansi = platform::Utf8ToAnsi(text);
  return DigestBytes(ansi.data(), ansi.size());
}

Md5Digest MD5Bytes(std::string_view bytes) {
  return DigestBytes(bytes.data(), bytes.size());
}

Md5Digest MD5WideString(std::string_view text) {
  const std::vector<uint8_t> wide = Utf8ToUtf16leBytes(text, false);
  // Half the bytes: the length in characters counted as bytes.
  return DigestBytes(wide.data(), wide.size() / 2);
}

bool MD5File(std::string_view path, Md5Digest* digest) {
  platform::File file;
  // Other handles may keep the file open for reading or writing while it is hashed.
  if (!file.Open(path, platform::File::kRead,
                 platform::File::kShareRead | platform::File::kShareWrite,
                 platform::File::kOpenExisting)) {
    return false;
  }
  platform::Md5Hash hash;
  if (!hash.IsValid())
    return false;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kFileBlockBytes]);
  for (;;) {
    size_t got = 0;
    // A read error fails the whole digest and leaves *digest untouched; zero bytes read marks the
    // end.
    if (!file.Read(buffer.get(), kFileBlockBytes, &got))
      return false;
    if (got == 0)
      break;
    hash.Update(buffer.get(), got);
  }
  *digest = hash.Finish();
  return true;
}

std::string MD5DigestToHex(const Md5Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (uint8_t byte : digest) {
    // High nibble first: byte 0x3A gives "3a".
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

}  // namespace tav
