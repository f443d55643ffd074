// The MD5 of a file that is being written, computed on a worker thread of
// its own while the writer goes on. The writer tells how much of the file,
// from byte 0, is written (Advance); the worker reads up to there through a
// read handle of its own and hashes it. A checked download thus costs about
// the slower of the transfer and the digest instead of their sum: on one
// thread the digest (MD5 runs at about twice the speed of a loopback
// transfer, no more) made the checked download take both one after the
// other. The part an earlier attempt left is read by the worker too, while
// the transfer goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/md5.h"
#include "core/worker_thread.h"

namespace tav {

class FileDigestWorker {
 public:
  FileDigestWorker();
  // Abandons the digest and waits for the worker.
  ~FileDigestWorker();
  FileDigestWorker(const FileDigestWorker&) = delete;
  FileDigestWorker& operator=(const FileDigestWorker&) = delete;

  // Starts hashing the file from byte 0; false when no worker could start.
  bool Start(std::string_view path);
  // The bytes [0, end) of the file are written and will not change.
  void Advance(int64_t end);
  // Waits until the bytes [0, end) are hashed and ends the worker: their
  // digest, or false when the worker could not read them or was stopped.
  bool Finish(int64_t end, Md5Digest* digest);
  // Abandons the digest and waits for the worker to end.
  void Stop();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  WorkerHandle worker_;
};

}  // namespace tav
