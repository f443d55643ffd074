// tavrolin-vpc import-host: a profile from the host's PCI and USB devices,
// on this machine's sysfs and on a sysfs tree made for the test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/temp_machine.h"
#include "tests/tools/tool_run.h"
#include "vpc/virtual_pc.h"

namespace tav::testing {
namespace {

using nlohmann::json;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Reads the whole file and strips trailing newlines and spaces, so a value written as "0x8086\n"
// comes back as "0x8086". Leading spaces stay, so " 2.00" keeps its space. A file that cannot be
// opened gives an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string value = text.str();
  while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
    value.pop_back();
  return value;
}

// std::stoul with base 16 accepts an optional "0x" prefix, so "0x1c26" gives 7206. An empty or
// non-hex text makes stoul throw std::invalid_argument, and gtest reports that as a failure of the
// running test.
unsigned Hex(const fs::path& path) {
  return static_cast<unsigned>(std::stoul(ReadText(path), nullptr, 16));
}

// The %X formats print upper-case hex padded to the given width: "%04X" on 0x1c26 gives "1C26",
// and "%02X" on 4 gives "04". snprintf truncates anything past the 16-byte buffer, which these
// widths never reach.
std::string Upper(const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Keys each device by its exact instance_id, so later lookups must spell the id in full. If two
// devices share an id, the later one replaces the earlier.
std::map<std::string, json> ById(const json& profile) {
  std::map<std::string, json> devices;
  for (const json& d : profile["devices"])
    devices[d["instance_id"].get<std::string>()] = d;
  return devices;
}

// Matches only the first entry of hardware_ids, which is the most specific id. Devices without
// that field are skipped. The pointer refers into profile and stays valid only while profile
// lives; nullptr means no match.
const json* FindByHardwareId(const json& profile, const std::string& id) {
  for (const json& d : profile["devices"]) {
    if (d.contains("hardware_ids") && d["hardware_ids"][0] == id)
      return &d;
  }
  return nullptr;
}

// The Devices.ini counts of the PC tavrolin-cli ran on, from its output.
std::string CliCount(const std::string& out, const std::string& key) {
  // Takes the first two whitespace-separated words of each line and returns the second word of the
  // first line whose first word equals key, so "TotalDevices 42" gives "42". An absent key gives
  // "", which fails the EXPECT_EQ comparisons cleanly instead of crashing.
  std::stringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::stringstream words(line);
    std::string name, value;
    words >> name >> value;
    if (name == key)
      return value;
  }
  return "";
}

TEST(ImportHostTest, ThisMachinesPciDevicesBecomeAPcTheProgramScans) {
  const fs::path pci = "/sys/bus/pci/devices";
  if (!fs::is_directory(pci))
    GTEST_SKIP() << "no PCI bus in sysfs";
  TempFolder folder;
  const std::string file = folder.path() + "/host.json";
  // Without --sysfs the tool reads this machine's own sysfs, and --out sends the profile to a file
  // rather than stdout.
  const ToolResult made = RunTool({"import-host", "--out", file});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  std::ifstream in(file);
  const json profile = json::parse(in);
  // The import must leave the os section exactly as in the default profile, since only devices
  // come from the host.
  EXPECT_EQ(profile["os"], json::parse(vpc::VirtualPc::DefaultProfile())["os"]);
  size_t functions = 0;
  // Rebuilds, from the raw sysfs files, the ids each PCI function must carry, and checks them
  // against the profile.
  for (const auto& entry : fs::directory_iterator(pci)) {
    const fs::path f = entry.path();
    ++functions;
    const std::string ven = Upper("%04X", Hex(f / "vendor"));
    // The subsystem part is the subsystem device id followed by the subsystem vendor id. For
    // example, device 0x04aa with vendor 0x1028 gives "SUBSYS_04AA1028", the form ehci_id uses in
    // the next test.
    const std::string base = "PCI\\VEN_" + ven + "&DEV_" + Upper("%04X", Hex(f / "device"));
    const std::string subsys = "&SUBSYS_" + Upper("%04X", Hex(f / "subsystem_device")) +
                               Upper("%04X", Hex(f / "subsystem_vendor"));
    const std::string rev = "&REV_" + Upper("%02X", Hex(f / "revision"));
    const unsigned cls = Hex(f / "class");
    // cc6 is the full class value and cc4 drops its low byte with >> 8. For example, class
    // 0x0c0320 gives "CC_0C0320" and "CC_0C03".
    const std::string cc6 = "CC_" + Upper("%06X", cls), cc4 = "CC_" + Upper("%04X", cls >> 8);
    SCOPED_TRACE(f.filename().string() + " " + base);
    // The function is looked up by its most specific id, with both subsystem and revision. The
    // ASSERT stops the test at the first function the profile lacks.
    const json* device = FindByHardwareId(profile, base + subsys + rev);
    ASSERT_NE(device, nullptr);
    // Hardware ids run from most to least specific: with subsys and rev, with subsys, then the two
    // class forms.
    EXPECT_THAT((*device)["hardware_ids"], ElementsAreArray({base + subsys + rev, base + subsys,
                                                             base + "&" + cc6, base + "&" + cc4}));
    EXPECT_THAT((*device)["compatible_ids"],
                ElementsAreArray({base + rev, base, "PCI\\VEN_" + ven + "&" + cc6,
                                  "PCI\\VEN_" + ven + "&" + cc4, "PCI\\VEN_" + ven, "PCI\\" + cc6,
                                  "PCI\\" + cc4}));
    // rfind with position 0 is a prefix test, so the instance id must start with the full hardware
    // id followed by a backslash.
    EXPECT_EQ((*device)["instance_id"].get<std::string>().rfind(base + subsys + rev + "\\", 0), 0u);
  }
  // Without this check, a PCI folder with no entries would let the loop pass while checking
  // nothing.
  ASSERT_GT(functions, 0u);

  const std::string root = folder.path() + "/pc";
  const ToolResult created = RunTool({"create", root, "--profile", file});
  ASSERT_EQ(created.exit_code, 0) << created.err;
  // The command-line program scans the PC built from the imported profile. It must count every
  // device and report no errors.
  const ToolResult scanned = RunProgram("tavrolin-cli", {"devices"}, OnMachine(root));
  ASSERT_EQ(scanned.exit_code, 0) << scanned.err;
  EXPECT_EQ(CliCount(scanned.out, "TotalDevices"), std::to_string(profile["devices"].size()));
  EXPECT_EQ(CliCount(scanned.out, "Errors"), "0");
}

// A sysfs tree: files with the given texts, and the bus folders' links.
class FakeSysfs {
 public:
  explicit FakeSysfs(const std::string& root) : root_(root) {}

  // Creates root/devices/path and writes each file's text followed by "\n", which ReadText strips
  // again. Because child paths nest inside their parent's folder, the tree records parentage. A
  // non-empty bus also gets a link in root/bus/<bus>/devices named after the last path part;
  // create_symlink throws if that name is already linked, so each name is added once per bus. An
  // empty bus makes a folder reachable only through its parent, as the USB interfaces below are.
  void Device(const std::string& bus,
              const std::string& path,
              const std::map<std::string, std::string>& files) {
    const fs::path folder = fs::path(root_) / "devices" / path;
    fs::create_directories(folder);
    for (const auto& [name, text] : files)
      std::ofstream(folder / name) << text << "\n";
    if (bus.empty())
      return;
    const fs::path link_folder = fs::path(root_) / "bus" / bus / "devices";
    fs::create_directories(link_folder);
    fs::create_symlink(folder, link_folder / folder.filename());
  }

 private:
  std::string root_;
};

// Expected contents of one device in the profile. An empty id list means the field must be empty
// or absent, because the check at 337 reads a missing field as an empty vector.
struct Expected {
  std::string instance_id;
  std::string setup_class;
  std::string description;
  std::vector<std::string> hardware_ids;
  std::vector<std::string> compatible_ids;
};

TEST(ImportHostTest, UsbAndPciDevicesGetWindowsIdsClassesAndNames) {
  TempFolder folder;
  const std::string sys = folder.path() + "/sys";
  FakeSysfs fake(sys);
  const std::string host = "pci0000:00/";
  fake.Device("pci", host + "0000:00:1d.0",
              {{"vendor", "0x8086"},
               {"device", "0x1c26"},
               {"subsystem_vendor", "0x1028"},
               {"subsystem_device", "0x04aa"},
               {"revision", "0x04"},
               {"class", "0x0c0320"}});
  fake.Device("pci", host + "0000:00:1c.0",
              {{"vendor", "0x8086"},
               {"device", "0x1c10"},
               {"subsystem_vendor", "0x0000"},
               {"subsystem_device", "0x0000"},
               {"revision", "0xb4"},
               {"class", "0x060400"}});
  // Nesting under the 1c.0 folder makes this function a child of the bridge, so its instance id is
  // built from bridge_prefix.
  fake.Device("pci", host + "0000:00:1c.0/0000:02:00.0",
              {{"vendor", "0x168c"},
               {"device", "0x002b"},
               {"subsystem_vendor", "0x168c"},
               {"subsystem_device", "0x30a1"},
               {"revision", "0x01"},
               {"class", "0x028000"}});
  // Neither vendor 1234 nor this class appears in the pci.ids written below. The function is
  // checked later as "Unknown" with the description "PCI Device".
  fake.Device("pci", host + "0000:00:1f.6",
              {{"vendor", "0x1234"},
               {"device", "0x5678"},
               {"subsystem_vendor", "0x1234"},
               {"subsystem_device", "0x0001"},
               {"revision", "0x00"},
               {"class", "0xff0000"}});
  // The whole USB tree sits inside the 1d.0 function's folder, so the root hub's parent is that
  // PCI function.
  const std::string ehci = host + "0000:00:1d.0/";
  fake.Device("usb", ehci + "usb1",
              {{"idVendor", "1d6b"},
               {"idProduct", "0002"},
               {"bcdDevice", "0510"},
               {"version", " 2.00"},
               {"bDeviceClass", "09"},
               {"bDeviceSubClass", "00"},
               {"bDeviceProtocol", "00"},
               {"bNumInterfaces", " 1"}});
  fake.Device("usb", ehci + "usb1/1-1",
              {{"idVendor", "8087"},
               {"idProduct", "0024"},
               {"bcdDevice", "0000"},
               {"version", " 2.00"},
               {"bDeviceClass", "09"},
               {"bDeviceSubClass", "00"},
               {"bDeviceProtocol", "01"},
               {"bNumInterfaces", " 1"}});
  fake.Device("usb", ehci + "usb1/1-1/1-1.3",
              {{"idVendor", "046d"},
               {"idProduct", "c52b"},
               {"bcdDevice", "1201"},
               {"version", " 2.00"},
               {"bDeviceClass", "00"},
               {"bDeviceSubClass", "00"},
               {"bDeviceProtocol", "00"},
               {"bNumInterfaces", " 2"},
               {"bNumConfigurations", "1"},
               {"product", "USB Receiver"}});
  // Two interfaces, 1-1.3:1.0 and 1-1.3:1.1, give interface numbers "00" and "01" and protocols
  // "01" and "02". Their empty bus means they have no bus link.
  for (const char* mi : {"0", "1"}) {
    fake.Device("", ehci + "usb1/1-1/1-1.3/1-1.3:1." + std::string(mi),
                {{"bInterfaceNumber", std::string("0") + mi},
                 {"bInterfaceClass", "03"},
                 {"bInterfaceSubClass", "01"},
                 {"bInterfaceProtocol", mi[0] == '0' ? "01" : "02"}});
  }
  fake.Device("usb", ehci + "usb1/1-1/1-1.4",
              {{"idVendor", "0781"},
               {"idProduct", "5567"},
               {"bcdDevice", "0126"},
               {"version", " 2.00"},
               {"bDeviceClass", "00"},
               {"bDeviceSubClass", "00"},
               {"bDeviceProtocol", "00"},
               {"bNumInterfaces", " 1"},
               {"serial", "4C530001170623115432"},
               {"product", "Cruzer Blade"}});
  fake.Device("", ehci + "usb1/1-1/1-1.4/1-1.4:1.0",
              {{"bInterfaceNumber", "00"},
               {"bInterfaceClass", "08"},
               {"bInterfaceSubClass", "06"},
               {"bInterfaceProtocol", "50"}});
  // This device has a product file but no usb.ids entry, so its description can only come from
  // what the device reports.
  fake.Device("usb", ehci + "usb1/1-1/1-1.5",
              {{"idVendor", "18d1"},
               {"idProduct", "4ee2"},
               {"bcdDevice", "0228"},
               {"version", " 2.00"},
               {"bDeviceClass", "ff"},
               {"bDeviceSubClass", "42"},
               {"bDeviceProtocol", "01"},
               {"bNumInterfaces", " 1"},
               {"product", "Nexus 4"}});
  const std::string hwdata = folder.path() + "/hwdata";
  fs::create_directories(hwdata);
  // Test-sized id databases in the tab-indented layout: vendor lines, then device lines with one
  // tab, subsystem lines with two tabs, and "C" lines for classes. The receiver's expected
  // description comes from usb.ids rather than its own product file, so these names take
  // precedence when present.
  std::ofstream(hwdata + "/pci.ids")
      << "# test\n8086  Intel Corporation\n\t1c26  6 Series/C200 Series Chipset Family USB "
         "Enhanced Host Controller #1\n\t\t1028 04aa  OptiPlex 790\n168c  Qualcomm Atheros\n"
         "\t002b  AR9285 Wireless Network Adapter (PCI-Express)\nC 0c  Serial bus controller\n";
  std::ofstream(hwdata + "/usb.ids")
      << "046d  Logitech, Inc.\n\tc52b  Unifying Receiver\n0781  SanDisk Corp.\n"
         "\t5567  Cruzer Blade\nC 03  Human Interface Device\n\t01  Boot Interface Subclass\n"
         "C 08  Mass Storage\nAT 0100  USB Undefined\n";

  // With no --out, the profile is read from stdout.
  const ToolResult made = RunTool({"import-host", "--sysfs", sys, "--hwdata", hwdata});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const json profile = json::parse(made.out);
  const std::map<std::string, json> devices = ById(profile);

  const std::string ehci_id = "PCI\\VEN_8086&DEV_1C26&SUBSYS_04AA1028&REV_04\\3&";
  std::string ehci_prefix, bridge_prefix, hub_prefix, root_prefix, receiver_prefix;
  // Collects the parent_id_prefix of each parent device, found by the start of its instance id.
  // value() returns "" for a missing field, and "" fails the regex checks that follow.
  for (const auto& [id, d] : devices) {
    if (id.rfind(ehci_id, 0) == 0)
      ehci_prefix = d.value("parent_id_prefix", "");
    if (id.rfind("PCI\\VEN_8086&DEV_1C10", 0) == 0)
      bridge_prefix = d.value("parent_id_prefix", "");
    if (id.rfind("USB\\ROOT_HUB20\\", 0) == 0)
      root_prefix = d.value("parent_id_prefix", "");
    if (id.rfind("USB\\VID_8087&PID_0024\\", 0) == 0)
      hub_prefix = d.value("parent_id_prefix", "");
    if (id.rfind("USB\\VID_046D&PID_C52B\\", 0) == 0)
      receiver_prefix = d.value("parent_id_prefix", "");
  }
  // The leading number grows by one per level of the tree: the PCI functions and the bridge use 4,
  // the root hub 5, the hub 6 and the receiver 7. Each child's instance id below is built from its
  // parent's prefix.
  ASSERT_THAT(ehci_prefix, ::testing::MatchesRegex("4&[0-9a-f]+&0"));
  ASSERT_THAT(bridge_prefix, ::testing::MatchesRegex("4&[0-9a-f]+&0"));
  ASSERT_THAT(root_prefix, ::testing::MatchesRegex("5&[0-9a-f]+&0"));
  ASSERT_THAT(hub_prefix, ::testing::MatchesRegex("6&[0-9a-f]+&0"));
  ASSERT_THAT(receiver_prefix, ::testing::MatchesRegex("7&[0-9a-f]+&0"));

  // Child ids end with a number taken from their sysfs names. The hub "1-1" ends in "&1", the
  // receiver "1-1.3" in "&3", and the interfaces in their interface numbers as "&0000" and
  // "&0001". The storage device, which has a serial file, uses the serial instead. The root hub's
  // ids reuse the controller's PCI vendor, device and revision 0x04 as "REV0004".
  const Expected expected[] = {
      {"PCI\\VEN_168C&DEV_002B&SUBSYS_30A1168C&REV_01\\" + bridge_prefix + "&00E0",
       "Net",
       "AR9285 Wireless Network Adapter (PCI-Express)",
       {"PCI\\VEN_168C&DEV_002B&SUBSYS_30A1168C&REV_01", "PCI\\VEN_168C&DEV_002B&SUBSYS_30A1168C",
        "PCI\\VEN_168C&DEV_002B&CC_028000", "PCI\\VEN_168C&DEV_002B&CC_0280"},
       {"PCI\\VEN_168C&DEV_002B&REV_01", "PCI\\VEN_168C&DEV_002B", "PCI\\VEN_168C&CC_028000",
        "PCI\\VEN_168C&CC_0280", "PCI\\VEN_168C", "PCI\\CC_028000", "PCI\\CC_0280"}},
      {"USB\\ROOT_HUB20\\" + ehci_prefix,
       "USB",
       "USB Root Hub",
       {"USB\\ROOT_HUB20&VID8086&PID1C26&REV0004", "USB\\ROOT_HUB20&VID8086&PID1C26",
        "USB\\ROOT_HUB20"},
       {}},
      {"USB\\VID_8087&PID_0024\\" + root_prefix + "&1",
       "USB",
       "USB Device",
       {"USB\\VID_8087&PID_0024&REV_0000", "USB\\VID_8087&PID_0024"},
       {"USB\\Class_09&SubClass_00&Prot_01", "USB\\Class_09&SubClass_00", "USB\\Class_09"}},
      {"USB\\VID_046D&PID_C52B\\" + hub_prefix + "&3",
       "USB",
       "Unifying Receiver",
       {"USB\\VID_046D&PID_C52B&REV_1201", "USB\\VID_046D&PID_C52B"},
       {"USB\\DevClass_00&SubClass_00&Prot_00", "USB\\DevClass_00&SubClass_00", "USB\\DevClass_00",
        "USB\\COMPOSITE"}},
      {"USB\\VID_046D&PID_C52B&MI_00\\" + receiver_prefix + "&0000",
       "HIDClass",
       "Human Interface Device",
       {"USB\\VID_046D&PID_C52B&REV_1201&MI_00", "USB\\VID_046D&PID_C52B&MI_00"},
       {"USB\\Class_03&SubClass_01&Prot_01", "USB\\Class_03&SubClass_01", "USB\\Class_03"}},
      {"USB\\VID_046D&PID_C52B&MI_01\\" + receiver_prefix + "&0001",
       "HIDClass",
       "Human Interface Device",
       {"USB\\VID_046D&PID_C52B&REV_1201&MI_01", "USB\\VID_046D&PID_C52B&MI_01"},
       {"USB\\Class_03&SubClass_01&Prot_02", "USB\\Class_03&SubClass_01", "USB\\Class_03"}},
      {"USB\\VID_0781&PID_5567\\4C530001170623115432",
       "USB",
       "Cruzer Blade",
       {"USB\\VID_0781&PID_5567&REV_0126", "USB\\VID_0781&PID_5567"},
       {"USB\\Class_08&SubClass_06&Prot_50", "USB\\Class_08&SubClass_06", "USB\\Class_08"}},
      {"USB\\VID_18D1&PID_4EE2\\" + hub_prefix + "&5",
       "Unknown",
       "Nexus 4",
       {"USB\\VID_18D1&PID_4EE2&REV_0228", "USB\\VID_18D1&PID_4EE2"},
       {"USB\\Class_FF&SubClass_42&Prot_01", "USB\\Class_FF&SubClass_42", "USB\\Class_FF"}},
  };
  // Each expected device is found by exact instance id. On a miss, the whole profile is printed to
  // help find the id that was produced instead.
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.instance_id);
    const auto it = devices.find(e.instance_id);
    ASSERT_NE(it, devices.end()) << made.out;
    const json& d = it->second;
    EXPECT_EQ(d.value("class", ""), e.setup_class);
    EXPECT_EQ(d.value("description", ""), e.description);
    EXPECT_EQ(d.value("hardware_ids", std::vector<std::string>()), e.hardware_ids);
    EXPECT_EQ(d.value("compatible_ids", std::vector<std::string>()), e.compatible_ids);
  }
  // Windows has no driver for the phone's vendor class nor for an unclassified
  // PCI function: "Other devices", problem 28, named by what the bus reports.
  const json& phone = devices.at("USB\\VID_18D1&PID_4EE2\\" + hub_prefix + "&5");
  EXPECT_EQ(phone["problem"], 28);
  EXPECT_EQ(phone["properties"]["bus_reported_description"], "Nexus 4");
  const json* unclassified =
      FindByHardwareId(profile, "PCI\\VEN_1234&DEV_5678&SUBSYS_00011234&REV_00");
  ASSERT_NE(unclassified, nullptr);
  EXPECT_EQ((*unclassified)["class"], "Unknown");
  EXPECT_EQ((*unclassified)["description"], "PCI Device");
  // The PCI bus and its bridge enumerate the functions behind them.
  EXPECT_EQ(devices.at("ACPI\\PNP0A08\\0")["service"], "pci");

  const std::string root = folder.path() + "/pc";
  // The imported profile must also be accepted by create, not just parse as JSON.
  std::ofstream(folder.path() + "/fake.json") << made.out;
  const ToolResult created = RunTool({"create", root, "--profile", folder.path() + "/fake.json"});
  ASSERT_EQ(created.exit_code, 0) << created.err;
}

// Runtime failures exit with 1 and argument errors with 2, and each message must appear on stderr.
TEST(ImportHostTest, MissingSysfsAndBadArgumentsAreReported) {
  TempFolder folder;
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  } cases[] = {
      {{"import-host", "--sysfs", folder.path() + "/none"}, 1, "no PCI bus in"},
      {{"import-host", "--out"}, 2, "--out needs a value"},
      {{"import-host", "--colour"}, 2, "unexpected argument \"--colour\""},
      {{"import-host", "--out", "/nonexistent/dir/x.json"},
       1,
       "cannot write /nonexistent/dir/x.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // Only the unwritable --out case reads the real sysfs before failing, so it is skipped on a
    // machine without a PCI bus. "--out" with no value has two arguments and still runs.
    const bool needs_sysfs = c.args.size() == 3 && c.args[1] == "--out";
    if (needs_sysfs && !fs::is_directory("/sys/bus/pci"))
      continue;
    const ToolResult r = RunTool(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_THAT(r.err, HasSubstr(c.message));
  }
}

}  // namespace
}  // namespace tav::testing
