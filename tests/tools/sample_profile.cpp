/*
 * Builds, as nlohmann JSON, the profile of a sample Windows 7 SP1 64-bit PC: its OS fields, a
 * driver-setup flag and an array of device records. Helpers in the anonymous namespace build the
 * repeated record shapes: Driver fills a device's driver block, Chipset derives an Intel PCI
 * function's ids from a four-character device code, ServicedChipset adds a service to such a
 * record, and MicrosoftDevice gives an inbox device a single hardware id. SampleCatalogProfile
 * appends their results, plus records written out in full for devices that fit none of these
 * shapes, and builds a new object on each call.
 */
#include "tests/tools/sample_profile.h"

#include <string>

namespace tav::testing {

namespace {

using nlohmann::json;

// Every driver block built here names the same INF path and section, so records differ only by
// provider, version, date and description.
json Driver(const std::string& provider,
            const std::string& version,
            const std::string& date,
            const std::string& description) {
  return {{"provider", provider},   {"version", version},       {"date", date},
          {"inf_path", "oem3.inf"}, {"inf_section", "Install"}, {"description", description}};
}

// An Intel chipset function with Intel's own driver.
json Chipset(const std::string& dev, const std::string& name) {
  // The three hardware ids grow from this base, most specific first; for example dev "1C3A" gives
  // "PCI\VEN_8086&DEV_1C3A&SUBSYS_04AA1028&REV_04", then the same without REV_04, then the base
  // alone.
  const std::string reduced = "PCI\\VEN_8086&DEV_" + dev;
  // The instance id ends with dev.substr(2), so "1C3A" ends in "&0&3A"; dev needs at least two
  // characters or substr throws std::out_of_range.
  return {{"instance_id", reduced + "&SUBSYS_04AA1028&REV_04\\3&11583659&0&" + dev.substr(2)},
          {"class", "System"},
          {"hardware_ids",
           {reduced + "&SUBSYS_04AA1028&REV_04", reduced + "&SUBSYS_04AA1028", reduced}},
          {"compatible_ids", {"PCI\\VEN_8086&CC_060400", "PCI\\CC_0604"}},
          {"description", name},
          {"manufacturer", "Intel"},
          {"driver", Driver("Intel", "9.2.0.1030", "2011-07-27", name)}};
}

// A chipset function whose driver service is its own.
json ServicedChipset(const std::string& dev, const std::string& name, const std::string& service) {
  // Starts from the plain Chipset record and adds the "service" key, which Chipset never sets.
  json device = Chipset(dev, name);
  device["service"] = service;
  return device;
}

// Inbox devices get a Microsoft driver with a fixed version and date, one hardware id, and an
// explicit empty compatible_ids array rather than a missing key.
json MicrosoftDevice(const std::string& instance,
                     const std::string& id,
                     const std::string& name,
                     const std::string& manufacturer,
                     const char* cls) {
  return {{"instance_id", instance},
          {"class", cls},
          {"hardware_ids", {id}},
          {"compatible_ids", json::array()},
          {"description", name},
          {"manufacturer", manufacturer},
          {"driver", Driver("Microsoft", "6.1.7601.17514", "2006-06-21", name)}};
}

}  // namespace

// Devices are appended in a fixed order, so a device's index in "devices" is the same on every
// call.
json SampleCatalogProfile() {
  json devices = json::array();
  // Written out because, although it shares the chipset's vendor and subsystem, it has class Net
  // and its own driver.
  devices.push_back(
      {{"instance_id", "PCI\\VEN_8086&DEV_1502&SUBSYS_04AA1028&REV_04\\3&11583659&0&C8"},
       {"class", "Net"},
       {"hardware_ids",
        {"PCI\\VEN_8086&DEV_1502&SUBSYS_04AA1028&REV_04", "PCI\\VEN_8086&DEV_1502&SUBSYS_04AA1028",
         "PCI\\VEN_8086&DEV_1502"}},
       {"compatible_ids", {"PCI\\VEN_8086&CC_020000", "PCI\\CC_0200"}},
       {"description", "Intel(R) 82579LM Gigabit Network Connection"},
       {"manufacturer", "Intel"},
       {"driver", Driver("Intel", "11.15.16.0", "2011-10-21",
                         "Intel(R) 82579LM Gigabit Network Connection")}});
  // An HD Audio function: two hardware ids and two compatible ids, with no id reduced to vendor
  // and device alone.
  devices.push_back(
      {{"instance_id",
        "HDAUDIO\\FUNC_01&VEN_10EC&DEV_0269&SUBSYS_102804AA&REV_1002\\4&2D6C8D4F&0&0001"},
       {"class", "MEDIA"},
       {"hardware_ids",
        {"HDAUDIO\\FUNC_01&VEN_10EC&DEV_0269&SUBSYS_102804AA&REV_1002",
         "HDAUDIO\\FUNC_01&VEN_10EC&DEV_0269&SUBSYS_102804AA"}},
       {"compatible_ids", {"HDAUDIO\\FUNC_01&VEN_10EC&DEV_0269", "HDAUDIO\\FUNC_01&VEN_10EC"}},
       {"description", "Realtek High Definition Audio"},
       {"manufacturer", "Realtek"},
       {"driver", Driver("Realtek Semiconductor Corp.", "6.0.1.6662", "2012-06-05",
                         "Realtek High Definition Audio")}});
  // Each row holds a device code and its description; the loop below makes one Chipset record per
  // row, in table order.
  const char* chipsets[][2] = {
      {"0100", "2nd generation Intel(R) Core(TM) processor family DRAM Controller"},
      {"0101", "Xeon(R) processor E3-1200 PCI Express Root Port"},
      {"1C3A", "Intel(R) Management Engine Interface"},
      {"1C10", "Intel(R) 6 Series/C200 Series Chipset Family PCI Express Root Port 1"},
      {"1C12", "Intel(R) 6 Series/C200 Series Chipset Family PCI Express Root Port 2"},
      {"1C18", "Intel(R) 6 Series/C200 Series Chipset Family PCI Express Root Port 5"},
      {"1C26", "Intel(R) 6 Series/C200 Series Chipset Family USB Enhanced Host Controller"},
      {"1C2D", "Intel(R) 6 Series/C200 Series Chipset Family USB Enhanced Host Controller 2"},
      {"1C22", "Intel(R) 6 Series/C200 Series Chipset Family SMBus Controller"},
      {"1C4E", "Intel(R) Q67 Express Chipset Family LPC Interface Controller"},
      // For the installer packages of each kind.
      {"1C02", "Intel(R) 6 Series/C200 Series Chipset Family SATA AHCI Controller"},
      {"1C14", "Intel(R) 6 Series/C200 Series Chipset Family PCI Express Root Port 3"},
      {"1C16", "Intel(R) 6 Series/C200 Series Chipset Family PCI Express Root Port 4"},
      {"1C1A", "Intel(R) 6 Series/C200 Series Chipset Family PCI Express Root Port 6"},
  };
  for (const auto& c : chipsets)
    devices.push_back(Chipset(c[0], c[1]));
  // The display adapter's hardware ids skip the subsystem-only form that Chipset produces.
  devices.push_back(
      {{"instance_id", "PCI\\VEN_10DE&DEV_0DE1&SUBSYS_35251462&REV_A1\\4&2B8260C3&0&0008"},
       {"class", "Display"},
       {"hardware_ids",
        {"PCI\\VEN_10DE&DEV_0DE1&SUBSYS_35251462&REV_A1", "PCI\\VEN_10DE&DEV_0DE1"}},
       {"compatible_ids", {"PCI\\VEN_10DE&CC_030000", "PCI\\CC_0300"}},
       {"description", "NVIDIA GeForce GT 430"},
       {"manufacturer", "NVIDIA"},
       {"driver", Driver("NVIDIA", "9.18.13.697", "2012-10-02", "NVIDIA GeForce GT 430")}});
  // The keyboard, mouse and power button all go through MicrosoftDevice, differing in instance,
  // id, manufacturer and class.
  devices.push_back(MicrosoftDevice("ACPI\\PNP0303\\4&1D401FB5&0", "ACPI\\PNP0303",
                                    "Standard PS/2 Keyboard", "(Standard keyboards)", "Keyboard"));
  devices.push_back(MicrosoftDevice("ACPI\\PNP0F13\\4&1D401FB5&0", "ACPI\\PNP0F13",
                                    "PS/2 Compatible Mouse", "Microsoft", "Mouse"));
  devices.push_back(MicrosoftDevice("ACPI\\PNP0C0C\\2&DABA3FF&1", "ACPI\\PNP0C0C",
                                    "ACPI Power Button", "(Standard system devices)", "System"));
  // The only record with no class, manufacturer or driver; it carries a "problem" value of 28
  // instead.
  devices.push_back(
      {{"instance_id", "USB\\VID_0A5C&PID_5801\\0123456789ABCD"},
       {"hardware_ids", {"USB\\VID_0A5C&PID_5801&REV_0101", "USB\\VID_0A5C&PID_5801"}},
       {"compatible_ids", {"USB\\Class_FE&SubClass_00&Prot_00", "USB\\Class_FE"}},
       {"description", "Five Point Sensor"},
       {"problem", 28}});
  // For the cases of the installation.
  devices.push_back(
      {{"instance_id", "PCI\\VEN_168C&DEV_0032&SUBSYS_2C97103C&REV_01\\4&39F5C2E&0&00E0"},
       {"class", "Net"},
       {"hardware_ids",
        {"PCI\\VEN_168C&DEV_0032&SUBSYS_2C97103C&REV_01", "PCI\\VEN_168C&DEV_0032"}},
       {"compatible_ids", {"PCI\\VEN_168C&CC_028000", "PCI\\CC_0280"}},
       {"description", "Atheros AR9485WB-EG Wireless Network Adapter"},
       {"manufacturer", "Atheros Communications Inc."},
       {"service", "athr"},
       {"driver", Driver("Atheros Communications Inc.", "9.2.0.412", "2011-09-05",
                         "Atheros AR9485WB-EG Wireless Network Adapter")}});
  // These four differ from the table's chipset records only by their "service" key.
  devices.push_back(ServicedChipset(
      "1C03", "Intel(R) 6 Series/C200 Series Chipset Family 6 port SATA AHCI Controller",
      "iaStorA"));
  devices.push_back(
      ServicedChipset("1C20", "Intel(R) High Definition Audio Controller", "IntcHdaBus"));
  devices.push_back(
      ServicedChipset("1C3B", "Intel(R) Active Management Technology - SOL", "IntelAmtSol"));
  devices.push_back(ServicedChipset(
      "1C5C", "Intel(R) H61 Express Chipset Family LPC Interface Controller", "iLpcBus"));
  // The device array is wrapped with the OS fields (6.1, build 7601, service pack 1, 64-bit) and a
  // driver_setup block that sets enforce_signatures.
  return {{"description", "Sample catalog PC: Windows 7 SP1 64-bit"},
          {"os",
           {{"name", "Windows 7 Professional"},
            {"major", 6},
            {"minor", 1},
            {"build", 7601},
            {"service_pack", 1},
            {"64bit", true}}},
          {"driver_setup", {{"enforce_signatures", true}}},
          {"devices", devices}};
}

}  // namespace tav::testing
