// The device list made from virtual PCs whose devices show one case each.
#include "devices/device_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/core_params.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "tests/support/program_core.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The class GUID the list is expected to write as ClassGUID for a Net device; ClassKey appends a
// backslash and 0000 to it.
constexpr const char* kNet = "{4D36E972-E325-11CE-BFC1-08002BE10318}";

// Describes one network card for TempMachine; every card made here has the same hardware IDs,
// compatible IDs and driver, so two cards differ only by instance ID, description and presence,
// which the duplicates test relies on.
json NetworkCard(const std::string& instance, const std::string& name, bool present = true) {
  return {
      {"instance_id", instance},
      {"class", "Net"},
      {"hardware_ids", {"PCI\\VEN_8086&DEV_1502&SUBSYS_04AA1028&REV_04", "PCI\\VEN_8086&DEV_1502"}},
      {"compatible_ids", {"PCI\\VEN_8086&CC_020000", "PCI\\CC_0200"}},
      {"description", name},
      {"manufacturer", "Intel"},
      {"present", present},
      {"driver",
       {{"provider", "Intel"},
        {"version", "11.15.16.0"},
        {"date", "2011-10-21"},
        {"inf_path", "oem12.inf"},
        {"inf_section", "E1502.6.1.1"},
        {"matching_device_id", "PCI\\VEN_8086&DEV_1502&SUBSYS_04AA1028"},
        {"description", name}}}};
}

class DeviceListTest : public ::testing::Test {
 protected:
  // Makes a PC with these devices (and profile overrides), writes its list.
  TMemIniFile Generate(const json& devices,
                       json overrides = json::object(),
                       bool* completed = nullptr) {
    // The devices go into the same JSON as the overrides, so one object describes the whole PC.
    overrides["devices"] = devices;
    pc_ = std::make_unique<testing::TempMachine>(overrides);
    testing::StartProgramCore();
    // False when the enumeration stops early; failing to get the device set at all throws instead,
    // as TheDeviceSetIsTriedTwice shows.
    const bool done = GenerateDevicesList("Devices.ini");
    if (completed)
      *completed = done;
    // The list is read back from the core work folder, where GenerateDevicesList wrote it.
    return TMemIniFile(GetFolders().core_work + "Devices.ini");
  }
  void TearDown() override { XLog::Stop(); }
  static int Count(const TMemIniFile& ini, const char* key) {
    // Default -1, so a missing key fails the comparison instead of reading as 0.
    return static_cast<int>(ini.ReadInteger("Settings", key, -1));
  }
  // Held by the fixture so the machine stays in place for the rest of the test.
  std::unique_ptr<testing::TempMachine> pc_;
};

TEST_F(DeviceListTest, ADeviceSectionHoldsEveryKeyInOrder) {
  json card = NetworkCard("PCI\\VEN_8086&DEV_1502&SUBSYS_04AA1028&REV_04\\3&11583659&0&C8",
                          "Intel(R) 82579LM Gigabit Network Connection");
  card["service"] = "e1cexpress";
  card["location"] = "PCI bus 0, device 25, function 0";
  card["config_flags"] = 0;
  card["capabilities"] = 0x84;
  card["install_state"] = 0;
  card["physical_name"] = "\\Device\\NTPNP_PCI0010";
  card["properties"] = {{"install_date", "2014-03-01 10:00:00"},
                        {"first_install_date", "2014-03-01 09:00:00"}};
  const TMemIniFile ini = Generate(json::array({card}));
  // The bookkeeping sections come first even when they hold no records, then one numbered section
  // per device, then ClassNames.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Settings", "Errors", "Duplicates",
                                                          "Empty", "0", "ClassNames"}));
  // The comparison is ordered, so a new key must go in its place in this sequence, not merely be
  // present.
  EXPECT_THAT(ini.ReadSection("0"), ElementsAreArray({"IsConnected",
                                                      "IsFailed",
                                                      "NeedRestart",
                                                      "DevBusDesc",
                                                      "DeviceDesc",
                                                      "DeviceDescRaw",
                                                      "ClassName",
                                                      "Class",
                                                      "EnumKey",
                                                      "ClassGUID",
                                                      "ClassKey",
                                                      "DriverDate",
                                                      "DriverDateRaw",
                                                      "RegDriverDate",
                                                      "DevDriverDate",
                                                      "DriverVersion",
                                                      "RegDriverVersion",
                                                      "DevDriverVersion",
                                                      "HardwareIDregular",
                                                      "HardwareIDcompat",
                                                      "ConfigFlags",
                                                      "DevProvider",
                                                      "RegProvider",
                                                      "DevManufacturer",
                                                      "RegManufacturer",
                                                      "Vendor",
                                                      "DevInstallDateRaw",
                                                      "InfPath",
                                                      "InfSection",
                                                      "DevInstallDate",
                                                      "DevFirstInstallDate",
                                                      "DevFirstInstallDateRaw",
                                                      "NodeStatus",
                                                      "NodeStatusStr",
                                                      "NodeProblemNumber",
                                                      "NodeProblemStr",
                                                      "DeviceIndex",
                                                      "RegDriverDesc",
                                                      "DevDriverDesc",
                                                      "DevDetailedDesc",
                                                      "DevWebSite",
                                                      "DevModel",
                                                      "DevFriendly",
                                                      "ConfigFlagsStr",
                                                      "HardwareIDmatch",
                                                      "DevHardwareIDmatch",
                                                      "HardwareIDservice",
                                                      "HardwareIDserviceRaw",
                                                      "Capabilities",
                                                      "CapabilitiesStr",
                                                      "Characretistics",
                                                      "CharacretisticsStr",
                                                      "InstallState",
                                                      "InstallStateStr",
                                                      "RegPhysicalName",
                                                      "RegEnumerator",
                                                      "RegLocation",
                                                      "RegService",
                                                      "RegUiNumber"}));
  auto v = [&](const char* key) { return ini.ReadString("0", key, "<absent>"); };
  EXPECT_EQ(v("IsConnected"), "1");
  EXPECT_EQ(v("DeviceDesc"), "Intel(R) 82579LM Gigabit Network Connection");
  EXPECT_EQ(v("ClassName"), "Net");
  EXPECT_EQ(v("Class"), "Network adapters");
  EXPECT_EQ(v("ClassGUID"), kNet);
  EXPECT_EQ(v("ClassKey"), std::string(kNet) + "\\0000");
  // The class key's date 2011-10-21, written month-day-year.
  EXPECT_EQ(v("DriverDate"), "10-21-2011");
  // A day count from day 0, which DateToText prints as 12-30-1899: 2011-10-21 is 1167 days before
  // 2014-12-31, which is day 42004, and 42004 - 1167 = 40837.
  EXPECT_EQ(v("DriverDateRaw"), "40837");
  EXPECT_EQ(v("DriverVersion"), "11.15.16.0");
  EXPECT_EQ(v("HardwareIDregular"),
            "PCI\\VEN_8086&DEV_1502&SUBSYS_04AA1028&REV_04,PCI\\VEN_8086&DEV_1502");
  EXPECT_EQ(v("HardwareIDcompat"), "PCI\\VEN_8086&CC_020000,PCI\\CC_0200");
  // The maker's name in capitals.
  EXPECT_EQ(v("Vendor"), "INTEL");
  EXPECT_EQ(v("InfPath"), "oem12.inf");
  EXPECT_EQ(v("DevInstallDate"), "03-01-2014");
  // 25174026 is 0x0180200A in decimal, the flags whose names the next line expects.
  EXPECT_EQ(v("NodeStatus"), "25174026");
  EXPECT_EQ(v("NodeStatusStr"),
            "DN_DRIVER_LOADED DN_STARTED DN_DISABLEABLE DN_NT_ENUMERATOR DN_NT_DRIVER");
  EXPECT_EQ(v("NodeProblemStr"), "");
  // The 0x84 set on the card above yields these two names.
  EXPECT_EQ(v("CapabilitiesStr"), "CM_DEVCAP_REMOVABLE CM_DEVCAP_SURPRISEREMOVALOK");
  EXPECT_EQ(v("InstallStateStr"), "CM_INSTALL_STATE_INSTALLED");
  EXPECT_EQ(v("RegPhysicalName"), "\\Device\\NTPNP_PCI0010");
  EXPECT_EQ(v("RegEnumerator"), "PCI");
  EXPECT_EQ(v("RegService"), "e1cexpress");
  // The OS fields come from the default TempMachine, as the Windows XP test shows by changing
  // them.
  EXPECT_EQ(ini.ReadString("Settings", "Windows", ""), "7");
  EXPECT_EQ(ini.ReadString("Settings", "x64", ""), "1");
  EXPECT_EQ(ini.ReadString("Settings", "Version", ""), "2");
  // One entry per class met; the card's Net class appears once.
  EXPECT_THAT(ini.ReadSection("ClassNames"), ElementsAre("Net"));
}

TEST_F(DeviceListTest, DuplicatesEmptyAndIgnoredElementsAreCounted) {
  const json devices = json::array({
      NetworkCard("PCI\\VEN_8086&DEV_1502\\OLD", "Intel Network",
                  false),  // met first, not connected
      NetworkCard("PCI\\VEN_8086&DEV_1502\\NEW", "Intel Network", true),  // takes its place
      {{"instance_id", "ROOT\\LEGACY_BEEP\\0000"},
       {"class", "LegacyDriver"},
       {"description", "Beep"}},
      {{"instance_id", "ROOT\\NOIDS\\0000"}, {"class", "System"}, {"description", "Nothing"}},
      NetworkCard("PCI\\VEN_8086&DEV_1502\\THIRD", "Intel Network",
                  true),  // a second connected one
      NetworkCard("PCI\\VEN_10EC&DEV_8168\\01", "Realtek PCIe GBE Family Controller", true),
  });
  const TMemIniFile ini = Generate(devices);
  // Every element counts in the total, whatever became of it: six here.
  EXPECT_EQ(Count(ini, "TotalDevices"), 6);
  // Two kept: one of the three cards with the same description, and the card with the other
  // description, although it shares their IDs.
  EXPECT_EQ(Count(ini, "UniqueDevices"), 2);
  // The two other equal cards; the beep driver is ignored and the element with no hardware IDs is
  // empty.
  EXPECT_EQ(Count(ini, "DuplicateDevices"), 2);
  EXPECT_EQ(Count(ini, "EmptyDevices"), 1);
  EXPECT_EQ(Count(ini, "IgnoreDevices"), 1);
  EXPECT_EQ(Count(ini, "ShouldFoundDevices"), 2);
  // The connected card met second replaced the absent one met first in section 0; the third card,
  // also connected, did not replace it.
  EXPECT_EQ(ini.ReadString("0", "EnumKey", ""), "PCI\\VEN_8086&DEV_1502\\NEW");
  EXPECT_EQ(ini.ReadString("0", "IsConnected", ""), "1");
  EXPECT_EQ(ini.ReadString("1", "EnumKey", ""), "PCI\\VEN_10EC&DEV_8168\\01")
      << "the empty element used no section number";
  EXPECT_FALSE(ini.SectionExists("2"));
  const std::vector<std::string> duplicates = ini.ReadSectionValues("Duplicates");
  // The first value of Duplicates is not a record (Errors holds just Dump=0 when clean), so the
  // two duplicates are values 1 and 2.
  ASSERT_EQ(duplicates.size(), 3u);
  // A record starts with the element's position in the devices array, 1 for the second card, and
  // its value carries a shortened hardware ID, the description and the class GUID.
  EXPECT_THAT(duplicates[1],
              ::testing::MatchesRegex(
                  R"(1 [0-9]+=PCI\\VEN_8086&DEV_1502Intel Network \| \{4D36E972-.*\})"));
  // The third card, at position 4, is the second duplicate.
  EXPECT_THAT(duplicates[2], ::testing::StartsWith("4 "));
  const std::vector<std::string> empty = ini.ReadSectionValues("Empty");
  ASSERT_EQ(empty.size(), 2u);
  // The element with no IDs, at position 3, is recorded under the display name of its System
  // class.
  EXPECT_THAT(empty[1], ::testing::MatchesRegex(R"(3 [0-9]+=System devices)"));
}

TEST_F(DeviceListTest, UnknownDevicesAreNamedByTheirBus) {
  const json devices = json::array({
      {{"instance_id", "USB\\VID_0A5C&PID_5800&MI_02\\7&1C4B0CA&0&0002"},
       {"class", "Unknown"},
       {"hardware_ids", {"USB\\VID_0A5C&PID_5800&REV_0101&MI_02", "USB\\VID_0A5C&PID_5800&MI_02"}},
       {"description", "Unknown device"},
       {"problem", 28},
       {"properties", {{"bus_reported_description", "5880"}}}},
  });
  const TMemIniFile ini = Generate(devices);
  // This Unknown-class device takes its bus-reported description as the raw description.
  EXPECT_EQ(ini.ReadString("0", "DeviceDescRaw", ""), "5880");
  EXPECT_EQ(ini.ReadString("0", "DevBusDesc", ""), "5880");
  EXPECT_EQ(ini.ReadString("0", "ClassName", ""), "Unknown");
  // Class holds the display name of the class: Unknown becomes Other devices, as Net became
  // Network adapters.
  EXPECT_EQ(ini.ReadString("0", "Class", ""), "Other devices");
  // Problem 28 makes the device failed, and the code is named.
  EXPECT_EQ(ini.ReadString("0", "IsFailed", ""), "1");
  EXPECT_EQ(ini.ReadString("0", "NodeProblemStr", ""), "CM_PROB_FAILED_INSTALL");
  EXPECT_EQ(ini.ReadString("0", "DriverDate", ""), "12-30-1899") << "no driver: date 0";
  // With no driver entry the version is written empty.
  EXPECT_EQ(ini.ReadString("0", "DriverVersion", "<absent>"), "");
  EXPECT_FALSE(ini.ValueExists("0", "InstallState")) << "only for working devices";
  EXPECT_EQ(ini.ReadString("0", "HardwareIDregular", ""),
            "USB\\VID_0A5C&PID_5800&REV_0101&MI_02,USB\\VID_0A5C&PID_5800&MI_02");
}

// Vendor is the device's maker when it has a known one, else the driver's
// provider: Realtek hardware on a Microsoft driver is a REALTEK device.
TEST_F(DeviceListTest, TheVendorIsTheMakerBeforeTheDriverProvider) {
  struct Row {
    const char* manufacturer;
    const char* provider;
    json properties;
    const char* vendor;
  };
  // The maker wins over the provider; a maker in parentheses gives a fixed vendor, not the
  // provider; an empty maker gives the provider's first word in capitals; a manufacturer or
  // driver_provider device property replaces the registry text, and a null property falls back to
  // it.
  const Row rows[] = {
      {"Realtek", "Microsoft", json::object(), "REALTEK"},
      {"(Standard network adapters)", "Realtek", json::object(), "MICROSOFT"},
      {"", "Realtek Semiconductor Corp.", json::object(), "REALTEK"},
      // The device properties first, the registry's texts when they are absent.
      {"Realtek", "Microsoft", {{"manufacturer", "Intel"}}, "INTEL"},
      {"Realtek", "Microsoft", {{"manufacturer", nullptr}}, "REALTEK"},
      {"", "Microsoft", {{"driver_provider", "Realtek"}}, "REALTEK"},
      {"", "Realtek", {{"driver_provider", nullptr}}, "REALTEK"},
  };
  json devices = json::array();
  for (const Row& row : rows) {
    // Each its own hardware: equal IDs would make the later ones duplicates.
    const std::string id = "PCI\\VEN_10EC&DEV_816" + std::to_string(devices.size());
    json card = NetworkCard(id + "\\01", "Realtek PCIe GBE Family Controller");
    // Only the distinct ID is kept and the compatible IDs are cleared, so the rows share nothing
    // in their IDs.
    card["hardware_ids"] = {id};
    card["compatible_ids"] = json::array();
    card["manufacturer"] = row.manufacturer;
    card["driver"]["provider"] = row.provider;
    // Rows without properties leave the key out rather than writing an empty object.
    if (!row.properties.empty())
      card["properties"] = row.properties;
    devices.push_back(card);
  }
  const TMemIniFile ini = Generate(devices);
  // No row is dropped or merged, so section i holds row i.
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(ini.ReadString(std::to_string(i), "Vendor", ""), rows[i].vendor)
        << "manufacturer '" << rows[i].manufacturer << "', provider '" << rows[i].provider
        << "', properties " << rows[i].properties.dump();
  }
}

TEST_F(DeviceListTest, AbsentAndDisabledDevices) {
  json gone = NetworkCard("PCI\\VEN_14E4&DEV_1677\\GONE", "Broadcom NetXtreme", false);
  json off = NetworkCard("PCI\\VEN_168C&DEV_002B\\OFF", "Atheros AR9285 Wireless", true);
  off["problem"] = 22;
  const TMemIniFile ini = Generate(json::array({gone, off}));
  // The absent card keeps its section but reads as not connected.
  EXPECT_EQ(ini.ReadString("0", "IsConnected", ""), "0");
  EXPECT_FALSE(ini.ValueExists("0", "NodeStatus")) << "no device node: no status keys";
  EXPECT_EQ(ini.ReadString("1", "IsConnected", ""), "0") << "disabled";
  // Problem 22 is a disabled device: not connected, yet not failed.
  EXPECT_EQ(ini.ReadString("1", "IsFailed", ""), "0");
  EXPECT_EQ(ini.ReadString("1", "NodeProblemNumber", ""), "22");
  EXPECT_EQ(ini.ReadSectionValues("Errors"), (std::vector<std::string>{"Dump=0"}))
      << "an absent device is no error";
}

TEST_F(DeviceListTest, VersionAndDateFallBackToTheClassKey) {
  json card = NetworkCard("PCI\\VEN_8086&DEV_1502\\X", "Intel Network");
  // The class key keeps the version with commas and a leading zero.
  card["driver"]["version"] = "6,01,7601,17514";
  // Null device properties leave the device's own version and date unset.
  card["properties"] = {{"driver_version", nullptr}, {"driver_date", nullptr}};
  const TMemIniFile ini = Generate(json::array({card}));
  EXPECT_EQ(ini.ReadString("0", "DevDriverVersion", "<absent>"), "");
  // The comma form normalized as in the texts test: 6,01,7601,17514 becomes 6.1.7601.17514.
  EXPECT_EQ(ini.ReadString("0", "RegDriverVersion", ""), "6.1.7601.17514");
  EXPECT_EQ(ini.ReadString("0", "DriverVersion", ""), "6.1.7601.17514");
  // An unset device date is written as 0.
  EXPECT_EQ(ini.ReadString("0", "DevDriverDate", ""), "0");
  EXPECT_EQ(ini.ReadString("0", "DriverDate", ""), "10-21-2011") << "the class key's date";
}

TEST_F(DeviceListTest, ServiceChildrenAddTheirIds) {
  json controller = {
      {"instance_id", "PCI\\VEN_8086&DEV_1C20&SUBSYS_04AA1028&REV_05\\3&11583659&0&D8"},
      {"class", "MEDIA"},
      {"hardware_ids", {"PCI\\VEN_8086&DEV_1C20&SUBSYS_04AA1028&REV_05"}},
      {"description", "High Definition Audio Controller"},
      {"service", "HDAUDIO"},
      {"parent_id_prefix", "4&2DD3FF2&0"}};
  // Two registry keys under the HDAUDIO enumerator, named after the controller's service: only the
  // first one's instance part starts with the controller's parent_id_prefix, so only it is a
  // child.
  json overrides = {
      {"registry",
       {{{"key",
          "HKLM\\SYSTEM\\CurrentControlSet\\Enum\\HDAUDIO\\FUNC_01&VEN_10EC&DEV_0269\\4&2DD3FF2&0&"
          "0001"},
         {"values",
          {{{"name", "HardwareID"},
            {"type", "REG_MULTI_SZ"},
            {"data",
             {"HDAUDIO\\FUNC_01&VEN_10EC&DEV_0269&SUBSYS_102804AA&REV_1002",
              "HDAUDIO\\FUNC_01&VEN_10EC&DEV_0269&SUBSYS_102804AA"}}}}}},
        {{"key",
          "HKLM\\SYSTEM\\CurrentControlSet\\Enum\\HDAUDIO\\FUNC_02&VEN_8086&DEV_2805\\OTHER&0002"},
         {"values",
          {{{"name", "HardwareID"}, {"type", "REG_MULTI_SZ"}, {"data", {"HDAUDIO\\X"}}}}}}}}};
  const TMemIniFile ini = Generate(json::array({controller}), overrides);
  // The child's hardware IDs, joined with commas.
  EXPECT_EQ(ini.ReadString("0", "HardwareIDserviceRaw", ""),
            "HDAUDIO\\FUNC_01&VEN_10EC&DEV_0269&SUBSYS_102804AA&REV_1002,"
            "HDAUDIO\\FUNC_01&VEN_10EC&DEV_0269&SUBSYS_102804AA");
  // Both child IDs reduce to HDAUDIO\VEN_10EC&DEV_0269 once the FUNC, SUBSYS and REV parts are
  // dropped.
  EXPECT_EQ(ini.ReadString("0", "HardwareIDservice", ""), "HDAUDIO\\VEN_10EC&DEV_0269")
      << "a key without the prefix is no child; the reduced form once";
}

TEST_F(DeviceListTest, ClassNamesComeInTheirGroups) {
  auto device = [](const std::string& id, const std::string& cls) {
    return json{
        {"instance_id", id}, {"class", cls}, {"hardware_ids", {id + "_HW"}}, {"description", id}};
  };
  // Net appears twice, and the classes come in no particular order.
  const json devices = json::array(
      {device("ROOT\\A\\0", "System"), device("ROOT\\B\\0", "Net"), device("ROOT\\C\\0", "MEDIA"),
       device("ROOT\\D\\0", "Printer"), device("ROOT\\E\\0", "Display"),
       device("ROOT\\F\\0", "Image"), device("ROOT\\G\\0", "1394"), device("ROOT\\H\\0", "Unknown"),
       device("ROOT\\I\\0", "USB"), device("ROOT\\J\\0", "AudioEndpoint"),
       device("ROOT\\K\\0", "Net")});
  const TMemIniFile ini = Generate(devices);
  // Six classes lead in a fixed order whatever order their devices came in, the rest follow, and
  // the second Net adds no entry.
  EXPECT_THAT(ini.ReadSection("ClassNames"),
              ElementsAre("AudioEndpoint", "MEDIA", "Printer", "Display", "Image", "1394", "Net",
                          "System", "Unknown", "USB"));
}

TEST_F(DeviceListTest, PlatformErrorsAreRecordedAndTheListGoesOn) {
  const json devices = json::array({NetworkCard("PCI\\VEN_8086&DEV_1502\\A", "Intel Network"),
                                    NetworkCard("PCI\\VEN_10EC&DEV_8168\\B", "Realtek Network")});
  // One registry property fails for the first card and the node status call fails for the second;
  // neither stops the list.
  const json faults = {
      {"faults",
       {{{"call", "SetupDiGetDeviceRegistryProperty"},
         {"device", "PCI\\VEN_8086&DEV_1502\\A"},
         {"property", 2},
         {"error", 5}},
        {{"call", "CM_Get_DevNode_Status"}, {"device", "PCI\\VEN_10EC&DEV_8168\\B"}, {"cr", 19}}}}};
  bool completed = false;
  const TMemIniFile ini = Generate(devices, faults, &completed);
  // Errors on single devices still count as a completed list.
  EXPECT_TRUE(completed);
  const std::vector<std::string> errors = ini.ReadSectionValues("Errors");
  ASSERT_EQ(errors.size(), 3u);
  // Each error record starts with the element's position and gives the call, the property by name,
  // the system's message and the code.
  EXPECT_THAT(
      errors[1],
      ::testing::MatchesRegex(
          R"(0 [0-9]+=SetupDiGetDeviceRegistryProperty SPDRP_COMPATIBLEIDS : Access is denied 5)"));
  EXPECT_THAT(errors[2], ::testing::MatchesRegex(R"(1 [0-9]+=CM_Get_DevNode_Status: 19)"));
  // The failed property is written empty.
  EXPECT_EQ(ini.ReadString("0", "HardwareIDcompat", "<absent>"), "");
  // Without a node status the second card reads as not connected and gets no status keys.
  EXPECT_EQ(ini.ReadString("1", "IsConnected", ""), "0");
  EXPECT_FALSE(ini.ValueExists("1", "NodeStatus"));
}

TEST_F(DeviceListTest, TheDeviceSetIsTriedTwice) {
  const json devices = json::array({NetworkCard("PCI\\VEN_8086&DEV_1502\\A", "Intel Network")});
  bool completed = false;
  // The device set fails once and is asked for again.
  const TMemIniFile once = Generate(
      devices, {{"faults", {{{"call", "SetupDiGetClassDevs"}, {"error", 8}, {"times", 1}}}}},
      &completed);
  EXPECT_TRUE(completed);
  EXPECT_EQ(Count(once, "UniqueDevices"), 1);
  // Without times the fault lasts, so the second try fails too.
  json twice = {{"faults", {{{"call", "SetupDiGetClassDevs"}, {"error", 8}}}}};
  twice["devices"] = devices;
  // Made by hand instead of through Generate, so the throw reaches EXPECT_THROW.
  pc_ = std::make_unique<testing::TempMachine>(twice);
  EXPECT_THROW(GenerateDevicesList("Devices.ini"), std::runtime_error);
}

TEST_F(DeviceListTest, AnEnumerationErrorEndsTheListWithoutClassNames) {
  const json devices = json::array({NetworkCard("PCI\\VEN_8086&DEV_1502\\A", "Intel Network"),
                                    NetworkCard("PCI\\VEN_10EC&DEV_8168\\B", "Realtek Network")});
  bool completed = true;
  // Reading element 1 fails, and the list stops there.
  const TMemIniFile ini = Generate(
      devices, {{"faults", {{{"call", "SetupDiEnumDeviceInfo"}, {"index", 1}, {"error", 6}}}}},
      &completed);
  EXPECT_FALSE(completed);
  // Only element 0 was written.
  EXPECT_EQ(Count(ini, "UniqueDevices"), 1);
  // The class names are written only when the walk ends normally.
  EXPECT_FALSE(ini.SectionExists("ClassNames"));
  // The record carries position 1, the call, a class GUID and the error.
  EXPECT_THAT(ini.ReadSectionValues("Errors")[1],
              ::testing::MatchesRegex(
                  R"(1 [0-9]+=SetupDiEnumDeviceInfo \{4D36E972-.*\}: The handle is invalid 6)"));
}

TEST_F(DeviceListTest, WindowsXpHasNoDeviceProperties) {
  json card = NetworkCard("PCI\\VEN_8086&DEV_1502\\A", "Intel Network");
  card["properties"] = {{"bus_reported_description", "ignored"}};
  // Major 5, minor 1 stand for Windows XP here, where device properties are not read.
  const json xp = {{"os",
                    {{"major", 5},
                     {"minor", 1},
                     {"build", 2600},
                     {"64bit", false},
                     {"windows_dir", "C:\\WINDOWS"}}}};
  const TMemIniFile ini = Generate(json::array({card}), xp);
  // The bus description set in the properties is not read.
  EXPECT_EQ(ini.ReadString("0", "DevBusDesc", "<absent>"), "");
  EXPECT_EQ(ini.ReadString("0", "DevDriverVersion", "<absent>"), "");
  EXPECT_EQ(ini.ReadString("0", "DriverVersion", ""), "11.15.16.0") << "from the class key";
  // Settings records the major version.
  EXPECT_EQ(ini.ReadString("Settings", "Windows", ""), "5");
}

}  // namespace
}  // namespace tav
