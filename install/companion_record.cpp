/*
 * Converts the companion's 268-byte record to and from CompanionRecord byte by byte, so host byte
 * order and struct padding do not matter.
 */
#include "install/companion_record.h"

#include <cstring>

namespace tav {

CompanionRecord ReadCompanionRecord(const uint8_t* block) {
  CompanionRecord record;
  record.code = static_cast<uint32_t>(block[0]) | static_cast<uint32_t>(block[1]) << 8 |
                static_cast<uint32_t>(block[2]) << 16 | static_cast<uint32_t>(block[3]) << 24;
  const char* text = reinterpret_cast<const char*>(block + 4);
  // strnlen caps the read at the 261-byte message area when no NUL ends it.
  record.message.assign(text, strnlen(text, kCompanionMessageSize));
  return record;
}

void WriteCompanionRecord(const CompanionRecord& record, uint8_t* block) {
  // Zeroing first and copying at most 260 message bytes keeps a closing NUL and zero padding.
  std::memset(block, 0, kCompanionRecordSize);
  for (int i = 0; i < 4; ++i)
    block[i] = static_cast<uint8_t>(record.code >> (8 * i));
  std::memcpy(block + 4, record.message.data(),
              std::min(record.message.size(), kCompanionMessageSize - 1));
}

}  // namespace tav
