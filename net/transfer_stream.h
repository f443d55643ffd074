// The target of a transfer: a file or memory. Writes go to the position and
// move it; a write past the end grows the stream. Sizes and positions are
// byte counts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/md5.h"
#include "net/file_digest_worker.h"
#include "platform/file_system.h"

namespace tav {

class TransferStream {
 public:
  virtual ~TransferStream() = default;
  virtual int64_t Size() const = 0;
  virtual int64_t Position() const = 0;
  virtual bool SetPosition(int64_t position) = 0;
  virtual bool Write(const char* data, size_t size) = 0;
  // Drops every byte: a transfer that starts again from byte 0 must not
  // leave the tail of a longer earlier attempt behind its end.
  virtual bool Clear() = 0;

  // The size the service told for the whole document (a HEAD answer), 0
  // when none did: a later attempt on the other stack caps its transfer
  // there even when its own answer tells no length.
  int64_t told_size = 0;
};

class MemoryStream : public TransferStream {
 public:
  int64_t Size() const override { return static_cast<int64_t>(data_.size()); }
  int64_t Position() const override { return position_; }
  bool SetPosition(int64_t position) override;
  bool Write(const char* data, size_t size) override;
  bool Clear() override;
  const std::string& data() const { return data_; }

 private:
  std::string data_;
  int64_t position_ = 0;
};

// A file opened for reading and writing, created when missing; the position
// starts at 0. Size and position are kept here, so a write costs one system
// call and nothing more.
//
// With TrackDigest the stream also computes the MD5 of the file while the
// bytes arrive, so a checked download does not read the whole file again
// after its transfer (that second pass cost as much as the transfer). The
// digest is made on a worker thread of its own (FileDigestWorker), which
// also reads the bytes already in the file when a transfer resumes: hashed
// on the writing thread, the digest made the transfer wait for it block by
// block.
class FileStream : public TransferStream {
 public:
  FileStream();
  ~FileStream() override;
  bool Open(std::string_view path, int32_t* error);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  int64_t Size() const override { return size_; }
  int64_t Position() const override { return position_; }
  bool SetPosition(int64_t position) override;
  bool Write(const char* data, size_t size) override;
  bool Clear() override;

  // After Open, before the first write.
  void TrackDigest();
  // The digest of the whole file as it stands; false when none was tracked
  // or a write went back over hashed bytes (the caller then reads the file).
  // Call once, while the stream is open.
  bool Digest(Md5Digest* digest);

 private:
  void LoseDigest();

  platform::File file_;
  std::string path_;
  int64_t size_ = 0;
  int64_t position_ = 0;
  bool tracking_ = false;
  FileDigestWorker digest_;
  int64_t handed_ = 0;  // the bytes [0, handed_) are the digest worker's
  bool digest_lost_ = false;
};

}  // namespace tav
