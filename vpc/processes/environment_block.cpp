/*
 * Builds the environment a virtual PC process starts with from the machine facts. Folder and
 * architecture values follow WOW64 or native, and profile folders follow the pre-6 or later
 * layout. The profile's "environment" object then overrides or adds variables. Keys are
 * case-folded names, so a later set with any casing replaces the earlier entry and keeps the
 * latest spelling.
 */
#include "vpc/processes/environment_block.h"

#include <nlohmann/json.hpp>

#include "platform/text.h"
#include "vpc/processes/wow64_view.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

EnvironmentBlock ProcessEnvironment(const VirtualPc& pc) {
  const MachineFacts& f = pc.facts();
  const bool wow64 = ProcessUnderWow64();
  const bool xp = f.major < 6;
  // The Windows folder's first two characters, e.g. "C:" from C:\Windows; used for SystemDrive,
  // HOMEDRIVE and PUBLIC.
  const std::string drive = f.windows_dir.substr(0, 2);
  EnvironmentBlock env;
  auto set = [&](const std::string& name, const std::string& value) {
    env[FoldCase(name)] = {name, value};
  };
  set("SystemRoot", f.windows_dir);
  set("windir", f.windows_dir);
  set("SystemDrive", drive);
  set("ProgramFiles", wow64 ? f.program_files_x86_dir : f.program_files_dir);
  set("CommonProgramFiles",
      (wow64 ? f.program_files_x86_dir : f.program_files_dir) + "\\Common Files");
  if (f.is_64bit) {
    set("ProgramFiles(x86)", f.program_files_x86_dir);
    set("CommonProgramFiles(x86)", f.program_files_x86_dir + "\\Common Files");
    set("ProgramW6432", f.program_files_dir);
    set("CommonProgramW6432", f.program_files_dir + "\\Common Files");
    set("PROCESSOR_ARCHITECTURE", wow64 ? "x86" : "AMD64");
    if (wow64)
      set("PROCESSOR_ARCHITEW6432", "AMD64");
  } else {
    set("PROCESSOR_ARCHITECTURE", "x86");
  }
  set("APPDATA", f.app_data_dir);
  set("USERPROFILE", f.profile_dir);
  set("HOMEDRIVE", drive);
  set("HOMEPATH", f.profile_dir.substr(2));
  set("USERNAME", f.user_name);
  set("COMPUTERNAME", f.computer_name);
  set("OS", "Windows_NT");
  set("PATHEXT", ".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC");
  set("PATH",
      f.windows_dir + "\\system32;" + f.windows_dir + ";" + f.windows_dir + "\\System32\\Wbem");
  set("ComSpec", f.windows_dir + "\\system32\\cmd.exe");
  // Below major version 6, All Users sits beside the user's profile folder: C:\Documents and
  // Settings\User gives C:\Documents and Settings\All Users.
  if (xp) {
    set("ALLUSERSPROFILE", f.profile_dir.substr(0, f.profile_dir.rfind('\\')) + "\\All Users");
    set("TEMP", f.profile_dir + "\\Local Settings\\Temp");
  } else {
    set("LOCALAPPDATA", f.local_app_data_dir);
    set("ALLUSERSPROFILE", f.common_app_data_dir);
    set("ProgramData", f.common_app_data_dir);
    set("PUBLIC", drive + "\\Users\\Public");
    set("TEMP", f.local_app_data_dir + "\\Temp");
  }
  set("TMP", env[FoldCase("TEMP")].second);
  // Profile entries come last, so they replace the built-in values; entries whose value is not a
  // string are skipped.
  const nlohmann::json& profile = pc.profile();
  if (auto it = profile.find("environment"); it != profile.end() && it->is_object()) {
    for (auto& [name, value] : it->items()) {
      if (value.is_string())
        set(name, value.get<std::string>());
    }
  }
  return env;
}

}  // namespace tav::vpc
