// The language file's texts: every visible text is looked up by section and
// key with its English text as the default (ReadString). Until the user
// interface has opened the language file the lookup answers the default.
// Written once by the user interface when it has opened the file (main
// thread); read on the main thread wherever a visible text is made.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tav {

using LanguageLookup = std::function<
    std::string(std::string_view section, std::string_view key, std::string_view fallback)>;

// An empty lookup brings the defaults back.
void SetLanguageLookup(LanguageLookup lookup);
std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback);

}  // namespace tav
