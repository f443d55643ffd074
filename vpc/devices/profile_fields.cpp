/*
 * Checks that each field of a profile entry is named in a given table and has that table's kind,
 * and reads checked fields back as texts, text lists or 32-bit numbers. ParseNumber serves both
 * sides, so a value that passes CheckFields as a number is the one Number returns. IsInstanceId
 * checks only the shape of an instance ID.
 */
#include "vpc/devices/profile_fields.h"

namespace tav::vpc {

namespace {

std::string KindText(Kind kind) {
  switch (kind) {
    case Kind::kText:
      return "a text";
    case Kind::kTexts:
      return "a list of texts";
    case Kind::kNumber:
      return "a number from 0 to 4294967295 (or a text such as \"0x0180200A\")";
    case Kind::kFlag:
      return "true or false";
    case Kind::kObject:
      return "an object";
    case Kind::kList:
      return "a list";
  }
  return "";
}

// Accepts a JSON integer or a text of up to 10 decimal digits, or up to 8 hex digits after 0x or
// 0X, at most 4294967295; floats, signs, blanks and a bare "0x" fail. "4294967296" has 10 digits,
// so it passes the length check and is caught at the end.
bool ParseNumber(const nlohmann::json& v, uint32_t* out) {
  if (v.is_number_unsigned()) {
    const uint64_t n = v.get<uint64_t>();
    if (n > 0xFFFFFFFFu)
      return false;
    *out = static_cast<uint32_t>(n);
    return true;
  }
  if (v.is_number_integer()) {
    const int64_t n = v.get<int64_t>();
    if (n < 0 || n > 0xFFFFFFFFll)
      return false;
    *out = static_cast<uint32_t>(n);
    return true;
  }
  if (!v.is_string())
    return false;
  const std::string text = v.get<std::string>();
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  if (digits.empty() || digits.size() > (hex ? 8u : 10u))
    return false;
  uint64_t n = 0;
  for (char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    if (digit < 0)
      return false;
    n = n * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
  }
  if (n > 0xFFFFFFFFu)
    return false;
  *out = static_cast<uint32_t>(n);
  return true;
}

bool KindMatches(const nlohmann::json& v, Kind kind) {
  // Only whether parsing succeeds matters; the value is thrown away.
  uint32_t number = 0;
  switch (kind) {
    case Kind::kText:
      return v.is_string();
    case Kind::kTexts:
      if (!v.is_array())
        return false;
      for (const auto& item : v) {
        if (!item.is_string())
          return false;
      }
      return true;
    case Kind::kNumber:
      return ParseNumber(v, &number);
    case Kind::kFlag:
      return v.is_boolean();
    case Kind::kObject:
      return v.is_object();
    case Kind::kList:
      return v.is_array();
  }
  return false;
}

}  // namespace

bool CheckFields(const nlohmann::json& object,
                 std::span<const Field> fields,
                 std::string* error,
                 std::span<const Field> more) {
  for (const auto& [name, value] : object.items()) {
    const Field* field = nullptr;
    // Both tables are searched in full and the last match wins, so an entry of more that reuses a
    // name from fields decides its kind.
    for (std::span<const Field> list : {fields, more}) {
      for (const Field& f : list) {
        if (f.name == name)
          field = &f;
      }
    }
    if (!field) {
      *error = "unknown field \"" + name + "\"";
      return false;
    }
    // Checking stops at the first bad field, so error names just that one.
    if (!value.is_null() && !KindMatches(value, field->kind)) {
      *error = "\"" + name + "\" must be " + KindText(field->kind);
      return false;
    }
  }
  return true;
}

std::string Text(const nlohmann::json& j, std::string_view key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> Texts(const nlohmann::json& j, std::string_view key) {
  std::vector<std::string> out;
  const auto it = j.find(key);
  if (it != j.end() && it->is_array()) {
    // Each item must be a string, as CheckFields ensures for a kTexts field; get throws a
    // type_error on anything else.
    for (const auto& item : *it)
      out.push_back(item.get<std::string>());
  }
  return out;
}

std::optional<uint32_t> Number(const nlohmann::json& j, std::string_view key) {
  const auto it = j.find(key);
  uint32_t n = 0;
  // A text that is no valid number, such as "0x1G", gives nullopt just as a missing key does.
  if (it == j.end() || !ParseNumber(*it, &n))
    return std::nullopt;
  return n;
}

bool IsInstanceId(const std::string& id) {
  const size_t first = id.find('\\');
  if (first == std::string::npos || first == 0)
    return false;
  const size_t second = id.find('\\', first + 1);
  // Exactly two backslashes with text before, between and after them: A\B\C passes (first 1,
  // second 3, 4 < 5), while A\B, A\\C and A\B\C\D fail.
  return second != std::string::npos && second > first + 1 && second + 1 < id.size() &&
         id.find('\\', second + 1) == std::string::npos;
}

}  // namespace tav::vpc
