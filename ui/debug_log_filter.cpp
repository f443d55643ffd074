/*
 * Keeps the log lines that contain the trimmed filter text, taken from the edit or, if that is
 * blank, from the clipboard; with no filter at all the log comes back unchanged.
 */
#include "ui/debug_log_filter.h"

#include "core/text_utils.h"

namespace tav {

std::string FilteredLogText(std::string_view log_text,
                            std::string_view edit_text,
                            std::string_view clipboard_text) {
  std::string filter = Trim(edit_text);
  if (filter.empty())
    filter = Trim(clipboard_text);
  if (filter.empty())
    return std::string(log_text);
  std::string out;
  for (std::string_view rest = log_text; !rest.empty();) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Windows line ends lose their \r, and every kept line ends in \n, the last one included.
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (line.find(filter) != std::string_view::npos) {
      out += line;
      out += '\n';
    }
  }
  return out;
}

}  // namespace tav
