/*
 * Implements the typed registry reads and writes on two helpers. ReadValue opens a key read-only
 * and queries one value; WriteValue creates the key, or opens it if it exists, and sets one value.
 * Each public read checks the stored type before converting and otherwise returns an empty or zero
 * result, so callers never see an error. Each write goes through WriteValue and ignores whether
 * SetValue succeeded.
 */
#include "core/settings_access.h"

#include <cstring>

#include "core/text_utils.h"

namespace tav {

using platform::RegAccess;
using platform::RegistryKey;
using platform::RegRoot;
using platform::RegType;
using platform::RegValue;

namespace {

// Both the open and the query must return 0, and the && short-circuits, so a key that fails to
// open is never queried.
bool ReadValue(RegRoot root, std::string_view key, std::string_view name, RegValue* value) {
  RegistryKey k;
  return k.Open(root, key, RegAccess::kRead) == 0 && k.QueryValue(name, value) == 0;
}

void WriteValue(RegRoot root, std::string_view key, std::string_view name, const RegValue& value) {
  RegistryKey k;
  if (k.Create(root, key) == 0)
    k.SetValue(name, value);
}

}  // namespace

std::string RegReadString(RegRoot root, std::string_view key, std::string_view name) {
  RegValue v;
  // A value of any other type, such as REG_DWORD, reads as empty text rather than being converted.
  if (!ReadValue(root, key, name, &v) || (v.type != RegType::kSz && v.type != RegType::kExpandSz)) {
    return {};
  }
  return Trim(v.AsString());
}

int32_t RegReadInteger(RegRoot root, std::string_view key, std::string_view name) {
  RegValue v;
  if (!ReadValue(root, key, name, &v) || v.type != RegType::kDword)
    return 0;
  // The cast reinterprets the stored bits, undoing RegWriteInteger's cast: 0xFFFFFFFF reads back
  // as -1.
  return static_cast<int32_t>(v.AsDword());
}

bool RegReadBool(RegRoot root, std::string_view key, std::string_view name) {
  return RegReadInteger(root, key, name) != 0;
}

DateTime RegReadDate(RegRoot root, std::string_view key, std::string_view name) {
  RegValue v;
  // The size must be exactly 8 because the bytes are copied straight into a double; any other size
  // reads as date 0.
  if (!ReadValue(root, key, name, &v) || v.type != RegType::kBinary || v.data.size() != 8)
    return 0;
  double value = 0;
  std::memcpy(&value, v.data.data(), 8);
  return value;
}

void RegWriteString(RegRoot root,
                    std::string_view key,
                    std::string_view name,
                    std::string_view value) {
  WriteValue(root, key, name, RegValue::String(value));
}

void RegWriteInteger(RegRoot root, std::string_view key, std::string_view name, int32_t value) {
  WriteValue(root, key, name, RegValue::Dword(static_cast<uint32_t>(value)));
}

void RegWriteBool(RegRoot root, std::string_view key, std::string_view name, bool value) {
  RegWriteInteger(root, key, name, value ? 1 : 0);
}

void RegWriteDate(RegRoot root, std::string_view key, std::string_view name, DateTime value) {
  // The double's bytes are stored in their in-memory layout, which is the layout RegReadDate
  // copies back.
  std::vector<uint8_t> bytes(8);
  std::memcpy(bytes.data(), &value, 8);
  WriteValue(root, key, name, RegValue::Binary(std::move(bytes)));
}

bool RegValueExists(RegRoot root, std::string_view key, std::string_view name) {
  RegValue v;
  // This is true for a value of any type, even one that the typed reads report as absent.
  return ReadValue(root, key, name, &v);
}

void RegDeleteValue(RegRoot root, std::string_view key, std::string_view name) {
  RegistryKey k;
  if (k.Open(root, key, RegAccess::kWrite) == 0)
    k.DeleteValue(name);
}

bool RegKeyExists(RegRoot root, std::string_view key) {
  RegistryKey k;
  return k.Open(root, key, RegAccess::kRead) == 0;
}

}  // namespace tav
