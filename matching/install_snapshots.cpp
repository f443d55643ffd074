#include "matching/install_snapshots.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/date_time.h"
#include "core/file_bytes.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/format_settings.h"
#include "core/ini_file.h"
#include "core/log_engine.h"
#include "core/sectioned_text.h"
#include "core/text_utils.h"
#include "core/work_file_text.h"
#include "matching/package_status_file.h"
#include "platform/clock.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/locale_info.h"
#include "platform/text.h"

namespace tav {

namespace {

std::string Work(std::string_view name) {
  return GetFolders().core_work + std::string(name);
}

bool IsNumber(const std::string& s) {
  int64_t n = 0;
  return TryStrToInt(s, &n);
}

// The text of a ".pre" file still on disk (its deletion failed): the devices
// of this scan are added to it. Lines end in CR LF.
std::string LoadPreText(const std::string& path) {
  std::string bytes;
  if (!platform::FileExists(path) || !ReadFileBytes(path, &bytes))
    return {};
  const std::string text = platform::AnsiToUtf8(bytes);
  std::string lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.append(line).append("\r\n");
    start = end + 1;
  }
  return lines;
}

void AppendSection(std::string* pre, std::string_view name, std::string_view lines) {
  pre->append(1, '[').append(name).append("]\r\n").append(lines).append("\r\n");
}

bool SavePreWithRetry(const std::string& pre, const std::string& path) {
  if (SaveWorkFileText(path, pre))
    return true;
  platform::Sleep(1000);
  if (!XFile::DeleteFile(path))
    XLog::Error("CreateInstallSnapshots", "Cannot delete 3", 0, path);
  if (SaveWorkFileText(path, pre))
    return true;
  XLog::Error("CreateInstallSnapshots", "Res.SaveToFile failed", 0, path);
  return false;
}

// The packages that have a ".pre" file, by their folded names; false when
// the folder cannot be listed.
bool ListPreFiles(std::set<std::string>* packages) {
  std::vector<platform::FindData> found;
  if (!platform::FindFiles(Work("*.pre"), &found))
    return false;
  for (const platform::FindData& f : found)
    packages->insert(FoldCase(f.name.substr(0, f.name.size() - 4)));
  return true;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text.append(line).append("\r\n");
  return text;
}

}  // namespace

void CreateInstallSnapshots() {
  const TMemIniFile scan(Work("Scan.ini"));
  const TMemIniFile plus_ini(Work("DevicesPlus.ini"));
  SectionedText plus;
  for (const std::string& section : plus_ini.ReadSections()) {
    plus.BeginSection(section);
    for (std::string_view line : plus_ini.SectionLineViews(section))
      plus.AddKeptLine(line);
  }
  CreateInstallSnapshots(scan, plus);
}

// The devices of one package accumulate in its ".pre", which is written once
// when every device of the scan is in it.
void CreateInstallSnapshots(const TMemIniFile& scan, const SectionedText& plus) {
  std::set<std::string> statuses;
  bool statuses_listed = false;
  const std::set<std::string> keep =
      MarkPackagesNotPresent(&statuses, &statuses_listed, "CreateInstallSnapshots");
  const std::vector<std::string> sections = scan.ReadSections();
  if (sections.empty()) {
    XLog::Error("CreateInstallSnapshots", "no sections");
    return;
  }
  // A name that is no single safe file name (Scan.ini copies it from the
  // database) gets no records: it would name files outside the work folder.
  auto package_of = [&](const std::string& s) {
    std::string package = scan.ReadString(s, "PackageName", "");
    if (!package.empty() && !platform::IsSafeFileName(package)) {
      XLog::Error("CreateInstallSnapshots", "Unsafe package name refused", 0, package);
      package.clear();
    }
    return package;
  };
  // One listing of the folder rules out the packages without records; a
  // listed one is looked at again, as an earlier device of its package may
  // have deleted its record already.
  std::set<std::string> pres_found;
  const bool pres_listed = ListPreFiles(&pres_found);
  auto has_pre = [&](const std::string& package) {
    return (!pres_listed || pres_found.count(FoldCase(package)) > 0) &&
           platform::FileExists(Work(package + ".pre"));
  };
  // Packages whose old ".pre" could not be deleted: the only ones read back.
  std::set<std::string> still_there;
  for (const std::string& s : sections) {
    const std::string package = package_of(s);
    if (!IsNumber(s) || keep.count(ToLowerAscii(package)))
      continue;
    const std::string pre = Work(package + ".pre");
    if (!package.empty() && has_pre(package) && !XFile::DeleteFile(pre)) {
      XLog::Error("CreateInstallSnapshots", "DeleteFile fail", 0, pre);
      still_there.insert(package);
    }
  }
  const TFormatSettings user = UserFormatSettings();
  std::vector<std::pair<std::string, std::string>> pres;  // package and text, in Scan.ini order
  std::map<std::string, size_t> pre_of;
  for (const std::string& s : sections) {
    if (!IsNumber(s))
      continue;
    const std::string package = package_of(s);
    if (keep.count(ToLowerAscii(package)))
      continue;
    const std::string n = scan.ReadString(s, "DeviceIniSection", "");
    if (package.empty() || n.empty()) {
      XLog::Error("CreateInstallSnapshots", "PackageName or DeviceIndex empty", 0, s);
      continue;
    }
    auto [at, first_device] = pre_of.emplace(package, pres.size());
    if (first_device) {
      pres.emplace_back(package,
                        still_there.count(package) ? LoadPreText(Work(package + ".pre")) : "");
      std::string& text = pres.back().second;
      if (text.empty()) {
        AppendSection(&text, "Settings",
                      JoinLines({"Base=" + scan.ReadString("Settings", "Base", ""),
                                 "FileDescription=" + scan.ReadString(s, "Description", ""),
                                 "FullFileName=" + scan.ReadString(s, "FName", ""),
                                 "Vendor=" + scan.ReadString(s, "Vendor", ""),
                                 "Version=" + scan.ReadString(s, "Version2", ""),
                                 "Date=" + scan.ReadString(s, "Date2", ""),
                                 "Generated=" + FloatToStr(Now(), user)}));
      }
      MarkPackagePresent(package, !statuses_listed || statuses.count(FoldCase(package)) > 0,
                         "CreateInstallSnapshots");
    }
    std::string& pre = pres[at->second].second;
    const std::vector<std::string> scan_lines = scan.ReadSectionValues(s);
    if (scan_lines.empty())
      XLog::Error("CreateInstallSnapshots", "Ini Values empty", 0, s);
    AppendSection(&pre, n + "-scan", JoinLines(scan_lines));
    const std::string_view device_lines = plus.SectionLines(n);
    if (device_lines.empty())
      XLog::Error("CreateInstallSnapshots", "IniPlus Values empty", 0, n);
    AppendSection(&pre, n, device_lines);
    const int64_t count = StrToIntDef(plus.ReadValue(n, "Count"), 0);
    if (count == 0)
      XLog::Error("CreateInstallSnapshots: CandidateAmount empty for " + n, "");
    for (int64_t i = 0; i < count; ++i) {
      const std::string candidate = n + "-drv-" + std::to_string(i);
      const std::string_view lines = plus.SectionLines(candidate);
      if (lines.empty()) {
        XLog::Error("CreateInstallSnapshots: Empty section: " + candidate + " for " + n, "");
      }
      AppendSection(&pre, candidate, lines);
    }
  }
  for (const auto& [package, text] : pres)
    SavePreWithRetry(text, Work(package + ".pre"));
}

}  // namespace tav
