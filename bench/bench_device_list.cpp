// The device list of a 500-device virtual PC: GenerateDevicesList end to end,
// next to the bare platform reads it is made of (enumerating the devices and
// reading their registry properties), measured in the same run: the two in
// turns, the medians compared.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/bench_machine.h"
#include "core/log_engine.h"
#include "devices/device_list.h"
#include "platform/device_manager.h"
#include "tests/support/pc_setup.h"

namespace {

// Each round lists and reads all 500 devices, so per-device costs show up 500-fold in both
// timings.
constexpr int kDevices = 500;

// The default profile with its device array replaced by 500 synthetic PCI devices. Classes cycle
// through the seven names, and every tenth device (i % 10 == 0) is marked not present. For
// example, i = 26 gives dev "001A", class "Display", present true.
std::string Profile() {
  nlohmann::json profile = nlohmann::json::parse(tav::testing::DefaultProfileText());
  const char* classes[] = {"Net", "MEDIA", "USB", "HIDClass", "System", "Display", "DiskDrive"};
  nlohmann::json devices = nlohmann::json::array();
  for (int i = 0; i < kDevices; ++i) {
    char dev[8];
    // Four hex digits plus the terminator fit in 8 bytes; the largest index, 499, prints as
    // "01F3".
    std::snprintf(dev, sizeof dev, "%04X", i);
    const std::string id = std::string("PCI\\VEN_8086&DEV_") + dev + "&SUBSYS_04AA1028&REV_04";
    devices.push_back({{"instance_id", id + "\\3&11583659&0&" + std::to_string(i)},
                       {"class", classes[i % 7]},
                       {"hardware_ids", {id, std::string("PCI\\VEN_8086&DEV_") + dev}},
                       {"compatible_ids", {"PCI\\VEN_8086&CC_020000", "PCI\\VEN_8086"}},
                       {"description", "Device number " + std::to_string(i)},
                       {"manufacturer", "Intel"},
                       {"present", i % 10 != 0},
                       {"driver",
                        {{"provider", "Intel"},
                         {"version", "1.2.3." + std::to_string(i)},
                         {"date", "2014-05-01"},
                         {"inf_path", "oem" + std::to_string(i) + ".inf"},
                         {"inf_section", "Install"},
                         {"description", "Device number " + std::to_string(i)}}},
                       {"properties", {{"install_date", "2015-01-01 10:00:00"}}}});
  }
  // Assigning replaces any devices the default profile already had, so exactly kDevices exist.
  profile["devices"] = devices;
  return profile.dump();
}

// Enumerates by rising index until EnumDeviceInfo fails, and reads each device's instance ID,
// registry properties and node status. Every result is discarded; only the elapsed seconds are
// returned.
double BareReads() {
  const double start = tav::bench::Seconds();
  tav::platform::DeviceInfoSet set;
  set.CreateForAllDevices();
  for (uint32_t i = 0;; ++i) {
    tav::platform::DeviceInfoData element;
    if (!set.EnumDeviceInfo(i, &element))
      break;
    std::string id;
    set.GetDeviceInstanceId(element, &id);
    tav::platform::PropertyValue value;
    // Codes 0 through 0x22 inclusive make 35 property reads per device, all into the same value.
    for (uint32_t p = 0; p <= 0x22; ++p)
      set.GetDeviceRegistryProperty(element, p, &value);
    uint32_t status = 0, problem = 0;
    tav::platform::GetDevNodeStatus(element.dev_inst, &status, &problem);
  }
  return tav::bench::Seconds() - start;
}

}  // namespace

int main() {
  std::printf("building a virtual PC with %d devices...\n", kDevices);
  // The profile is built before the machine; if the machine is not ok, the program exits with 1
  // before anything is timed.
  tav::bench::BenchMachine machine(Profile());
  if (!machine.ok())
    return 1;
  // One of each first: the statements are prepared and the caches filled.
  tav::GenerateDevicesList("Devices.ini");
  // The warm-up result is discarded, so its timing never reaches a median.
  BareReads();
  constexpr int kRounds = 9;
  std::vector<double> lists, bares;
  // Each round takes one bare sample and then one list, so both series are interleaved across the
  // same stretch of the run.
  for (int round = 0; round < kRounds; ++round) {
    bares.push_back(BareReads());
    const double start = tav::bench::Seconds();
    tav::GenerateDevicesList("Devices.ini");
    lists.push_back(tav::bench::Seconds() - start);
  }
  tav::XLog::Stop();
  const double list = tav::bench::MedianOf(lists), bare = tav::bench::MedianOf(bares);
  std::printf("GenerateDevicesList, %d devices: %.1f ms per list (%.0f devices/s), median of %d\n",
              kDevices, list * 1000, kDevices / list, kRounds);
  std::printf("bare platform reads of the same devices: %.1f ms, median of %d in turns\n",
              bare * 1000, kRounds);
  // Above 1 means the list costs more than the bare reads: 15 ms against 10 ms gives 1.50, the
  // goal's limit.
  std::printf("ratio %.2f (goal: at most 1.50)\n", list / bare);
  return 0;
}
