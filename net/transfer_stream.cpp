#include "net/transfer_stream.h"

#include <algorithm>
#include <string>

namespace tav {

bool MemoryStream::SetPosition(int64_t position) {
  if (position < 0 || position > Size())
    return false;
  position_ = position;
  return true;
}

bool MemoryStream::Write(const char* data, size_t size) {
  const size_t at = static_cast<size_t>(position_);
  if (at + size > data_.size())
    data_.resize(at + size);
  std::copy_n(data, size, data_.begin() + static_cast<std::ptrdiff_t>(at));
  position_ += static_cast<int64_t>(size);
  return true;
}

bool MemoryStream::Clear() {
  data_.clear();
  position_ = 0;
  return true;
}

FileStream::FileStream() = default;
FileStream::~FileStream() = default;

bool FileStream::Open(std::string_view path, int32_t* error) {
  size_ = position_ = 0;
  if (!file_.Open(path, platform::File::kRead | platform::File::kWrite, platform::File::kShareRead,
                  platform::File::kOpenAlways, error)) {
    return false;
  }
  size_ = std::max<int64_t>(file_.Size(), 0);
  return true;
}

void FileStream::Close() {
  file_.Close();
}

bool FileStream::SetPosition(int64_t position) {
  if (position < 0 || position > size_)
    return false;
  if (!file_.Seek(position, platform::File::kBegin))
    return false;
  position_ = position;
  return true;
}

bool FileStream::Write(const char* data, size_t size) {
  if (hash_ && !digest_lost_) {
    if (position_ < hashed_)
      digest_lost_ = true;
    else if (!HashUpTo(position_))
      return false;
  }
  if (!file_.Write(data, size))
    return false;
  if (hash_ && !digest_lost_) {
    hash_->Update(data, size);
    hashed_ += static_cast<int64_t>(size);
  }
  position_ += static_cast<int64_t>(size);
  size_ = std::max(size_, position_);
  return true;
}

bool FileStream::Clear() {
  if (!file_.Seek(0, platform::File::kBegin) || !file_.SetEndOfFile())
    return false;
  size_ = position_ = 0;
  if (hash_) {
    hash_ = std::make_unique<platform::Md5Hash>();
    hashed_ = 0;
    digest_lost_ = false;
  }
  return true;
}

void FileStream::TrackDigest() {
  hash_ = std::make_unique<platform::Md5Hash>();
  hashed_ = 0;
  digest_lost_ = !hash_->IsValid();
}

// Reads the bytes between the hashed part and the position from the file
// (the part an earlier attempt left), then returns to the stream's
// position. A read that fails only loses the digest; false when the file
// cannot be put back at the stream's position.
bool FileStream::HashUpTo(int64_t position) {
  if (hashed_ >= position)
    return true;
  if (!file_.Seek(hashed_, platform::File::kBegin)) {
    digest_lost_ = true;
    return true;
  }
  std::string buffer(1 << 16, '\0');
  while (hashed_ < position) {
    const size_t want = static_cast<size_t>(
        std::min<int64_t>(position - hashed_, static_cast<int64_t>(buffer.size())));
    size_t got = 0;
    if (!file_.Read(buffer.data(), want, &got) || got == 0) {
      digest_lost_ = true;
      break;
    }
    hash_->Update(buffer.data(), got);
    hashed_ += static_cast<int64_t>(got);
  }
  return file_.Seek(position_, platform::File::kBegin);
}

bool FileStream::Digest(Md5Digest* digest) {
  if (!hash_ || digest_lost_ || !HashUpTo(size_) || digest_lost_)
    return false;
  *digest = hash_->Finish();
  hash_.reset();
  return true;
}

}  // namespace tav
