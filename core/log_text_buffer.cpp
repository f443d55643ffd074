/*
 * Keeps lines as records of a 4-byte length followed by the line's bytes, packed into chunks.
 * Append fills the last chunk and opens a new one when a record does not fit. Clear puts
 * standard-size chunks into a spare pool that NewChunk reuses.
 */
#include "core/log_text_buffer.h"

#include <cstring>

namespace tav {

void LogTextBuffer::NewChunk(size_t at_least) {
  Chunk chunk;
  // A spare is reused only for a record that fits a standard chunk; a record longer than
  // kChunkSize gets a chunk of exactly its own size.
  if (at_least <= kChunkSize && !spares_.empty()) {
    chunk.data = std::move(spares_.back());
    spares_.pop_back();
    chunk.capacity = kChunkSize;
  } else {
    chunk.capacity = at_least > kChunkSize ? at_least : kChunkSize;
    chunk.data.reset(new char[chunk.capacity]);
  }
  chunks_.push_back(std::move(chunk));
}

void LogTextBuffer::Append(std::string_view line) {
  const size_t need = sizeof(uint32_t) + line.size();
  if (chunks_.empty() || chunks_.back().capacity - chunks_.back().used < need)
    NewChunk(need);
  Chunk& chunk = chunks_.back();
  const auto length = static_cast<uint32_t>(line.size());
  std::memcpy(chunk.data.get() + chunk.used, &length, sizeof length);
  std::memcpy(chunk.data.get() + chunk.used + sizeof length, line.data(), line.size());
  chunk.used += need;
  ++count_;
}

std::vector<std::string> LogTextBuffer::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(count_);
  ForEach([&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

void LogTextBuffer::Clear() {
  for (Chunk& chunk : chunks_) {
    // Only chunks of capacity kChunkSize are kept as spares; larger chunks are freed here.
    if (chunk.capacity == kChunkSize)
      spares_.push_back(std::move(chunk.data));
  }
  chunks_.clear();
  count_ = 0;
}

// Each buffer keeps its own spare pool.
void LogTextBuffer::Swap(LogTextBuffer& other) {
  chunks_.swap(other.chunks_);
  std::swap(count_, other.count_);
}

std::unique_ptr<char[]> LogTextBuffer::MakeTouchedChunk() {
  std::unique_ptr<char[]> chunk(new char[kChunkSize]);
  std::memset(chunk.get(), 0, kChunkSize);
  return chunk;
}

void LogTextBuffer::AddSpare(std::unique_ptr<char[]> chunk) {
  spares_.push_back(std::move(chunk));
}

void LogTextBuffer::TakeSpares(LogTextBuffer& other) {
  for (auto& chunk : other.spares_)
    spares_.push_back(std::move(chunk));
  other.spares_.clear();
}

void LogTextBuffer::Release() {
  chunks_.clear();
  spares_.clear();
  count_ = 0;
}

}  // namespace tav
