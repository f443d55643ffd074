// The check a restore makes before it imports a driver's registry exports:
// "Enum.reg" may only name the device's Enum key and the keys below it,
// "Classes.reg" only its driver key and the keys below it (and that driver
// key must be the one the Enum export's "Driver" value names, when it has
// one). A file that names any other key — edited, damaged, or planted in
// the backup — is refused as a whole: importing it could change any part
// of the machine's registry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tav {

inline constexpr std::string_view kEnumRegFileName = "Enum.reg";
inline constexpr std::string_view kClassesRegFileName = "Classes.reg";

// A registry file's text (UTF-16LE or UTF-8 by its byte-order mark, else
// the ANSI code page).
std::string DecodeRegFileBytes(std::string_view bytes);

// The keys a registry file's text names, each as written between the
// brackets (without a leading "-"), in order. Every line that starts with
// "[", blanks before it ignored, counts as naming a key.
std::vector<std::string> RegFileKeys(std::string_view text);

// The value of "Driver" in the first key of an Enum export, unescaped;
// empty when it has none.
std::string RegFileDriverValue(std::string_view text);

enum class DriverKeyKind { kEnum, kClass };

// Whether every key lies in the first one, which is a device's key of that
// kind: HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet (or ControlSetNNN) +
// "\Enum\ENUMERATOR\DEVICE\INSTANCE" or "\Control\Class\{GUID}\NNNN". The
// first key's path below "Enum" or "Class" goes to *device_key.
bool KeysStayInDriverKey(const std::vector<std::string>& keys,
                         DriverKeyKind kind,
                         std::string* device_key = nullptr);

// The whole check of a driver folder's two exports (either may be
// missing). False, with the refused file's path, when one names other keys
// or cannot be read.
bool DriverRegFilesAreSafe(std::string_view driver_folder, std::string* refused_file);

}  // namespace tav
