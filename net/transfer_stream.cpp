/*
 * Implements the two transfer targets. MemoryStream grows a string. FileStream writes through a
 * platform file and keeps size and position itself; while tracking, it hands every written prefix
 * to the digest worker. A write that goes back before what was handed loses the digest, and Clear
 * starts tracking again from byte 0.
 */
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
  // Positions never pass Size, so a write can only grow the string at its end, never leave a gap.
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
  // Reset first, so a failed Open does not leave the previous file's size and position.
  size_ = position_ = 0;
  path_ = path;
  if (!file_.Open(path, platform::File::kRead | platform::File::kWrite, platform::File::kShareRead,
                  platform::File::kOpenAlways, error)) {
    return false;
  }
  // kOpenAlways keeps what an earlier attempt left, so Size starts at that byte count; a negative
  // size counts as 0.
  size_ = std::max<int64_t>(file_.Size(), 0);
  return true;
}

void FileStream::Close() {
  digest_.Stop();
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
  // A write over bytes the digest worker may have read already.
  if (tracking_ && !digest_lost_ && position_ < handed_)
    LoseDigest();
  if (!file_.Write(data, size))
    return false;
  position_ += static_cast<int64_t>(size);
  size_ = std::max(size_, position_);
  // Everything before the position is in the file: what this transfer
  // wrote, and before it what an earlier attempt left.
  if (tracking_ && !digest_lost_) {
    handed_ = position_;
    digest_.Advance(handed_);
  }
  return true;
}

bool FileStream::Clear() {
  if (!file_.Seek(0, platform::File::kBegin) || !file_.SetEndOfFile())
    return false;
  size_ = position_ = 0;
  // The file is empty again, so tracking restarts and even a digest lost earlier is started
  // afresh.
  if (tracking_)
    TrackDigest();
  return true;
}

void FileStream::TrackDigest() {
  tracking_ = true;
  handed_ = 0;
  // A worker that cannot start marks the digest lost at once, so Digest later returns false.
  digest_lost_ = !digest_.Start(path_);
}

void FileStream::LoseDigest() {
  digest_lost_ = true;
  digest_.Stop();
}

bool FileStream::Digest(Md5Digest* digest) {
  if (!tracking_ || digest_lost_)
    return false;
  // Tracking ends here, so a second call returns false.
  tracking_ = false;
  return digest_.Finish(size_, digest);
}

}  // namespace tav
