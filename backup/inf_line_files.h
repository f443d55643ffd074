// How the backup finds the driver files an INF names: line by line, by
// extension, without parsing the INF's sections. The rules are the
// product's, kept as they are because backups made by earlier versions were
// collected the same way:
// - the extension searched for is the one of ".SYS", ".DLL", ".INF",
//   ".CAT", ".NFO", ".EXE", ".REG", ".AX", ".DRV", ".CPL" that comes last in
//   this list among those on the line (first occurrence of each, letter
//   case ignored), even when an earlier one stands further left;
// - the name starts after the nearest space, ":", "=", "@", "\", double
//   quotation mark, "," or ";" before that extension's dot, and ends three
//   characters after its first dot (so "ks.ax," keeps the comma and
//   "a.b.sys" is cut to "a.b.s"); it is trimmed;
// - RUNDLL32.EXE and LAYOUT.INF end the line;
// - the rest of the line, after the name and one more character, is read
//   again only while it still holds a ",".
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tav {

// Calls visit with each file name of the line in turn; visit answers
// whether to read on (false: the caller goes to the next line).
void VisitInfLineFileNames(std::string_view line,
                           const std::function<bool(const std::string& name)>& visit);

// Whether the system file index takes a file: its upper-cased extension,
// dot included, occurs anywhere in ".SYS.DLL.INF.CAT.NFO.EXE.REG.AX.DRV.CPL"
// (so ".S", ".C" and ".AX" do too); a name without an extension never does.
bool IsIndexedFileName(std::string_view file_name);

}  // namespace tav
