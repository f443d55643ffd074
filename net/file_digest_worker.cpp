#include "net/file_digest_worker.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/file_system.h"
#include "platform/md5_hash.h"

namespace tav {

namespace {

constexpr size_t kReadBytes = 1 << 20;
// The worker looks at its stop request this often while it waits for bytes.
constexpr auto kStopPoll = std::chrono::milliseconds(50);

}  // namespace

// Between the writer and the worker; the worker owns the file handle and
// the hash.
struct FileDigestWorker::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::string path;
  int64_t ready = 0;       // the writer: [0, ready) may be hashed
  int64_t hashed = 0;      // the worker: [0, hashed) is in the hash
  bool finishing = false;  // the writer waits for the digest of [0, ready)
  bool abandoned = false;  // the writer wants no digest
  bool ended = false;      // the worker is done, with digest or failed
  bool failed = false;
  Md5Digest digest{};
};

namespace {

using Shared = FileDigestWorker::Shared;

// What the worker is to do next.
struct Next {
  bool end = false;        // abandoned or stopped: no digest
  int64_t ready = 0;       // hash up to here
  bool finishing = false;  // and then give the digest
};

Next WaitForBytes(Shared& shared, int64_t hashed, const StopToken& stop) {
  std::unique_lock<std::mutex> lock(shared.mutex);
  for (;;) {
    if (shared.abandoned || stop.StopRequested())
      return {true, 0, false};
    if (shared.ready > hashed || shared.finishing)
      return {false, shared.ready, shared.finishing};
    shared.changed.wait_for(lock, kStopPoll);
  }
}

void End(Shared& shared, bool failed, const Md5Digest& digest) {
  std::lock_guard<std::mutex> lock(shared.mutex);
  shared.failed = failed;
  shared.digest = digest;
  shared.ended = true;
  shared.changed.notify_all();
}

// Hashes the file from where it stands up to ready; false when it cannot be read.
bool HashUpTo(platform::File& file,
              platform::Md5Hash& hash,
              std::vector<char>& buffer,
              int64_t ready,
              int64_t* hashed) {
  while (*hashed < ready) {
    const size_t want = static_cast<size_t>(
        std::min<int64_t>(ready - *hashed, static_cast<int64_t>(buffer.size())));
    size_t got = 0;
    if (!file.Read(buffer.data(), want, &got) || got == 0)
      return false;
    hash.Update(buffer.data(), got);
    *hashed += static_cast<int64_t>(got);
  }
  return true;
}

// The worker's body: reads and hashes what the writer has written, until
// the writer finishes or abandons.
void HashFile(Shared& shared, const StopToken& stop) {
  platform::File file;
  platform::Md5Hash hash;
  bool failed =
      !hash.IsValid() || !file.Open(shared.path, platform::File::kRead,
                                    platform::File::kShareRead | platform::File::kShareWrite,
                                    platform::File::kOpenExisting);
  std::vector<char> buffer(failed ? 0 : kReadBytes);
  int64_t hashed = 0;
  while (!failed) {
    const Next next = WaitForBytes(shared, hashed, stop);
    failed = next.end || !HashUpTo(file, hash, buffer, next.ready, &hashed);
    {
      std::lock_guard<std::mutex> lock(shared.mutex);
      shared.hashed = hashed;
    }
    if (next.finishing)
      break;
  }
  // The handle goes before the writer hears of the end: the file is renamed next.
  file.Close();
  End(shared, failed, failed ? Md5Digest{} : hash.Finish());
}

}  // namespace

FileDigestWorker::FileDigestWorker() = default;

FileDigestWorker::~FileDigestWorker() {
  Stop();
}

bool FileDigestWorker::Start(std::string_view path) {
  Stop();
  shared_ = std::make_shared<Shared>();
  shared_->path = path;
  worker_ = StartWorker("TDigestThread",
                        [shared = shared_](const StopToken& stop) { HashFile(*shared, stop); });
  if (!worker_)
    shared_.reset();
  return worker_ ? true : false;
}

void FileDigestWorker::Advance(int64_t end) {
  if (!shared_)
    return;
  std::lock_guard<std::mutex> lock(shared_->mutex);
  if (end > shared_->ready) {
    shared_->ready = end;
    shared_->changed.notify_all();
  }
}

bool FileDigestWorker::Finish(int64_t end, Md5Digest* digest) {
  if (!shared_)
    return false;
  bool ok = false;
  {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->ready = std::max(shared_->ready, end);
    shared_->finishing = true;
    shared_->changed.notify_all();
    shared_->changed.wait(lock, [this] { return shared_->ended; });
    ok = !shared_->failed && shared_->hashed == end;
    *digest = shared_->digest;
  }
  worker_.Wait(kWorkerStopWaitMs);
  worker_ = {};
  shared_.reset();
  return ok;
}

void FileDigestWorker::Stop() {
  if (!shared_)
    return;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->abandoned = true;
    shared_->changed.notify_all();
  }
  worker_.Wait(kWorkerStopWaitMs);
  worker_ = {};
  shared_.reset();
}

}  // namespace tav
