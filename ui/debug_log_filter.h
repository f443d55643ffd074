// The debug window's "Copy filtered": the log view's lines that contain the
// filter (the edit's text, else the clipboard's), or all of them.
#pragma once

#include <string>
#include <string_view>

namespace tav {

std::string FilteredLogText(std::string_view log_text,
                            std::string_view edit_text,
                            std::string_view clipboard_text);

inline constexpr std::string_view kDebugWindowCaption = "Debug window";

}  // namespace tav
