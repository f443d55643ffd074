/*
 * Carries out driver installations from an INF on the virtual PC. Each entry point loads and
 * parses the INF, checks the caller and the INF against the platform, stages it under an
 * "oemNN.inf" name, then per device picks a model and its decorated install section, copies that
 * section's files and activates the driver now or defers it to the next boot. File copies happen
 * before a MachineTransaction opens; registry writes (activation, AddReg) are committed together
 * inside it. Each call writes one setup log section, closed by log.End with the outcome. Choices
 * that depend on machine state come from the profile's "driver_setup" switches.
 */
#include "vpc/setup/driver_setup.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "inf/inf_file.h"
#include "inf/inf_target.h"
#include "platform/text.h"
#include "vpc/devices/device_nodes.h"
#include "vpc/devices/device_properties.h"
#include "vpc/devices/device_registry.h"
#include "vpc/devices/device_tree.h"
#include "vpc/devices/profile_dates.h"
#include "vpc/files/path_map.h"
#include "vpc/machine_transaction.h"
#include "vpc/registry/registry_store.h"
#include "vpc/setup/driver_activation.h"
#include "vpc/setup/pending_renames.h"
#include "vpc/setup/setup_log.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

namespace fs = std::filesystem;
using platform::RegValue;

namespace {

// folder is the path up to and including the last backslash, against which CopyFiles sources
// resolve; bytes keeps the raw file for comparison when staging.
struct LoadedInf {
  std::string path;    // Windows path
  std::string folder;  // with its trailing "\"
  std::string bytes;
  InfFile inf;
};

// Reads the whole host file in binary; false only when it cannot be opened.
bool ReadHostFile(const std::string& native, std::string* bytes) {
  std::ifstream in(native, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream out;
  out << in.rdbuf();
  *bytes = out.str();
  return true;
}

// Errors in order: file not found (no host path, not a regular file, or unreadable), then the
// wrong-style error when the parsed INF has no [Version] section; 0 otherwise.
uint32_t LoadInf(VirtualPc& pc, std::string_view path, LoadedInf* loaded) {
  loaded->path = FullWindowsPath(path);
  const std::string native = NativeFromWindows(loaded->path);
  if (native.empty() || !fs::is_regular_file(native) || !ReadHostFile(native, &loaded->bytes))
    return kErrorFileNotFound;
  // With no backslash, rfind gives npos and npos + 1 wraps to 0, leaving the folder empty.
  loaded->folder = loaded->path.substr(0, loaded->path.rfind('\\') + 1);
  loaded->inf = InfFile::FromBytes(loaded->bytes, pc.facts().ansi_code_page);
  return loaded->inf.HasSection("Version") ? 0 : kSetupErrorWrongInfStyle;
}

InfTarget TargetOf(const VirtualPc& pc) {
  InfTarget target;
  target.arch = pc.facts().is_64bit ? InfArch::kAmd64 : InfArch::kX86;
  target.major = pc.facts().major;
  target.minor = pc.facts().minor;
  target.build = pc.facts().build;
  return target;
}

// The install section with the suffix Windows tries first for the platform.
std::string DecoratedSection(const VirtualPc& pc, const InfFile& inf, std::string_view base) {
  const std::string name(base);
  const std::string arch = pc.facts().is_64bit ? ".NTamd64" : ".NTx86";
  // Tries the architecture suffix, then ".NT", then the bare name: "Install" on 64-bit finds
  // "Install.NTamd64" first; empty when none exists.
  for (const std::string& suffix : {arch, std::string(".NT"), std::string()}) {
    if (inf.HasSection(name + suffix))
      return name + suffix;
  }
  return {};
}

const nlohmann::json& SetupSwitches(const VirtualPc& pc) {
  // A missing or non-object "driver_setup" yields a static empty object, so callers always search
  // an object.
  static const nlohmann::json none = nlohmann::json::object();
  const auto it = pc.profile().find("driver_setup");
  return it != pc.profile().end() && it->is_object() ? *it : none;
}

bool Switch(const VirtualPc& pc, const char* name) {
  const nlohmann::json& switches = SetupSwitches(pc);
  const auto it = switches.find(name);
  // Only a JSON true turns a switch on; a string "true" or a number does not.
  return it != switches.end() && it->is_boolean() && it->get<bool>();
}

bool SeenOnlyAfterReboot(const VirtualPc& pc, const std::string& instance_id) {
  const nlohmann::json& switches = SetupSwitches(pc);
  const auto it = switches.find("seen_after_reboot");
  if (it == switches.end() || !it->is_array())
    return false;
  for (const auto& id : *it) {
    if (id.is_string() && EqualsFolded(id.get<std::string>(), instance_id))
      return true;
  }
  return false;
}

// "files_in_use": true for every file, or a list of file names.
bool FileInUse(const VirtualPc& pc, const std::string& target) {
  const nlohmann::json& switches = SetupSwitches(pc);
  const auto it = switches.find("files_in_use");
  if (it == switches.end())
    return false;
  if (it->is_boolean())
    return it->get<bool>();
  // Only the file-name part of the target is compared, case-insensitively; a value that is neither
  // a boolean nor an array means not in use.
  const std::string name = target.substr(target.rfind('\\') + 1);
  if (it->is_array()) {
    for (const auto& listed : *it) {
      if (listed.is_string() && EqualsFolded(listed.get<std::string>(), name))
        return true;
    }
  }
  return false;
}

bool UnsignedRefused(const VirtualPc& pc, const InfFile& inf) {
  // All four must hold: switch on, 64-bit, major version 6 or more, and no CatalogFile in
  // [Version].
  return Switch(pc, "enforce_signatures") && pc.facts().is_64bit && pc.facts().major >= 6 &&
         inf.Value("Version", "CatalogFile").empty();
}

struct PresentDevice {
  std::string instance_id;
  std::vector<std::string> ids;  // hardware IDs, then compatible IDs
};

std::vector<PresentDevice> PresentDevices(VirtualPc& pc) {
  std::vector<PresentDevice> devices;
  RegistryStore store(pc);
  // Absent devices are skipped; a present device without an Enum key is listed with no IDs, so it
  // never matches.
  for (const DeviceNode& node : ListDeviceNodes(&pc)) {
    if (!node.present)
      continue;
    const int64_t key = FindPath(store, std::string(kEnumPath) + node.instance_id);
    PresentDevice device{node.instance_id, {}};
    for (const char* name : {"HardwareID", "CompatibleIDs"}) {
      RegValue value;
      if (key != 0 && store.GetValue(key, name, &value) == 0) {
        for (const std::string& id : value.AsMultiString())
          device.ids.push_back(id);
      }
    }
    devices.push_back(std::move(device));
  }
  return devices;
}

struct ModelChoice {
  InfManufacturer maker;
  InfModel model;
  std::string matched_id;
};

// The model for a device: its IDs in their order of preference, each against
// every model of every manufacturer for this platform.
bool ChooseModel(const VirtualPc& pc,
                 const InfFile& inf,
                 const std::vector<std::string>& device_ids,
                 ModelChoice* choice,
                 bool* platform_found) {
  const InfTarget target = TargetOf(pc);
  // Device IDs form the outer loop, so an earlier ID beats a later one whatever the manufacturer
  // order; the first case-insensitive match wins.
  for (const std::string& id : device_ids) {
    for (const InfManufacturer& maker : inf.Manufacturers()) {
      const std::vector<InfModel> models = inf.Models(maker, target);
      // Set when any manufacturer examined has a models section for this target; never reset to
      // false.
      if (!inf.ModelsSection(maker, target).empty())
        *platform_found = true;
      for (const InfModel& model : models) {
        for (const std::string& model_id : model.ids) {
          if (EqualsFolded(model_id, id)) {
            *choice = {maker, model, id};
            return true;
          }
        }
      }
    }
  }
  return false;
}

bool AnyModelsForPlatform(const VirtualPc& pc, const InfFile& inf) {
  for (const InfManufacturer& maker : inf.Manufacturers()) {
    if (!inf.ModelsSection(maker, TargetOf(pc)).empty())
      return true;
  }
  return false;
}

// A DestinationDirs DIRID as the PC resolves it (the Windows path).
std::string DirIdFolder(const VirtualPc& pc, const std::string& dirid) {
  const std::string& windows = pc.facts().windows_dir;
  // A non-numeric DIRID parses as 0 and falls to the default, the Windows folder.
  const long id = std::strtol(dirid.c_str(), nullptr, 10);
  switch (id) {
    case 11:
      return windows + "\\System32";
    case 12:
      return windows + "\\System32\\drivers";
    case 17:
      return windows + "\\inf";
    case 18:
      return windows + "\\Help";
    case 20:
      return windows + "\\Fonts";
    case 30:
      // The first two characters of the Windows path, its drive such as "C:".
      return windows.substr(0, 2);
    case 50:
      return windows + "\\System";
    case 16422:
      return pc.facts().program_files_dir;
    default:
      return windows;
  }
}

std::string DestinationFolder(const VirtualPc& pc, const InfFile& inf, const std::string& section) {
  // The copy section's own DestinationDirs entry wins, then DefaultDestDir, then System32 when
  // neither is given.
  const InfLine* line = inf.FindLine("DestinationDirs", section);
  if (!line)
    line = inf.FindLine("DestinationDirs", "DefaultDestDir");
  if (!line || line->fields.empty())
    return DirIdFolder(pc, "11");
  std::string folder = DirIdFolder(pc, line->fields[0]);
  // An optional second field is a subfolder under the DIRID folder.
  if (line->fields.size() > 1 && !line->fields[1].empty())
    folder += "\\" + line->fields[1];
  return folder;
}

struct FileCopy {
  std::string source;  // Windows paths
  std::string target;
};

// The files of an install section's CopyFiles: "@name" entries and copy
// sections, each line "target[,source]".
uint32_t PlanCopies(const VirtualPc& pc,
                    const LoadedInf& loaded,
                    const std::string& section,
                    std::vector<FileCopy>* copies) {
  for (const InfLine& line : loaded.inf.Lines(section)) {
    if (!line.has_key || !EqualsFolded(line.key, "CopyFiles"))
      continue;
    for (const std::string& entry : line.fields) {
      if (entry.empty())
        continue;
      // "@name" copies one file from the INF's folder into the install section's own destination.
      if (entry.front() == '@') {
        const std::string name = entry.substr(1);
        copies->push_back(
            {loaded.folder + name, DestinationFolder(pc, loaded.inf, section) + "\\" + name});
        continue;
      }
      // Otherwise the entry names a copy section whose lines are "target[,source]"; the source
      // defaults to the target name and is taken from the INF's folder.
      const std::string folder = DestinationFolder(pc, loaded.inf, entry);
      for (const InfLine& file : loaded.inf.Lines(entry)) {
        if (file.fields.empty() || file.fields[0].empty())
          continue;
        const std::string source =
            file.fields.size() > 1 && !file.fields[1].empty() ? file.fields[1] : file.fields[0];
        copies->push_back({loaded.folder + source, folder + "\\" + file.fields[0]});
      }
    }
  }
  // Sources are checked only after the whole plan is built, so one missing file fails the install
  // before any file is copied.
  for (const FileCopy& copy : *copies) {
    const std::string native = NativeFromWindows(copy.source);
    if (native.empty() || !fs::is_regular_file(native))
      return kErrorFileNotFound;
  }
  return 0;
}

uint64_t NowFileTime() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // Milliseconds times 10000 gives 100-nanosecond ticks, to which the fixed offset is added.
  return static_cast<uint64_t>(ms) * 10000 + 116444736000000000ull;
}

// Copies the files; a file in use is put in place at the next boot.
bool CarryOutCopies(VirtualPc& pc, const std::vector<FileCopy>& copies, SetupLog& log) {
  bool reboot = false;
  int temp_number = 0;
  for (const FileCopy& copy : copies) {
    const std::string target = NativeFromWindows(copy.target);
    std::error_code ec;
    fs::create_directories(fs::path(target).parent_path(), ec);
    // A file is treated as in use only when the switch covers it and it already exists; a new file
    // is copied directly.
    if (FileInUse(pc, copy.target) && fs::exists(target)) {
      char name[32];
      // The number is the running count plus the current millisecond count mod 0x8000: count 1
      // with 0x1234 gives "SET1235.tmp".
      std::snprintf(name, sizeof name, "SET%04X.tmp",
                    static_cast<unsigned>(++temp_number + (NowFileTime() / 10000) % 0x8000));
      const std::string folder = copy.target.substr(0, copy.target.rfind('\\') + 1);
      // The temporary copy sits in the target's own folder, from which the boot-time move puts it
      // in place.
      const std::string temp = folder + name;
      fs::copy_file(NativeFromWindows(copy.source), NativeFromWindows(temp),
                    fs::copy_options::overwrite_existing, ec);
      std::string error;
      ScheduleBootMove(pc, temp, copy.target, &error);
      log.Line("flq: Copying '" + copy.source + "' to '" + copy.target + "' (in use: at reboot).");
      reboot = true;
      continue;
    }
    fs::copy_file(NativeFromWindows(copy.source), target, fs::copy_options::overwrite_existing, ec);
    log.Line("flq: Copying '" + copy.source + "' to '" + copy.target + "'.");
  }
  return reboot;
}

platform::RegRoot RootOf(const std::string& name, bool* known) {
  *known = true;
  // Only HKLM, HKCU and HKCR are known; for anything else known is false and the returned root is
  // ignored by the caller.
  if (EqualsFolded(name, "HKLM"))
    return platform::RegRoot::kLocalMachine;
  if (EqualsFolded(name, "HKCU"))
    return platform::RegRoot::kCurrentUser;
  if (EqualsFolded(name, "HKCR"))
    return platform::RegRoot::kClassesRoot;
  *known = false;
  return platform::RegRoot::kLocalMachine;
}

// AddReg lines "root, subkey, name, flags, value"; HKR is the driver key
// (none for a plain install section).
void ApplyAddReg(VirtualPc& pc, const InfFile& inf, const std::string& section, int64_t hkr) {
  RegistryStore store(pc);
  for (const InfLine& line : inf.Lines(section)) {
    if (!line.has_key || !EqualsFolded(line.key, "AddReg"))
      continue;
    for (const std::string& reg_section : line.fields) {
      for (const InfLine& entry : inf.Lines(reg_section)) {
        std::vector<std::string> f = entry.fields;
        // A line parsed with a key has its root as that key, so it is put back in front of the
        // fields.
        if (entry.has_key)
          f.insert(f.begin(), entry.key);
        // Missing trailing fields become empty strings, so f[1] to f[4] are always present.
        f.resize(5);
        int64_t base = hkr;
        bool known = false;
        const platform::RegRoot root = RootOf(f[0], &known);
        // A named root replaces the HKR key; a root that is none of the three known ones nor HKR
        // skips the line.
        if (known)
          base = RegistryStore::RootId(root);
        else if (!EqualsFolded(f[0], "HKR"))
          continue;
        int64_t key = base;
        // HKR with no driver key (hkr 0, as in a plain section run) is skipped; a non-empty subkey
        // is created under the base, and a failure skips the line.
        if (base == 0 || (!f[1].empty() && store.CreateKey(base, f[1], &key, nullptr) != 0))
          continue;
        // Base 0 reads hex or decimal: flags "0x00010001" with value "5" store DWORD 5, while
        // empty or other flags store the value as a string.
        const unsigned long flags = std::strtoul(f[3].c_str(), nullptr, 0);
        const RegValue value =
            (flags & 0x10001) == 0x10001
                ? RegValue::Dword(static_cast<uint32_t>(std::strtoul(f[4].c_str(), nullptr, 0)))
                : RegValue::String(f[4]);
        store.SetValue(key, f[2], value);
      }
    }
  }
}

std::string InfFolderPath(const VirtualPc& pc) {
  return pc.facts().windows_dir + "\\inf\\";
}

// The driver of a device as it is written now or at the next boot.
nlohmann::json DeviceDriverState(VirtualPc& pc,
                                 const LoadedInf& loaded,
                                 const ModelChoice& choice,
                                 const std::string& ddinstall,
                                 const std::string& oem_name,
                                 const std::string& instance_id) {
  const InfDriverVer ver = loaded.inf.DriverVer();
  const std::string class_guid = ToUpperAscii(loaded.inf.Value("Version", "ClassGUID"));
  const std::string base = choice.model.install_section;
  nlohmann::json state;
  state["instance_id"] = instance_id;
  state["class_guid"] = class_guid;
  state["driver"] = {{"provider", loaded.inf.Provider()},
                     {"version", ver.version},
                     {"inf_path", oem_name},
                     {"inf_section", ddinstall},
                     {"inf_section_ext", ddinstall.substr(std::min(base.size(), ddinstall.size()))},
                     {"matching_device_id", ToLowerAscii(choice.matched_id)},
                     {"description", choice.model.description},
                     {"date", ver.date}};
  state["enum"] = {{"Mfg", choice.maker.name},
                   {"DeviceDesc", choice.model.description},
                   {"Class", loaded.inf.Value("Version", "Class")},
                   {"ClassGUID", class_guid}};
  state["properties"] = {{"driver_date", ver.date},
                         {"driver_version", ver.version},
                         {"driver_description", choice.model.description},
                         {"matching_device_id", ToLowerAscii(choice.matched_id)},
                         {"driver_provider", loaded.inf.Provider()},
                         {"manufacturer", choice.maker.name},
                         {"install_date", LocalDateText(pc, NowFileTime())}};
  state["ddinstall"] = ddinstall;
  return state;
}

// Installs the chosen model on one device.
uint32_t InstallOnDevice(VirtualPc& pc,
                         const LoadedInf& loaded,
                         const ModelChoice& choice,
                         const std::string& instance_id,
                         const std::string& oem_name,
                         SetupLog& log,
                         bool* reboot) {
  // Section resolution and copy planning come first, so a missing section or source file returns
  // before any file or registry value is written.
  const std::string ddinstall = DecoratedSection(pc, loaded.inf, choice.model.install_section);
  if (ddinstall.empty())
    return kSetupErrorSectionNotFound;
  std::vector<FileCopy> copies;
  if (const uint32_t error = PlanCopies(pc, loaded, ddinstall, &copies); error != 0)
    return error;
  log.Line("dvi: Selected driver installs from section [" + ddinstall + "] in '" + loaded.path +
           "'.");
  const bool files_later = CarryOutCopies(pc, copies, log);
  nlohmann::json state = DeviceDriverState(pc, loaded, choice, ddinstall, oem_name, instance_id);
  // A device in "seen_after_reboot" also defers activation, but only files in use make the caller
  // ask for a reboot.
  const bool later = files_later || SeenOnlyAfterReboot(pc, instance_id);
  MachineTransaction transaction(pc);
  // A deferred install stores the state for the next boot and skips AddReg; an immediate one
  // activates first so HKR lines land in the new driver key.
  if (later) {
    DeferActivation(pc, state);
    log.Line("dvi: Device install finished; the driver is active after the next restart.");
  } else {
    const int64_t driver_key = ActivateDriver(pc, state);
    ApplyAddReg(pc, loaded.inf, ddinstall, driver_key);
    log.Line("dvi: Install Device: Starting device '" + instance_id + "'.");
  }
  transaction.Commit();
  *reboot = *reboot || files_later;
  return 0;
}

}  // namespace

std::string StageInf(VirtualPc& pc, std::string_view inf_path, uint32_t* error) {
  LoadedInf loaded;
  *error = LoadInf(pc, inf_path, &loaded);
  if (*error != 0)
    return {};
  const std::string folder = NativeFromWindows(InfFolderPath(pc));
  std::error_code ec;
  fs::create_directories(folder, ec);
  int highest = -1;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    // Only names of the exact form "oemN.inf" count: sscanf also accepts "oem01.inf" or
    // "oem1.infx", so the rebuilt name must match as well.
    const std::string name = ToLowerAscii(entry.path().filename().string());
    int number = -1;
    if (std::sscanf(name.c_str(), "oem%d.inf", &number) != 1 ||
        name != "oem" + std::to_string(number) + ".inf")
      continue;
    highest = std::max(highest, number);
    std::string bytes;
    // An INF with identical bytes already staged keeps its name and nothing is written.
    if (ReadHostFile(entry.path().string(), &bytes) && bytes == loaded.bytes)
      return name;
  }
  // The new number follows the highest seen: "oem0.inf" and "oem3.inf" present give "oem4.inf"; an
  // empty folder gives "oem0.inf".
  const std::string name = "oem" + std::to_string(highest + 1) + ".inf";
  std::ofstream(folder + "/" + name, std::ios::binary) << loaded.bytes;
  return name;
}

SetupOutcome UpdateDriverForDevices(VirtualPc& pc,
                                    const SetupCaller& caller,
                                    std::string_view hardware_id,
                                    std::string_view inf_path) {
  SetupOutcome outcome;
  SetupLog log(pc,
               "Device Install (UpdateDriverForPlugAndPlayDevices) - " + std::string(hardware_id));
  log.Line("ndv: INF path: " + std::string(inf_path));
  // Only a WOW64 caller on a 64-bit PC is refused, before the INF is read.
  if (caller.wow64 && pc.facts().is_64bit) {
    outcome.error = kSetupErrorInWow64;
    return log.End(outcome);
  }
  LoadedInf loaded;
  if ((outcome.error = LoadInf(pc, inf_path, &loaded)) != 0)
    return log.End(outcome);
  std::vector<PresentDevice> matching;
  for (PresentDevice& device : PresentDevices(pc)) {
    // A device qualifies when any of its hardware or compatible IDs equals the requested one,
    // case-insensitively.
    for (const std::string& id : device.ids) {
      if (EqualsFolded(id, hardware_id)) {
        matching.push_back(device);
        break;
      }
    }
  }
  if (matching.empty()) {
    outcome.error = kSetupErrorNoSuchDevinst;
    return log.End(outcome);
  }
  bool platform_found = false;
  ModelChoice choice;
  // The model is chosen once, for the requested ID alone, and used on every matching device.
  if (!ChooseModel(pc, loaded.inf, {std::string(hardware_id)}, &choice, &platform_found)) {
    outcome.error = kSetupErrorNoCompatDrivers;
    return log.End(outcome);
  }
  if (UnsignedRefused(pc, loaded.inf)) {
    outcome.error = kSetupErrorNoCatalogForOemInf;
    return log.End(outcome);
  }
  const std::string oem_name = StageInf(pc, inf_path, &outcome.error);
  log.Line("sto: Driver package staged as '" + InfFolderPath(pc) + oem_name + "'.");
  // Devices are installed in order; the first failure stops the loop and its error is returned,
  // while earlier devices keep their new driver.
  for (const PresentDevice& device : matching) {
    log.Line("ndv: Installing on device '" + device.instance_id + "'.");
    outcome.error =
        InstallOnDevice(pc, loaded, choice, device.instance_id, oem_name, log, &outcome.reboot);
    if (outcome.error != 0)
      break;
  }
  return log.End(outcome);
}

SetupOutcome InstallDriverPackage(VirtualPc& pc,
                                  const SetupCaller& caller,
                                  std::string_view inf_path) {
  SetupOutcome outcome;
  SetupLog log(pc, "Device Install (DiInstallDriver) - " + std::string(inf_path));
  if (caller.wow64 && pc.facts().is_64bit) {
    outcome.error = kSetupErrorInWow64;
    return log.End(outcome);
  }
  LoadedInf loaded;
  if ((outcome.error = LoadInf(pc, inf_path, &loaded)) != 0)
    return log.End(outcome);
  // An INF with no models section for this platform is rejected before it is staged.
  if (!AnyModelsForPlatform(pc, loaded.inf)) {
    outcome.error = kSetupErrorNoCompatDrivers;
    return log.End(outcome);
  }
  if (UnsignedRefused(pc, loaded.inf)) {
    outcome.error = kSetupErrorNoCatalogForOemInf;
    return log.End(outcome);
  }
  // Staging comes before any device is examined, so the INF stays staged even when no present
  // device matches.
  const std::string oem_name = StageInf(pc, inf_path, &outcome.error);
  log.Line("sto: Driver package staged as '" + InfFolderPath(pc) + oem_name + "'.");
  for (const PresentDevice& device : PresentDevices(pc)) {
    bool platform_found = false;
    ModelChoice choice;
    // Each device gets its own choice from its IDs in preference order; devices no model matches
    // are skipped.
    if (!ChooseModel(pc, loaded.inf, device.ids, &choice, &platform_found))
      continue;
    log.Line("ndv: Installing on device '" + device.instance_id + "'.");
    outcome.error =
        InstallOnDevice(pc, loaded, choice, device.instance_id, oem_name, log, &outcome.reboot);
    if (outcome.error != 0)
      break;
  }
  return log.End(outcome);
}

bool ActualSectionToInstall(VirtualPc& pc,
                            std::string_view inf_path,
                            std::string_view section,
                            std::string* actual,
                            uint32_t* error) {
  LoadedInf loaded;
  *error = LoadInf(pc, inf_path, &loaded);
  if (*error != 0)
    return false;
  *actual = DecoratedSection(pc, loaded.inf, section);
  *error = actual->empty() ? kSetupErrorSectionNotFound : 0;
  return !actual->empty();
}

// No WOW64 check and no device state here; only files and registry values of the section are
// applied.
SetupOutcome RunInfSection(VirtualPc& pc, std::string_view inf_path, std::string_view section) {
  SetupOutcome outcome;
  SetupLog log(pc, "Install Section (" + std::string(section) + ") - " + std::string(inf_path));
  LoadedInf loaded;
  if ((outcome.error = LoadInf(pc, inf_path, &loaded)) != 0)
    return log.End(outcome);
  const std::string actual = DecoratedSection(pc, loaded.inf, section);
  if (actual.empty()) {
    outcome.error = kSetupErrorSectionNotFound;
    return log.End(outcome);
  }
  std::vector<FileCopy> copies;
  if ((outcome.error = PlanCopies(pc, loaded, actual, &copies)) != 0)
    return log.End(outcome);
  outcome.reboot = CarryOutCopies(pc, copies, log);
  MachineTransaction transaction(pc);
  // With no driver key, AddReg lines rooted at HKR are skipped.
  ApplyAddReg(pc, loaded.inf, actual, 0);
  transaction.Commit();
  return log.End(outcome);
}

}  // namespace tav::vpc
