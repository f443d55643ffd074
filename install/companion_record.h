// The result record the 64-bit companion ("stub64.exe") leaves for the
// program in a named shared-memory block: result code (32-bit little-endian,
// 0 success) at offset 0, a NUL-terminated single-byte message in the 261
// bytes from offset 4, three bytes of padding; 268 bytes in all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tav {

inline constexpr std::string_view kCompanionRecordName = "XweuuwJgfxeodnhBjah17_fqtz2@25";
inline constexpr size_t kCompanionRecordSize = 268;
inline constexpr size_t kCompanionMessageSize = 261;

struct CompanionRecord {
  uint32_t code = 0;
  std::string message;
};

CompanionRecord ReadCompanionRecord(const uint8_t* block);
void WriteCompanionRecord(const CompanionRecord& record, uint8_t* block);

}  // namespace tav
