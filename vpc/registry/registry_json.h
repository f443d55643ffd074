// Registry values and keys as a profile writes them (data/machines/README.md):
// {"name": "X", "type": "REG_SZ", "data": "text"}; REG_DWORD and REG_QWORD
// take a number, REG_MULTI_SZ a list of texts, REG_BINARY and REG_NONE a
// text of hexadecimal byte pairs.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/registry.h"

namespace tav::vpc {

class RegistryStore;
class VirtualPc;

bool RegValueFromJson(const nlohmann::json& j,
                      std::string* name,
                      platform::RegValue* value,
                      std::string* error);
// The value as a profile entry; RegValueFromJson of it gives the value back.
nlohmann::json RegValueToJson(const std::string& name, const platform::RegValue& value);

// Writes a list of values into a key; stops at the first malformed one.
bool WriteValueList(RegistryStore& store,
                    int64_t key,
                    const nlohmann::json& list,
                    std::string* error);
// Writes the keys of a profile's "registry" list, all or nothing:
// [{"key": "HKLM\\SOFTWARE\\X", "values": [value, ...]}].
bool ApplyRegistryList(VirtualPc* pc, const nlohmann::json& list, std::string* error);

}  // namespace tav::vpc
