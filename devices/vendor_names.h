// The canonical vendor word of a manufacturer or provider name, as the
// driver database stores vendors ("Intel Corporation" → INTEL). The rules
// are data (data/vendor_rules.txt, devices/vendor_rules.h), applied in
// their order.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace tav {

// The canonical vendor of Microsoft's own drivers, the inbox ones above all:
// the matching tests providers and vendors against it.
inline constexpr std::string_view kMicrosoftVendor = "MICROSOFT";

// Empty for an empty name and for a result of fewer than two characters or
// with a character beyond "z".
std::string NormalizeVendor(std::string_view name);

// NormalizeVendor remembering every name it has seen: a scan meets the same
// few manufacturer and provider names on device after device.
class VendorNameCache {
 public:
  const std::string& Normalize(std::string_view name);

 private:
  std::unordered_map<std::string, std::string> names_;
};

// The normalized manufacturer when it is not empty, else the normalized provider.
std::string ChooseVendor(std::string_view manufacturer, std::string_view provider);

}  // namespace tav
