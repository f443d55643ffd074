/*
 * Opens, creates and describes a virtual PC kept in a host folder that holds machine.json,
 * machine.db and a drives tree. Create validates the profile, writes machine.json and runs setup
 * in a fresh instance, undoing its work on failure. Open reads an existing folder and tops up any
 * missing system programs. Machine facts are cached in machine_state, keyed by a stamp of
 * machine.json, and the full profile is parsed lazily, once. State and SetState give a name/value
 * store under the database mutex, and the boot time is cached in an atomic.
 */
#include "vpc/virtual_pc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text.h"
#include "vpc/database/machine_database.h"
#include "vpc/devices/device_faults.h"
#include "vpc/setup/virtual_pc_setup.h"

namespace tav::embedded {
extern const std::string_view DefaultMachineProfile;
}

namespace tav::vpc {

namespace fs = std::filesystem;

std::unique_ptr<VirtualPc> VirtualPc::Open(const std::string& root, std::string* error) {
  auto pc = std::unique_ptr<VirtualPc>(new VirtualPc());
  if (!pc->OpenFolder(root, error))
    return nullptr;
  std::string ignored;
  // A failure to write a system program does not stop the PC from opening.
  WriteSystemPrograms(*pc, &ignored);
  return pc;
}

std::string VirtualPc::DefaultRoot() {
  std::string base;
  // With HOME set to /home/u and no XDG_DATA_HOME, the root is
  // /home/u/.local/share/tavrolin/default-pc.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.local/share";
  } else {
    base = "/tmp";
  }
  return base + "/tavrolin/default-pc";
}

std::string_view VirtualPc::DefaultProfile() {
  return embedded::DefaultMachineProfile;
}

namespace {

// Removes what a failed creation made; the folder was empty or missing before.
void Undo(const std::string& root, bool folder_existed) {
  std::error_code ec;
  // A folder that existed before was empty, so clearing its contents restores it while keeping the
  // folder itself.
  if (!folder_existed) {
    fs::remove_all(root, ec);
    return;
  }
  for (const auto& entry : fs::directory_iterator(root, ec))
    fs::remove_all(entry.path(), ec);
}

}  // namespace

bool VirtualPc::Create(const std::string& root, std::string_view profile_json, std::string* error) {
  // Parsed without exceptions, and the facts are checked before anything is written to disk.
  nlohmann::json profile = nlohmann::json::parse(profile_json, nullptr, false);
  if (profile.is_discarded()) {
    *error = "the profile is not valid JSON";
    return false;
  }
  MachineFacts facts;
  if (!ParseMachineFacts(profile, &facts, error))
    return false;

  std::error_code ec;
  const bool folder_existed = fs::exists(root, ec);
  // Only a missing folder or an existing empty one is accepted.
  if (folder_existed && !fs::is_empty(root, ec)) {
    *error = root + " exists and is not empty";
    return false;
  }
  fs::create_directories(root, ec);
  if (ec) {
    *error = "cannot create " + root + ": " + ec.message();
    return false;
  }
  bool ok = false;
  try {
    ok = WriteAndSetUp(root, profile, error);
  } catch (const nlohmann::json::exception& e) {
    // A profile entry of the wrong type (a text where a number belongs).
    *error = std::string("the profile has a value of the wrong type: ") + e.what();
  }
  if (!ok)
    Undo(root, folder_existed);
  return ok;
}

bool VirtualPc::WriteAndSetUp(const std::string& root,
                              const nlohmann::json& profile,
                              std::string* error) {
  {
    // machine.json must be on disk first because OpenFolder refuses a folder without it. The block
    // closes the stream before the file is read.
    std::ofstream out(fs::path(root) / "machine.json", std::ios::binary);
    out << profile.dump(2) << "\n";
    if (!out) {
      *error = "cannot write machine.json";
      return false;
    }
  }
  VirtualPc pc;
  if (!pc.OpenFolder(root, error))
    return false;
  return SetUpNewMachine(&pc, error);
}

namespace {

constexpr const char* kKeptFacts = "profile_facts";

// machine.json's text; false when it is missing.
bool ReadProfileText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  *text = buffer.str();
  return true;
}

// What the kept facts were read from: the text's length and hash, so that
// any edit is seen (file times tick too coarsely for an edit made at once).
std::string ProfileStamp(const std::string& text) {
  return std::to_string(text.size()) + ":" + std::to_string(std::hash<std::string>{}(text));
}

}  // namespace

// Every process of the PC opens it, the PC's reg.exe and regedit.exe once
// per call, and most of them never look at the device list that makes up
// most of machine.json: the facts are kept in the machine database with the
// file's stamp, and the whole profile is read when it is first asked for.
bool VirtualPc::OpenFolder(const std::string& root, std::string* error) {
  std::error_code ec;
  root_ = fs::absolute(root, ec).lexically_normal().string();
  // Trailing slashes are trimmed so that "/x/pc/" and "/x/pc" give the same root, but "/" itself
  // is kept.
  while (root_.size() > 1 && root_.back() == '/')
    root_.pop_back();
  std::string text;
  if (!ReadProfileText(root_ + "/machine.json", &text)) {
    *error = root_ + " is not a virtual PC (no machine.json)";
    return false;
  }
  const std::string stamp = ProfileStamp(text);
  const std::string database = root_ + "/machine.db";
  const bool opened = fs::exists(database, ec);
  // An existing database is opened first so the kept facts can be checked against the stamp before
  // the profile is parsed.
  if (opened && !database_->Open(database, error))
    return false;
  if (!opened || !LoadKeptFacts(stamp)) {
    // Filling profile_ through the same once flag means profile() later reuses this parse instead
    // of reading the file again.
    std::call_once(profile_once_, [&] { profile_ = nlohmann::json::parse(text, nullptr, false); });
    if (profile().is_discarded()) {
      *error = root_ + "/machine.json is not valid JSON";
      return false;
    }
    if (!ParseMachineFacts(profile(), &facts_, error))
      return false;
    // A new machine.db is only created once the profile has parsed into valid facts.
    if (!opened && !database_->Open(database, error))
      return false;
    KeepFacts(stamp);
  }
  LoadBootTime();
  return true;
}

const nlohmann::json& VirtualPc::profile() const {
  std::call_once(profile_once_, [this] {
    std::string text;
    ReadProfileText(root_ + "/machine.json", &text);
    // An unreadable file leaves text empty, which parses as discarded JSON rather than throwing.
    profile_ = nlohmann::json::parse(text, nullptr, false);
  });
  return profile_;
}

bool VirtualPc::LoadKeptFacts(const std::string& stamp) {
  const nlohmann::json kept = nlohmann::json::parse(State(kKeptFacts), nullptr, false);
  // A missing or changed stamp forces a full parse. For example, adding one character changes the
  // length part from "1234:" to "1235:".
  if (!kept.is_object() || kept.value("stamp", "") != stamp)
    return false;
  MachineFacts facts;
  std::string ignored;
  if (!ParseMachineFacts(kept.value("profile", nlohmann::json::object()), &facts, &ignored))
    return false;
  facts_ = std::move(facts);
  return true;
}

void VirtualPc::KeepFacts(const std::string& stamp) {
  nlohmann::json facts_source = profile();
  // LoadKeptFacts later parses this trimmed copy in place of machine.json.
  facts_source.erase("devices");
  SetState(kKeptFacts, nlohmann::json{{"stamp", stamp}, {"profile", facts_source}}.dump());
}

VirtualPc::VirtualPc()
    : database_(std::make_unique<MachineDatabase>()),
      fault_strikes_(std::make_unique<FaultStrikes>()) {}

VirtualPc::~VirtualPc() = default;

void VirtualPc::CloseDatabase() {
  database_->Close();
}

std::string VirtualPc::DriveRoot(char letter) const {
  // Letters match in either case. A letter not among the facts' drives gives an empty string,
  // which callers test for.
  const char upper = AsciiUpper(letter);
  for (const Drive& d : facts_.drives) {
    if (d.letter == upper)
      return root_ + "/drives/" + std::string(1, upper);
  }
  return {};
}

std::string VirtualPc::RunFolder(std::string_view kind) const {
  const std::string folder = root_ + "/run/" + std::string(kind);
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

std::string VirtualPc::State(std::string_view name) const {
  std::lock_guard<std::recursive_mutex> lock(database_->mutex());
  sqlite3_stmt* stmt = database_->Statement("SELECT value FROM machine_state WHERE name=?1");
  BindText(stmt, 1, name);
  std::string value;
  // A name with no row gives an empty string.
  if (sqlite3_step(stmt) == SQLITE_ROW) {
    value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  }
  sqlite3_reset(stmt);
  return value;
}

void VirtualPc::SetState(std::string_view name, std::string_view value) {
  std::lock_guard<std::recursive_mutex> lock(database_->mutex());
  sqlite3_stmt* stmt = database_->Statement(
      "INSERT INTO machine_state(name, value) VALUES(?1, ?2) "
      "ON CONFLICT(name) DO UPDATE SET value=excluded.value");
  BindText(stmt, 1, name);
  BindText(stmt, 2, value);
  sqlite3_step(stmt);
  sqlite3_reset(stmt);
}

uint64_t VirtualPc::BootTimeMs() {
  // Zero means not loaded yet. LoadBootTime stores 1 when no boot time was saved, so later calls
  // skip the database.
  if (const uint64_t boot = boot_ms_.load(std::memory_order_acquire))
    return boot;
  LoadBootTime();
  return boot_ms_.load(std::memory_order_acquire);
}

void VirtualPc::LoadBootTime() {
  std::lock_guard<std::recursive_mutex> lock(database_->mutex());
  // Checked again under the mutex, so two threads loading at once read the state only once.
  if (boot_ms_.load() != 0)
    return;
  const std::string boot = State("boot_time_ms");
  boot_ms_.store(boot.empty() ? 1 : std::strtoull(boot.c_str(), nullptr, 10),
                 std::memory_order_release);
}

void VirtualPc::SetBootTimeMs(uint64_t unix_ms) {
  std::lock_guard<std::recursive_mutex> lock(database_->mutex());
  // Persisted in machine_state so that a reopened PC's LoadBootTime finds it; the cache is updated
  // under the same lock.
  SetState("boot_time_ms", std::to_string(unix_ms));
  boot_ms_.store(unix_ms, std::memory_order_release);
}

std::string ToolFolder() {
  // TAVROLIN_TOOLS overrides the folder. Otherwise it is the running executable's folder, or "."
  // when /proc/self/exe cannot be read.
  if (const char* env = std::getenv("TAVROLIN_TOOLS"); env && *env)
    return env;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

}  // namespace tav::vpc
