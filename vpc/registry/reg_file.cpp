/*
 * Converts between registry keys in the machine database and .reg text, and between that text and
 * file bytes. Export walks a key depth first, writing each key's bracketed path, its value lines
 * and a blank line before its subkeys. Import joins continued hex lines into logical lines and
 * checks the header. It then applies key and value lines in order inside one MachineTransaction,
 * so the first bad line leaves the registry unchanged. Decoding picks UTF-16LE, UTF-8 or the ANSI
 * code page from the first bytes.
 */
#include "vpc/registry/reg_file.h"

#include <cstdio>
#include <vector>

#include "platform/text.h"
#include "platform/win_errors.h"
#include "vpc/code_page.h"
#include "vpc/current_pc.h"
#include "vpc/machine_transaction.h"
#include "vpc/registry/registry_store.h"

namespace tav::vpc {

using platform::ParseRegRoot;
using platform::RegRoot;
using platform::RegRootName;
using platform::RegType;
using platform::RegValue;

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

std::string Quote(std::string_view text) {
  // Backslashes and double quotes get a backslash in front, so a"b\c is written as "a\"b\\c";
  // ParseQuoted undoes this.
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"')
      out += '\\';
    out += c;
  }
  return out + "\"";
}

// "hex(2):" followed by the bytes, wrapped as regedit wraps (lines of at most
// 80 characters, continued with "\" and two blanks).
std::string HexValue(const std::string& lead, const std::vector<uint8_t>& data) {
  std::string out = lead;
  size_t column = lead.size();
  for (size_t i = 0; i < data.size(); ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02x", data[i]);
    out += byte;
    column += 2;
    if (i + 1 < data.size()) {
      out += ',';
      ++column;
      // Once the line passes 76 characters after a comma, it breaks with a backslash, CR LF and
      // two blanks, and column restarts at 2 for those blanks; no break follows the last byte.
      if (column > 76) {
        out += "\\\r\n  ";
        column = 2;
      }
    }
  }
  return out;
}

std::string ValueLine(const std::string& name, const RegValue& value) {
  // The default value, whose name is empty, is written as @.
  const std::string lead = (name.empty() ? std::string("@") : Quote(name)) + "=";
  switch (value.type) {
    case RegType::kSz: {
      // Text with an embedded NUL or without its terminator is written as hex.
      const std::string text = value.AsString();
      // Comparing against a fresh encoding means only data that round-trips through AsString is
      // quoted; anything else keeps its exact bytes as hex(1).
      if (value.data == Utf8ToUtf16leBytes(text, true))
        return lead + Quote(text);
      return HexValue(lead + "hex(1):", value.data);
    }
    case RegType::kDword:
      // Only a 4-byte dword gets the dword: form, as eight lowercase hex digits, e.g. 255 gives
      // dword:000000ff; any other size keeps its bytes as hex(4).
      if (value.data.size() == 4) {
        char number[16];
        std::snprintf(number, sizeof number, "%08x", value.AsDword());
        return lead + "dword:" + number;
      }
      return HexValue(lead + "hex(4):", value.data);
    case RegType::kBinary:
      return HexValue(lead + "hex:", value.data);
    default: {
      char type[16];
      // The enum's numeric value is written in hex, so a type number above 9 comes out as letters.
      std::snprintf(type, sizeof type, "hex(%x):", static_cast<unsigned>(value.type));
      return HexValue(lead + type, value.data);
    }
  }
}

// Recursive: each subkey comes after its parent's values and blank line, and its path is the
// parent's path plus a backslash and its name.
void ExportKey(RegistryStore& store, int64_t id, const std::string& path, std::string* out) {
  *out += "[" + path + "]\r\n";
  std::vector<std::pair<std::string, RegValue>> values;
  store.Values(id, &values);
  for (const auto& [name, value] : values)
    *out += ValueLine(name, value) + "\r\n";
  *out += "\r\n";
  std::vector<std::pair<int64_t, std::string>> children;
  store.SubKeys(id, &children);
  for (const auto& [child, name] : children)
    ExportKey(store, child, path + "\\" + name, out);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  c = AsciiLower(c);
  return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

// One to eight hexadecimal digits.
bool ParseHexNumber(std::string_view digits, uint32_t* number) {
  // More than eight digits would not fit in 32 bits, so they are refused rather than wrapped.
  if (digits.empty() || digits.size() > 8)
    return false;
  *number = 0;
  for (char c : digits) {
    const int d = HexDigit(c);
    if (d < 0)
      return false;
    *number = *number * 16 + static_cast<uint32_t>(d);
  }
  return true;
}

bool ParseHexBytes(std::string_view text, std::vector<uint8_t>* bytes) {
  bytes->clear();
  size_t i = 0;
  while (i < text.size()) {
    // Blanks and commas between pairs are skipped, so "01,02" and "01 02" both give bytes 01 02; a
    // lone digit at the end fails.
    while (i < text.size() && (text[i] == ' ' || text[i] == ','))
      ++i;
    if (i >= text.size())
      break;
    if (i + 1 >= text.size() || HexDigit(text[i]) < 0 || HexDigit(text[i + 1]) < 0)
      return false;
    bytes->push_back(static_cast<uint8_t>(HexDigit(text[i]) * 16 + HexDigit(text[i + 1])));
    i += 2;
  }
  return true;
}

// A quoted text starting at text[*i] == '"'; *i ends after the closing quote.
bool ParseQuoted(std::string_view text, size_t* i, std::string* out) {
  out->clear();
  for (++*i; *i < text.size(); ++*i) {
    const char c = text[*i];
    if (c == '\\' && *i + 1 < text.size()) {
      *out += text[++*i];
    } else if (c == '"') {
      ++*i;
      return true;
    } else {
      *out += c;
    }
  }
  return false;
}

bool Why(std::string* why, const char* text) {
  *why = text;
  return false;
}

// Splits on LF and drops a trailing CR. A line ending in a backslash is joined to the next when
// the joined text holds "=hex", and a continuation's leading blanks and tabs are removed.
std::vector<std::string> LogicalLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  size_t start = 0;
  // The loop runs while start <= size, so a final line without LF is kept; text ending in LF adds
  // a last empty line, which the importer skips.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string line(text.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!current.empty()) {
      size_t lead = 0;
      while (lead < line.size() && (line[lead] == ' ' || line[lead] == '\t'))
        ++lead;
      line.erase(0, lead);
    }
    // Only hex data continue on the next line; a quoted text always ends in a quote.
    if (!line.empty() && line.back() == '\\' &&
        (current + line).find("=hex") != std::string::npos) {
      line.pop_back();
      current += line;
      continue;
    }
    current += line;
    lines.push_back(std::move(current));
    current.clear();
    if (end == text.size())
      break;
  }
  return lines;
}

// The data of a value line after its "=": a quoted text, dword:, hex: or
// hex(N):. False with the reason.
bool ParseValueData(std::string_view data, RegValue* value, std::string* why) {
  if (!data.empty() && data[0] == '"') {
    size_t j = 0;
    std::string textual;
    if (!ParseQuoted(data, &j, &textual))
      return Why(why, "unterminated text");
    *value = RegValue::String(textual);
    return true;
  }
  // dword: takes one to eight hex digits, so dword:ff gives 255.
  if (data.rfind("dword:", 0) == 0) {
    uint32_t number = 0;
    if (!ParseHexNumber(data.substr(6), &number))
      return Why(why, "bad dword");
    *value = RegValue::Dword(number);
    return true;
  }
  if (data.rfind("hex", 0) != 0)
    return Why(why, "unknown value form");
  const size_t colon = data.find(':');
  if (colon == std::string_view::npos)
    return Why(why, "bad hex value");
  uint32_t type = static_cast<uint32_t>(RegType::kBinary);
  // hex(N): reads N in hex as the type. Plain hex: must have its colon right after "hex" and means
  // REG_BINARY; e.g. hex(7):41,00 gives type 7 with bytes 41 00.
  if (data.size() > 3 && data[3] == '(') {
    const size_t close = data.find(')');
    if (close == std::string_view::npos || close > colon ||
        !ParseHexNumber(data.substr(4, close - 4), &type)) {
      return Why(why, "bad hex type");
    }
  } else if (colon != 3) {
    return Why(why, "bad hex value");
  }
  value->type = static_cast<RegType>(type);
  if (!ParseHexBytes(data.substr(colon + 1), &value->data))
    return Why(why, "bad hex bytes");
  return true;
}

// A key line, "[path]" or "[-path]": the key is created (and values go to it)
// or deleted (and the values that follow are ignored).
bool ApplyKeyLine(RegistryStore& store,
                  const std::string& line,
                  int64_t* key,
                  bool* have_key,
                  std::string* why) {
  // The last ] closes the path, so a key name may itself contain ].
  const size_t close = line.rfind(']');
  if (close == std::string::npos)
    return Why(why, "a key line must end with ]");
  std::string path = line.substr(1, close - 1);
  // A leading - marks a deletion: [-HKEY_CURRENT_USER\Software\X] removes the tree at X.
  const bool remove = !path.empty() && path[0] == '-';
  if (remove)
    path.erase(0, 1);
  const size_t slash = path.find('\\');
  RegRoot root;
  if (!ParseRegRoot(path.substr(0, slash), &root))
    return Why(why, "unknown root key");
  // A path without a backslash names the root itself, leaving sub empty.
  const std::string sub = slash == std::string::npos ? "" : path.substr(slash + 1);
  if (!store.WriteAllowed(root))
    return Why(why, "access is denied");
  *have_key = !remove;
  if (!remove) {
    if (store.CreateKey(RegistryStore::RootId(root), sub, key, nullptr) != 0)
      return Why(why, "cannot create the key");
    return true;
  }
  // A root key cannot be deleted; regedit skips the line.
  int64_t id = 0;
  // A missing key is no error: nothing is deleted and the import goes on.
  if (!sub.empty() && store.FindKey(RegistryStore::RootId(root), sub, &id) == 0)
    store.DeleteTree(id, true);
  return true;
}

// A value line, "name"=data or @=data; data "-" deletes the value.
bool ApplyValueLine(RegistryStore& store, int64_t key, const std::string& line, std::string* why) {
  size_t i = 0;
  std::string name;
  if (line[0] == '@') {
    i = 1;
  } else if (line[0] == '"') {
    if (!ParseQuoted(line, &i, &name))
      return Why(why, "unterminated value name");
  } else {
    return Why(why, "a value line must start with a quoted name or @");
  }
  while (i < line.size() && line[i] == ' ')
    ++i;
  if (i >= line.size() || line[i] != '=')
    return Why(why, "expected =");
  ++i;
  while (i < line.size() && line[i] == ' ')
    ++i;
  const std::string_view data = std::string_view(line).substr(i);
  // The data - deletes the value instead of being parsed; e.g. "Run"=- removes Run from the
  // current key.
  if (data == "-") {
    store.DeleteValue(key, name);
    return true;
  }
  RegValue value;
  if (!ParseValueData(data, &value, why))
    return false;
  if (store.SetValue(key, name, value) != 0)
    return Why(why, "cannot write the value");
  return true;
}

}  // namespace

bool ExportRegText(RegRoot root, std::string_view path, std::string* text, std::string* error) {
  RegistryStore store(CurrentPc::Get());
  int64_t id = 0;
  if (store.FindKey(RegistryStore::RootId(root), path, &id) != win_error::kSuccess) {
    *error = "The system was unable to find the specified registry key or value.";
    return false;
  }
  // For the root itself the path is the root's name; below it, KeyPath supplies the key's full
  // path.
  std::string full = RegRootName(root);
  if (id != RegistryStore::RootId(root))
    full = store.KeyPath(id);
  *text = std::string(kHeader) + "\r\n\r\n";
  ExportKey(store, id, full, text);
  return true;
}

bool ImportRegText(std::string_view text, std::string* error) {
  VirtualPc& pc = CurrentPc::Get();
  RegistryStore store(pc);
  const std::vector<std::string> lines = LogicalLines(text);
  size_t index = 0;
  while (index < lines.size() && lines[index].empty())
    ++index;
  if (index >= lines.size() || (lines[index] != kHeader && lines[index] != "REGEDIT4")) {
    *error = "The specified file is not a registry script.";
    return false;
  }
  // The transaction begins only after the header check. Returning early on a bad line runs its
  // destructor, which takes back everything applied so far.
  MachineTransaction transaction(pc);
  int64_t key = 0;
  bool have_key = false;
  for (++index; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    if (line.empty() || line[0] == ';')
      continue;
    std::string why;
    // Values of a deleted or missing key are ignored.
    const bool applied = line[0] == '[' ? ApplyKeyLine(store, line, &key, &have_key, &why)
                                        : !have_key || ApplyValueLine(store, key, line, &why);
    if (!applied) {
      *error = "line " + std::to_string(index + 1) + ": " + why;
      return false;
    }
  }
  transaction.Commit();
  return true;
}

std::string EncodeRegFile(std::string_view text) {
  std::string out = "\xFF\xFE";
  const std::vector<uint8_t> bytes = Utf8ToUtf16leBytes(text, false);
  out.append(bytes.begin(), bytes.end());
  return out;
}

std::string DecodeRegFile(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
      static_cast<uint8_t>(bytes[1]) == 0xFE) {
    std::u16string wide;
    // Each pair of bytes forms one little-endian code unit; an odd last byte is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                           (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    }
    return Utf16ToUtf8(wide);
  }
  // A UTF-8 byte-order mark is removed; the rest is already UTF-8.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
    return std::string(bytes.substr(3));
  // An unmarked REGEDIT4 file is read in the PC's ANSI code page; anything else is returned
  // unchanged as UTF-8.
  if (bytes.rfind("REGEDIT4", 0) == 0)
    return CodePageToUtf8(CurrentPc::Get().facts().ansi_code_page, bytes);
  return std::string(bytes);
}

}  // namespace tav::vpc
