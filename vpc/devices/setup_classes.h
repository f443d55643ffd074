// The setup classes of a virtual PC: Windows' own, by name and GUID, and the
// shape of a class GUID.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tav::vpc {

struct SetupClass {
  std::string guid;  // upper-case, in braces
  std::string name;
  std::string description;
  int icon = 0;
};

// The setup classes every Windows has, by name and GUID.
const std::vector<SetupClass>& StandardSetupClasses();
const SetupClass* FindStandardClass(std::string_view name_or_guid);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with hexadecimal digits.
bool IsClassGuid(const std::string& guid);

}  // namespace tav::vpc
