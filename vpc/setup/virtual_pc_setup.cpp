/*
 * Lays out a new virtual PC on the host from its profile. This covers the drive and Windows
 * folders, marker files standing for the system programs and the installed product, seeded Windows
 * registry values, the profile's devices, driver files and registry entries, and a boot time
 * derived from the profile's uptime. SetUpNewMachine runs these steps in order and stops at the
 * first failure, with a reason in error. WriteSystemPrograms is also exported, so an existing PC
 * can be topped up with programs it lacks. Windows paths become host paths through HostOf, under
 * each drive's root folder.
 */
#include "vpc/setup/virtual_pc_setup.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/text.h"
#include "vpc/devices/device_tree.h"
#include "vpc/files/path_map.h"
#include "vpc/machine_transaction.h"
#include "vpc/registry/registry_json.h"
#include "vpc/registry/registry_store.h"
#include "vpc/setup/driver_files.h"

namespace tav::vpc {

using platform::RegRoot;
using platform::RegValue;

namespace fs = std::filesystem;

namespace {

// Host folder of a Windows path on the new machine (no case matching needed:
// everything is created here with the case written below).
// The host path of a Windows path, normalised as Windows does it first, so
// that ".." in a profile's path stops at the drive's root as on Windows.
fs::path HostOf(const VirtualPc& pc, const std::string& windows_path) {
  // For "C:\Windows\..\x" the normalised path is "C:\x". Dropping its first three characters
  // leaves "x", which is placed under drive C's host root.
  const std::string full = FullWindowsPath(windows_path);
  std::string rest = full.size() > 3 ? full.substr(3) : "";
  for (char& c : rest) {
    if (c == '\\')
      c = '/';
  }
  // If normalisation yields nothing, the drive letter is taken from the path as given.
  return fs::path(pc.DriveRoot(full.empty() ? windows_path[0] : full[0])) / rest;
}

bool WriteFile(const fs::path& path, const std::string& content, std::string* error) {
  std::error_code ec;
  // A failed folder creation is not reported here; it shows up as the stream failing below.
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out) {
    *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

bool SetValue(RegistryStore& store,
              RegRoot root,
              const std::string& path,
              const std::string& name,
              const RegValue& value) {
  int64_t id = 0;
  // Succeeds only if the key can be created or opened and the value is then set.
  return store.CreateKey(RegistryStore::RootId(root), path, &id, nullptr) == 0 &&
         store.SetValue(id, name, value) == 0;
}

void SeedRegistry(VirtualPc* pc) {
  const MachineFacts& f = pc->facts();
  RegistryStore store(*pc);
  MachineTransaction transaction(*pc);
  const std::string nt = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  // The results of these writes are not checked, and the transaction is committed whatever they
  // return.
  SetValue(store, RegRoot::kLocalMachine, nt, "ProductName", RegValue::String(f.os_name));
  SetValue(store, RegRoot::kLocalMachine, nt, "CurrentVersion",
           RegValue::String(std::to_string(f.major) + "." + std::to_string(f.minor)));
  SetValue(store, RegRoot::kLocalMachine, nt, "CurrentBuildNumber",
           RegValue::String(std::to_string(f.build)));
  // Service pack 0 leaves CSDVersion as an empty string rather than absent.
  SetValue(
      store, RegRoot::kLocalMachine, nt, "CSDVersion",
      RegValue::String(f.service_pack ? "Service Pack " + std::to_string(f.service_pack) : ""));
  SetValue(store, RegRoot::kLocalMachine, nt, "SystemRoot", RegValue::String(f.windows_dir));
  const std::string cv = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  SetValue(store, RegRoot::kLocalMachine, cv, "ProgramFilesDir",
           RegValue::String(f.program_files_dir));
  SetValue(store, RegRoot::kLocalMachine, cv, "CommonFilesDir",
           RegValue::String(f.program_files_dir + "\\Common Files"));
  // 64-bit machines also carry the x86 folders, and the W6432 values name the native Program Files
  // folder.
  if (f.is_64bit) {
    SetValue(store, RegRoot::kLocalMachine, cv, "ProgramFilesDir (x86)",
             RegValue::String(f.program_files_x86_dir));
    SetValue(store, RegRoot::kLocalMachine, cv, "CommonFilesDir (x86)",
             RegValue::String(f.program_files_x86_dir + "\\Common Files"));
    SetValue(store, RegRoot::kLocalMachine, cv, "ProgramW6432Dir",
             RegValue::String(f.program_files_dir));
    SetValue(store, RegRoot::kLocalMachine, cv, "CommonW6432Dir",
             RegValue::String(f.program_files_dir + "\\Common Files"));
  }
  SetValue(store, RegRoot::kLocalMachine,
           "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName", "ComputerName",
           RegValue::String(f.computer_name));
  // These keys are created empty so that they exist on a new PC.
  int64_t id = 0;
  // The user's hive spells it "Software", the machine's "SOFTWARE".
  store.CreateKey(RegistryStore::RootId(RegRoot::kCurrentUser),
                  "Software\\Microsoft\\Windows\\CurrentVersion\\Run", &id, nullptr);
  store.CreateKey(RegistryStore::RootId(RegRoot::kLocalMachine), "SYSTEM\\CurrentControlSet\\Enum",
                  &id, nullptr);
  store.CreateKey(RegistryStore::RootId(RegRoot::kLocalMachine),
                  "SYSTEM\\CurrentControlSet\\Control\\Class", &id, nullptr);
  transaction.Commit();
}

// The drives' folders and Windows' own folders of a new PC.
bool MakeFolders(const VirtualPc& pc, std::string* error) {
  const MachineFacts& f = pc.facts();
  std::error_code ec;
  // Drive roots are made first with errors ignored. Only a Windows folder on a drive missing from
  // the facts fails this step.
  for (const Drive& d : f.drives)
    fs::create_directories(pc.DriveRoot(d.letter), ec);
  if (pc.DriveRoot(f.windows_dir[0]).empty()) {
    *error = "the Windows folder " + f.windows_dir + " is on a drive the PC does not have";
    return false;
  }
  std::vector<std::string> folders = {
      f.windows_dir,
      f.windows_dir + "\\System32",
      f.windows_dir + "\\System32\\drivers",
      f.windows_dir + "\\System32\\drivers\\etc",
      f.windows_dir + "\\inf",
      f.windows_dir + "\\Temp",
      f.program_files_dir,
      f.program_files_dir + "\\Common Files",
      f.profile_dir,
      f.app_data_dir,
      f.local_app_data_dir,
      f.documents_dir,
      f.common_app_data_dir,
  };
  // Versions before 6 keep the user's temp folder under the profile's Local Settings; later ones
  // keep it under the local application data folder.
  if (f.major < 6) {
    folders.push_back(f.profile_dir + "\\Local Settings\\Temp");
  } else {
    folders.push_back(f.local_app_data_dir + "\\Temp");
  }
  if (f.is_64bit) {
    folders.push_back(f.windows_dir + "\\SysWOW64");
    folders.push_back(f.windows_dir + "\\SysWOW64\\drivers");
    folders.push_back(f.program_files_x86_dir);
    folders.push_back(f.program_files_x86_dir + "\\Common Files");
  }
  for (const std::string& folder : folders)
    fs::create_directories(HostOf(pc, folder), ec);
  return true;
}

}  // namespace

// System programs that the PC's tool carries out: Windows' own tools, the
// installer service's msiexec and the browser.
bool WriteSystemPrograms(const VirtualPc& pc, std::string* error) {
  const MachineFacts& f = pc.facts();
  struct Builtin {
    const char* file;
    const char* name;
  };
  // A 64-bit PC gets the three tools in both System32 and SysWOW64, plus two browsers and regedit,
  // nine files in all; a 32-bit PC gets five.
  const Builtin builtins[] = {
      {"schtasks.exe", "schtasks"}, {"reg.exe", "reg"}, {"msiexec.exe", "msiexec"}};
  std::vector<std::string> system_folders = {f.windows_dir + "\\System32"};
  std::vector<std::string> program_folders = {f.program_files_dir};
  if (f.is_64bit) {
    system_folders.push_back(f.windows_dir + "\\SysWOW64");
    program_folders.push_back(f.program_files_x86_dir);
  }
  std::vector<std::pair<std::string, std::string>> programs;
  for (const std::string& folder : system_folders) {
    for (const Builtin& b : builtins)
      programs.emplace_back(folder + "\\" + b.file, b.name);
  }
  for (const std::string& folder : program_folders)
    programs.emplace_back(folder + "\\Internet Explorer\\iexplore.exe", "iexplore");
  programs.emplace_back(f.windows_dir + "\\regedit.exe", "regedit");
  for (const auto& [path, name] : programs) {
    // A PC made before a program existed gets it when it is opened.
    std::error_code ec;
    if (fs::exists(HostOf(pc, path), ec))
      continue;
    fs::create_directories(fs::path(HostOf(pc, path)).parent_path(), ec);
    // Each program is a one-line marker such as "#!tavrolin-vpc builtin reg". The first failed
    // write ends the loop with its error.
    if (!WriteFile(HostOf(pc, path), "#!tavrolin-vpc builtin " + name + "\n", error))
      return false;
  }
  return true;
}

namespace {

// The language files that the build puts beside the programs belong to the
// installed product too.
bool CopyLanguageFiles(const fs::path& program_folder, std::string* error) {
  std::error_code ec;
  // Without a readable link to the running executable there is nothing to copy, and that counts as
  // success.
  const fs::path beside = fs::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec)
    return true;
  for (const auto& entry : fs::directory_iterator(beside, ec)) {
    // Only regular files ending in ".ini" are copied, overwriting any copies already in the
    // program folder.
    if (entry.path().extension() != ".ini" || !entry.is_regular_file())
      continue;
    fs::copy_file(entry.path(), program_folder / entry.path().filename(),
                  fs::copy_options::overwrite_existing, ec);
    if (ec) {
      *error = "cannot copy " + entry.path().string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

// The installed product, unless the profile says it is not installed.
bool WriteProductFiles(const VirtualPc& pc, std::string* error) {
  const MachineFacts& f = pc.facts();
  const nlohmann::json program = pc.profile().value("program", nlohmann::json::object());
  // Profiles that leave out "program" or "installed" get the product installed.
  if (!program.value("installed", true))
    return true;
  // The folder is the program path up to its last backslash: "C:\Apps\P\p.exe" gives "C:\Apps\P".
  const std::string folder = f.program_path.substr(0, f.program_path.rfind('\\'));
  if (!WriteFile(HostOf(pc, f.program_path), "#!tavrolin-program tavrolin\n", error))
    return false;
  // The program's archive library; on this platform the archive code is
  // linked in, the file marks an intact installation.
  if (!WriteFile(HostOf(pc, folder + "\\7z.dll"), "archive library\n", error))
    return false;
  if (!WriteFile(HostOf(pc, folder + "\\TavTray.exe"), "#!tavrolin-program tavrolin-tray\n",
                 error)) {
    return false;
  }
  if (f.is_64bit && !WriteFile(HostOf(pc, folder + "\\stub64.exe"),
                               "#!tavrolin-program tavrolin-stub64\n", error)) {
    return false;
  }
  return CopyLanguageFiles(HostOf(pc, folder), error);
}

// The installed drivers' INFs and files, as Windows left them.
bool WriteDriverFiles(const VirtualPc& pc, std::string* error) {
  const MachineFacts& f = pc.facts();
  // Stops at the first file that cannot be written; files already written stay in place.
  for (const auto& [path, content] : DriverFilesOf(pc.profile(), f.windows_dir, f.is_64bit)) {
    if (!WriteFile(HostOf(pc, path), content, error))
      return false;
  }
  return true;
}

// The PC has been running for the profile's uptime when it is made.
void SetBootTime(VirtualPc* pc) {
  const auto os = pc->profile().value("os", nlohmann::json::object());
  // Without a profile value the uptime is 3600 seconds, so the boot time is set one hour before
  // now.
  const uint64_t uptime_ms = os.value("uptime_seconds", uint64_t{3600}) * 1000;
  using namespace std::chrono;
  const uint64_t now = static_cast<uint64_t>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  pc->SetBootTimeMs(now - uptime_ms);
}

}  // namespace

bool SetUpNewMachine(VirtualPc* pc, std::string* error) {
  // Folders come first because every later file write goes under them. The registry is seeded
  // before the device profile and the profile's own registry list are applied, so those are
  // written on top of the seeded keys.
  if (!MakeFolders(*pc, error) || !WriteSystemPrograms(*pc, error) ||
      !WriteProductFiles(*pc, error)) {
    return false;
  }
  SeedRegistry(pc);
  if (!ImportDeviceProfile(pc, pc->profile(), error) || !WriteDriverFiles(*pc, error))
    return false;
  if (auto it = pc->profile().find("registry"); it != pc->profile().end()) {
    if (!ApplyRegistryList(pc, *it, error))
      return false;
  }
  // The boot time is set last, only after every earlier step has succeeded.
  SetBootTime(pc);
  return true;
}

}  // namespace tav::vpc
