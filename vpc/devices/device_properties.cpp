/*
 * Converts the device properties a profile names into registry values below a device's Enum key,
 * and back into profile text. Texts are stored as UTF-16LE bytes. Dates are parsed through the
 * PC's local time into an 8-byte FILETIME. The table kProperties drives all of it: it gives the
 * name, the key path from fmtid and pid, and the type that picks the conversion.
 */
#include "vpc/devices/device_properties.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/text.h"
#include "vpc/devices/profile_dates.h"
#include "vpc/registry/registry_store.h"

namespace tav::vpc {

using platform::RegType;
using platform::RegValue;

namespace {

// At least four upper-case hex digits: pid 14 gives "000E" and pid 100 gives "0064".
std::string Hex4(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

void WriteProperty(RegistryStore& store,
                   int64_t device_key,
                   const NamedProperty& property,
                   const std::vector<uint8_t>& data) {
  int64_t key = 0;
  store.CreateKey(device_key, PropertyKeyPath(property), &key, nullptr);
  RegValue v;
  // The registry type combines the marker with DEVPROPTYPE: a string, 0x12, is stored as type
  // 0xFFFF0012. The data is the key's default value "".
  v.type = static_cast<RegType>(kDevPropRegistryType | property.type);
  v.data = data;
  store.SetValue(key, "", v);
}

}  // namespace

const NamedProperty* FindProperty(std::string_view name) {
  for (const NamedProperty& p : kProperties) {
    if (p.name == name)
      return &p;
  }
  return nullptr;
}

std::string PropertyKeyPath(const NamedProperty& property) {
  return "Properties\\" + std::string(property.fmtid) + "\\" + Hex4(property.pid);
}

bool WriteProperties(const VirtualPc& pc,
                     RegistryStore& store,
                     int64_t device_key,
                     const nlohmann::json& properties,
                     std::string* error) {
  // Walks the table, not the object, so the order of writes is fixed and names outside the table
  // are skipped here. CollectProperties rejects those names before this runs.
  for (const NamedProperty& p : kProperties) {
    const auto it = properties.find(std::string(p.name));
    if (it == properties.end() || it->is_null())
      continue;
    std::vector<uint8_t> data;
    if (p.type == kDevPropFileTime) {
      uint64_t ft = 0;
      if (!ParseLocalDate(pc, it->get<std::string>(), &ft)) {
        *error = "property \"" + std::string(p.name) + "\" is not a date yyyy-mm-dd [hh:mm:ss]";
        return false;
      }
      data.resize(8);
      // The FILETIME is copied in the host's byte order as the eight data bytes, and FileTimeOf
      // reads them back.
      std::memcpy(data.data(), &ft, 8);
    } else {
      data = Utf8ToUtf16leBytes(it->get<std::string>(), true);
    }
    WriteProperty(store, device_key, p, data);
  }
  return true;
}

std::string PropertyText(const VirtualPc& pc, const NamedProperty& p, const RegValue& value) {
  if (p.type == kDevPropFileTime)
    return LocalDateText(pc, FileTimeOf(value.data));
  return value.AsString();
}

bool SameProperty(const VirtualPc& pc,
                  const NamedProperty& p,
                  const RegValue& value,
                  const std::string& derived) {
  // Dates compare as FILETIME values, so two spellings of the same moment count as equal. A
  // derived text that does not parse as a date never equals the stored value.
  if (p.type != kDevPropFileTime)
    return value.AsString() == derived;
  uint64_t ft = 0;
  return ParseLocalDate(pc, derived, &ft) && FileTimeOf(value.data) == ft;
}

}  // namespace tav::vpc
