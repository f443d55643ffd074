// Conversions between UTF-8 and a Windows ANSI code page (1252, 1251, ...),
// as WideCharToMultiByte and MultiByteToWideChar make them on a PC with that
// code page: a character the code page lacks becomes "?", an invalid byte
// U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tav::vpc {

std::string Utf8ToCodePage(uint32_t code_page, std::string_view utf8);
std::string CodePageToUtf8(uint32_t code_page, std::string_view text);

}  // namespace tav::vpc
