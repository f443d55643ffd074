/*
 * Picks out the file names an INF line mentions by extension, using WinningExtension to choose
 * where to look and VisitInfLineFileNames to cut and hand out each name. IsIndexedFileName
 * separately filters directory listings for the system file index.
 */
#include "backup/inf_line_files.h"

#include "core/text_utils.h"
#include "platform/text.h"

namespace tav {

namespace {

constexpr std::string_view kExtensions[] = {".SYS", ".DLL", ".INF", ".CAT", ".NFO",
                                            ".EXE", ".REG", ".AX",  ".DRV", ".CPL"};
constexpr std::string_view kNameStarts = " :=@\\\",;";
constexpr std::string_view kIndexedExtensions = ".SYS.DLL.INF.CAT.NFO.EXE.REG.AX.DRV.CPL";
// The characters kept after a name's first dot.
constexpr size_t kExtensionLength = 3;

// The position of the extension that wins: npos when the line has none.
size_t WinningExtension(std::string_view line) {
  const std::string upper = ToUpperAscii(line);
  size_t found = std::string::npos;
  // Each extension is searched once, and a later entry in the list overwrites any earlier hit. For
  // "x.cpl y.sys", .CPL wins at position 1, even though .SYS also occurs.
  for (std::string_view extension : kExtensions) {
    const size_t at = upper.find(extension);
    if (at != std::string::npos)
      found = at;
  }
  return found;
}

}  // namespace

void VisitInfLineFileNames(std::string_view line,
                           const std::function<bool(const std::string& name)>& visit) {
  std::string rest(line);
  for (;;) {
    if (rest.empty())
      return;
    const size_t dot = WinningExtension(rest);
    if (dot == std::string::npos)
      return;
    // Scans backwards from the character just before the dot. When no start character is found,
    // the rest is kept whole.
    for (size_t i = dot; i-- > 0;) {
      if (kNameStarts.find(rest[i]) != std::string_view::npos) {
        rest.erase(0, i + 1);
        break;
      }
    }
    // This is the first dot of the remaining text, not the winning one, so "a.b.sys" becomes
    // "a.b.s".
    const size_t first_dot = rest.find('.');
    if (first_dot == std::string::npos)
      return;
    const size_t length = std::min(rest.size(), first_dot + 1 + kExtensionLength);
    const std::string name = Trim(std::string_view(rest).substr(0, length));
    // The extra character drops the separator after the name. For "a.sys,b.sys,c", the first pass
    // visits "a.sys" and leaves "b.sys,c"; the next visits "b.sys" and leaves "c".
    rest.erase(0, std::min(rest.size(), length + 1));
    const std::string upper = ToUpperAscii(name);
    if (upper == "RUNDLL32.EXE" || upper == "LAYOUT.INF")
      return;
    if (!visit(name))
      return;
    if (rest.find(',') == std::string::npos)
      return;
  }
}

bool IsIndexedFileName(std::string_view file_name) {
  // Called for every file under the Windows folder: no allocation.
  const size_t dot = file_name.rfind('.');
  // The length bound keeps the extension within the stack buffer below.
  if (dot == std::string_view::npos || file_name.size() - dot > kIndexedExtensions.size())
    return false;
  char upper[kIndexedExtensions.size()];
  const size_t length = file_name.size() - dot;
  for (size_t i = 0; i < length; ++i)
    upper[i] = AsciiUpper(file_name[dot + i]);
  // This is a substring match on the joined table, so "x.ax" and "x.s" both pass.
  return kIndexedExtensions.find(std::string_view(upper, length)) != std::string_view::npos;
}

}  // namespace tav
