// Text in a given ANSI code page as UTF-8, as MultiByteToWideChar converts
// it: a byte sequence the code page does not know comes out as "?"; an
// unknown code page leaves the bytes as they are. It needs no system state,
// so the INF reader below the platform layer uses it too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tav::platform {

std::string CodePageToUtf8(std::string_view bytes, uint32_t code_page);

}  // namespace tav::platform
