// The verification that runs after each INF installation method
// (IsAnyDeviceUpdated) over a package of 20 devices whose drivers have 200
// files each, next to the bare cost of what it is made of, measured in the
// same run: reading the same devices' properties and driver parameters and
// hashing the same files. Both run once to warm up, then 9 times in turns;
// the medians compare.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/bench_machine.h"
#include "core/file_utils.h"
#include "core/ini_file.h"
#include "core/log_engine.h"
#include "core/md5.h"
#include "devices/device_list.h"
#include "devices/device_lookup.h"
#include "devices/device_properties.h"
#include "install/device_snapshot.h"
#include "platform/device_manager.h"
#include "tests/support/pc_setup.h"

namespace {

// With kFiles, this makes 20 × 200 = 4000 files written once and hashed by every pass.
constexpr int kDevices = 20;
constexpr int kFiles = 200;

// For i = 3 this gives "PCI\\VEN_8086&DEV_B103&SUBSYS_04AA1028&REV_04\\3&1&0&3". The same string
// is the profile's instance_id, the TDevice enum_key and the FindDevice key, so all three must
// stay in step.
std::string InstanceId(int i) {
  return "PCI\\VEN_8086&DEV_B" + std::to_string(100 + i) + "&SUBSYS_04AA1028&REV_04\\3&1&0&" +
         std::to_string(i);
}

std::string FileName(int device, int file) {
  return "bench" + std::to_string(device) + "_" + std::to_string(file) + ".sys";
}

// Parent folders are created first, since the stream alone does not create them.
void WriteHostFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Appends to the default profile's devices rather than replacing them. Each inf_path "benchN.inf"
// must match the INF that WriteDriverFiles writes and the inf_path.initial set in Devices.
std::string Profile() {
  nlohmann::json profile = nlohmann::json::parse(tav::testing::DefaultProfileText());
  for (int i = 0; i < kDevices; ++i) {
    const std::string id = "PCI\\VEN_8086&DEV_B" + std::to_string(100 + i);
    profile["devices"].push_back({{"instance_id", InstanceId(i)},
                                  {"class", "System"},
                                  {"hardware_ids", {id}},
                                  {"description", "Bench device " + std::to_string(i)},
                                  {"manufacturer", "Intel"},
                                  {"driver",
                                   {{"provider", "Intel"},
                                    {"version", "1.2.3." + std::to_string(i)},
                                    {"date", "2014-05-01"},
                                    {"inf_path", "bench" + std::to_string(i) + ".inf"},
                                    {"inf_section", "Install"},
                                    {"description", "Bench device " + std::to_string(i)}}},
                                  {"properties", {{"install_date", "2015-01-01 10:00:00"}}}});
  }
  return profile.dump();
}

// Each device's INF and its 200 files of 4 KB, in the native System32 (the
// verification reads it with the file-system redirection off).
void WriteDriverFiles(const tav::bench::BenchMachine& machine) {
  // Every driver file gets the same 4096 bytes of 'd'.
  const std::string content(4096, 'd');
  const std::string drivers = machine.Host("C:\\Windows") + "/System32/drivers/";
  for (int i = 0; i < kDevices; ++i) {
    // The INF's [Files] section lists each of the device's 200 files, one per line after the
    // header.
    std::string inf =
        "[Version]\r\nSignature=\"$Windows NT$\"\r\n[DestinationDirs]\r\nDefaultDestDir=12\r\n"
        "[Install]\r\nCopyFiles=Files\r\n[Files]\r\n";
    for (int f = 0; f < kFiles; ++f) {
      inf += FileName(i, f) + "\r\n";
      WriteHostFile(drivers + FileName(i, f), content);
    }
    // Each INF goes under C:\Windows\inf, named by the device index, as the profile's inf_path
    // expects.
    WriteHostFile(machine.Host("C:\\Windows\\inf\\bench" + std::to_string(i) + ".inf"), inf);
  }
}

// One TDevice per profile device, with initial INF path and section equal to the profile's driver
// values. device_section is the index as text, matching input.section in BareReads.
tav::TDeviceList Devices() {
  tav::TDeviceList devices;
  for (int i = 0; i < kDevices; ++i) {
    auto d = std::make_unique<tav::TDevice>();
    d->name = "Bench device " + std::to_string(i);
    d->enum_key = InstanceId(i);
    d->device_section = std::to_string(i);
    d->inf_path.initial = "bench" + std::to_string(i) + ".inf";
    d->inf_section.initial = "Install";
    d->is_connected_initial = true;
    devices.push_back(std::move(d));
  }
  return devices;
}

// Times one IsAnyDeviceUpdated call over the given list; its result is ignored.
double Verification(tav::TDeviceList& devices) {
  const double start = tav::bench::Seconds();
  tav::IsAnyDeviceUpdated(devices);
  return tav::bench::Seconds() - start;
}

// The same properties read and the same files hashed, nothing else.
double BareReads() {
  const double start = tav::bench::Seconds();
  tav::platform::DeviceInfoSet set;
  set.CreateForAllDevices();
  tav::TMemIniFile ini;
  for (int i = 0; i < kDevices; ++i) {
    tav::FoundDevice found;
    // A device the set does not hold is skipped, so that round does less work than the
    // verification.
    if (!tav::FindDevice(set, InstanceId(i), &found))
      continue;
    tav::DeviceSectionInput input;
    input.device = {&set, found.element};
    input.instance_id = InstanceId(i);
    input.index = found.index;
    input.section = std::to_string(i);
    // The section is written into the in-memory INI first, then that same INI is passed to
    // GetDriverParameters.
    tav::WriteDeviceSection(input, &ini);
    tav::DriverParameters parameters;
    tav::GetDriverParameters(set, InstanceId(i), &ini, &parameters);
    // Redirection stays off for one device's 200 hashes, and the saved value is restored before
    // the next device.
    void* saved = tav::XFile::DisableWow64Redirection();
    for (int f = 0; f < kFiles; ++f) {
      tav::Md5Digest digest;
      // The digest is discarded; only the hashing time counts.
      tav::MD5File("C:\\Windows\\System32\\drivers\\" + FileName(i, f), &digest);
    }
    tav::XFile::RevertWow64Redirection(saved);
  }
  return tav::bench::Seconds() - start;
}

}  // namespace

int main() {
  std::printf("building a virtual PC with %d devices of %d driver files each...\n", kDevices,
              kFiles);
  tav::bench::BenchMachine machine(Profile());
  if (!machine.ok())
    return 1;
  WriteDriverFiles(machine);
  // Built once and reused by every verification run, so the hashes read afterwards are those left
  // by the last run.
  tav::TDeviceList devices = Devices();
  // One of each first: the files are read into the cache, the statements prepared.
  Verification(devices);
  BareReads();
  constexpr int kRuns = 9;
  std::vector<double> checks, bare;
  for (int run = 0; run < kRuns; ++run) {
    bare.push_back(BareReads());
    checks.push_back(Verification(devices));
  }
  // Divides each device's files_hash.current length by 32, the length of one MD5 digest in hex.
  // 200 hashed files give 6400 characters, which counts as 200.
  size_t hashed = 0;
  for (const auto& d : devices)
    hashed += d->files_hash.current.size() / 32;
  tav::XLog::Stop();
  std::printf("files hashed by one check: %zu\n", hashed);
  const double check = tav::bench::MedianOf(checks), reads = tav::bench::MedianOf(bare);
  std::printf("IsAnyDeviceUpdated, %d devices x %d files: %.1f ms (median of %d)\n", kDevices,
              kFiles, check * 1000, kRuns);
  std::printf("bare property reads and file hashing of the same: %.1f ms (median, in turns)\n",
              reads * 1000);
  // 1.50 would mean the verification takes half again as long as its bare reads and hashing.
  std::printf("ratio %.2f (goal: at most 1.50)\n", check / reads);
  return 0;
}
