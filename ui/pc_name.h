// The computer's maker and model as the status pages show them ("Computer"):
// the first source that names them, down to the computer name.
#pragma once

#include <string>
#include <string_view>

namespace tav {

// Both trimmed; the model alone when it contains the maker (in any letter
// case), else "maker - model"; one alone when the other is missing.
std::string CombineMakerAndModel(std::string_view maker, std::string_view model);

// The OEM information (registry, then "oeminfo.ini"), the BIOS values, the
// system information values, the base board of the management
// instrumentation, and last the computer name.
std::string GetPCName();

}  // namespace tav
