// The virtual PC: a folder that holds a simulated Windows machine, on which
// the Linux implementation of every platform interface works.
//
//   machine.json   the machine's profile (OS facts, drives, locale, ...)
//   machine.db     the machine database: the registry, device nodes, tasks,
//                  registered message names, machine state (boot time)
//   drives/C/...   the drives, each a folder (Windows, Program Files, Users)
//   run/           mutexes, windows and processes of the running programs
//
// The process works on one virtual PC at a time (current_pc.h): the one
// named by the environment variable TAVROLIN_MACHINE, or else the default PC
// under the user's data folder, created on first use from the bundled profile.
#pragma once

#include <atomic>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vpc/machine_facts.h"

namespace tav::vpc {

class FaultStrikes;
class MachineDatabase;

class VirtualPc {
 public:
  // Opens the PC at root; null with a reason when it is not a virtual PC.
  static std::unique_ptr<VirtualPc> Open(const std::string& root, std::string* error);
  // Creates a PC at root from a profile (JSON text). The folder must be empty
  // or missing.
  static bool Create(const std::string& root, std::string_view profile_json, std::string* error);
  // The root of the default PC and the profile it is created from.
  static std::string DefaultRoot();
  static std::string_view DefaultProfile();

  const std::string& root() const { return root_; }
  const MachineFacts& facts() const { return facts_; }
  // The whole of machine.json, read on first use (discarded when it no
  // longer parses).
  const nlohmann::json& profile() const;

  // The machine database, for the stores of vpc/ (machine_transaction.h
  // groups changes; the stores' own headers say what they keep there).
  MachineDatabase& database() const { return *database_; }
  // How often the profile's device faults struck (devices/device_faults.h).
  FaultStrikes& fault_strikes() const { return *fault_strikes_; }

  // Host folder of a drive letter; empty when the PC has no such drive.
  std::string DriveRoot(char letter) const;
  // The folder for run-time objects of a kind ("mutex", "windows", ...).
  std::string RunFolder(std::string_view kind) const;

  // When the PC last booted (Unix milliseconds); read when the PC is opened.
  uint64_t BootTimeMs();
  // Boots the PC anew: the tick count starts again from 0.
  void SetBootTimeMs(uint64_t unix_ms);

  // Machine state kept in the database.
  std::string State(std::string_view name) const;
  void SetState(std::string_view name, std::string_view value);

  ~VirtualPc();
  // Frees the machine database's files; the PC must not be used afterwards.
  void CloseDatabase();

 private:
  VirtualPc();
  bool OpenFolder(const std::string& root, std::string* error);
  // The facts kept for machine.json as it is stamped now; false when none.
  bool LoadKeptFacts(const std::string& stamp);
  void KeepFacts(const std::string& stamp);
  static bool WriteAndSetUp(const std::string& root,
                            const nlohmann::json& profile,
                            std::string* error);

  std::string root_;
  mutable std::once_flag profile_once_;
  mutable nlohmann::json profile_;
  MachineFacts facts_;
  std::unique_ptr<MachineDatabase> database_;
  std::unique_ptr<FaultStrikes> fault_strikes_;
  void LoadBootTime();

  // Read when the PC is opened and changed only by SetBootTimeMs: the clock
  // reads it without the database's lock, which the log engine would
  // otherwise take under its own while a burst of registry reads holds the
  // database and logs.
  std::atomic<uint64_t> boot_ms_{0};
};

// The host folder of the tools that come with the program (tavrolin-vpc), by
// default the folder of the running executable.
std::string ToolFolder();

}  // namespace tav::vpc
