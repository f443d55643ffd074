/*
 * Checks a driver folder's two registry files before they are used. The lines in brackets give the
 * keys (RegFileKeys); the first key must be a device's own key, under Enum or Control\Class in a
 * control set; and every later key must equal it or lie below it. When the Enum file's first key
 * has a Driver value, that value must also equal the class file's key below Class. A missing file
 * counts as empty and passes.
 */
#include "backup/driver_reg_files.h"

#include <cctype>

#include "core/file_bytes.h"
#include "core/text_utils.h"
#include "matching/inf_encoding.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace tav {

namespace {

bool IsControlSet(std::string_view part) {
  if (EqualsIgnoreCase(part, "CurrentControlSet"))
    return true;
  // "ControlSet" and three digits, 13 characters in all, such as "ControlSet001".
  return part.size() == 13 && StartsWithIgnoreCase(part, "ControlSet") &&
         std::isdigit(static_cast<unsigned char>(part[10])) &&
         std::isdigit(static_cast<unsigned char>(part[11])) &&
         std::isdigit(static_cast<unsigned char>(part[12]));
}

// The device's key in the file's first key: three parts below "Enum" (or
// two below "Control\Class"), none of them empty.
bool IsDriverKey(const std::vector<std::string>& parts, DriverKeyKind kind) {
  // Seven parts, as in HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Enum\PCI\dev\inst or
  // ...\Control\Class\{guid}\0000.
  if (parts.size() != 7 || !EqualsIgnoreCase(parts[0], "HKEY_LOCAL_MACHINE") ||
      !EqualsIgnoreCase(parts[1], "SYSTEM") || !IsControlSet(parts[2])) {
    return false;
  }
  for (const std::string& part : parts) {
    if (part.empty())
      return false;
  }
  if (kind == DriverKeyKind::kEnum)
    return EqualsIgnoreCase(parts[3], "Enum");
  // parts[5] cannot be empty here, because empty parts were refused above, so front() and back()
  // have a character to read.
  return EqualsIgnoreCase(parts[3], "Control") && EqualsIgnoreCase(parts[4], "Class") &&
         parts[5].front() == '{' && parts[5].back() == '}';
}

// A quoted text of a registry file ("a\\b" is a\b); false when unterminated.
bool ParseQuoted(std::string_view text, size_t* i, std::string* out) {
  // *i starts at the opening quote; on success it is left just past the closing quote. A backslash
  // takes the character after it literally, while a backslash at the very end is kept as itself.
  out->clear();
  for (++*i; *i < text.size(); ++*i) {
    const char c = text[*i];
    if (c == '"') {
      ++*i;
      return true;
    }
    if (c == '\\' && *i + 1 < text.size())
      ++*i;
    *out += text[*i];
  }
  return false;
}

}  // namespace

std::string DecodeRegFileBytes(std::string_view bytes) {
  return DecodePcInfBytes(bytes);
}

// Every trimmed line that starts with "[" yields a key: the text up to the last "]", without a
// leading "-". So "[-HKEY_X\Y]" gives "HKEY_X\Y", and a line with no "]" keeps the rest of the
// line.
std::vector<std::string> RegFileKeys(std::string_view text) {
  std::vector<std::string> keys;
  for (std::string_view rest = text; !rest.empty();) {
    const size_t end = rest.find_first_of("\r\n");
    const std::string_view line = TrimView(rest.substr(0, end));
    // A CR LF leaves an empty line between the two characters, and the empty-line test skips it.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty() || line.front() != '[')
      continue;
    std::string_view key = line.substr(1);
    const size_t close = key.rfind(']');
    if (close != std::string_view::npos)
      key = key.substr(0, close);
    if (!key.empty() && key.front() == '-')
      key.remove_prefix(1);
    keys.emplace_back(key);
  }
  return keys;
}

std::string RegFileDriverValue(std::string_view text) {
  bool in_first_key = false;
  for (std::string_view rest = text; !rest.empty();) {
    const size_t end = rest.find_first_of("\r\n");
    const std::string_view line = TrimView(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.front() == '[') {
      // Only the first key's values count; reaching a second key means there was no Driver value.
      if (in_first_key)
        return {};
      in_first_key = true;
      continue;
    }
    if (!in_first_key || line.empty() || line.front() != '"')
      continue;
    size_t i = 0;
    std::string name, value;
    if (!ParseQuoted(line, &i, &name) || !EqualsIgnoreCase(name, "Driver"))
      continue;
    if (i < line.size() && line[i] == '=' && i + 1 < line.size() && line[i + 1] == '"') {
      ++i;
      if (ParseQuoted(line, &i, &value))
        return value;
    }
    // The first "Driver" name decides: when it is not followed by ="…", the result is empty and no
    // later line is tried.
    return {};
  }
  return {};
}

bool KeysStayInDriverKey(const std::vector<std::string>& keys,
                         DriverKeyKind kind,
                         std::string* device_key) {
  // An empty key list, as from a missing or empty file, is accepted.
  if (keys.empty())
    return true;
  const std::vector<std::string> parts = Split(keys[0], '\\');
  if (!IsDriverKey(parts, kind))
    return false;
  const std::string first = FoldCase(keys[0]);
  for (const std::string& key : keys) {
    const std::string folded = FoldCase(key);
    // Appending the backslash stops a sibling from passing as a subkey: "…\0000" does not cover
    // "…\00001".
    if (folded != first && !StartsWith(folded, first + "\\"))
      return false;
  }
  if (device_key) {
    // The Enum kind gives "PCI\dev\inst"; the Class kind gives "{guid}\0000".
    const size_t from = kind == DriverKeyKind::kEnum ? 4 : 5;
    *device_key = Join(std::vector<std::string>(parts.begin() + from, parts.end()), "\\");
  }
  return true;
}

bool DriverRegFilesAreSafe(std::string_view driver_folder, std::string* refused_file) {
  const std::string folder = IncludeTrailingBackslash(driver_folder);
  const auto read = [&](std::string_view name, std::string* text) {
    const std::string path = folder + std::string(name);
    *refused_file = path;
    if (!platform::FileExists(path)) {
      text->clear();
      return true;
    }
    std::string bytes;
    if (!ReadFileBytes(path, &bytes))
      return false;
    *text = DecodeRegFileBytes(bytes);
    return true;
  };
  std::string enum_text, class_text, class_key;
  if (!read(kEnumRegFileName, &enum_text) ||
      !KeysStayInDriverKey(RegFileKeys(enum_text), DriverKeyKind::kEnum)) {
    return false;
  }
  if (!read(kClassesRegFileName, &class_text) ||
      !KeysStayInDriverKey(RegFileKeys(class_text), DriverKeyKind::kClass, &class_key)) {
    return false;
  }
  const std::string driver = RegFileDriverValue(enum_text);
  // The check is skipped when either value is empty; otherwise a Driver value of "{GUID}\0000"
  // matches a class key "{guid}\0000", because case is folded.
  if (!driver.empty() && !class_key.empty() && FoldCase(driver) != FoldCase(class_key))
    return false;
  refused_file->clear();
  return true;
}

}  // namespace tav
