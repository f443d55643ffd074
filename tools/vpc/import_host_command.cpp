// tavrolin-vpc import-host [--out FILE] [--sysfs DIR] [--hwdata DIR]
//
// A profile of the default PC whose devices are this Linux machine's PCI and
// USB devices, named and identified the way Windows names and identifies
// them. Drivers are not guessed: the devices carry no driver keys.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/vpc/commands.h"
#include "tools/vpc/console.h"
#include "tools/vpc/host_file.h"
#include "tools/vpc/host_hardware.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc_tool {

namespace {

using json = nlohmann::ordered_json;

// Uppercase hex, zero-padded to the given width: Hex(0x8086, 4) is "8086" and Hex(0xA, 2) is "0A".
// A wider value is not truncated.
std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// A ParentIdPrefix in Windows' shape: the level below the parent, a hash
// of the parent's instance ID, and 0.
std::string ParentIdPrefix(int level, const std::string& parent_instance_id) {
  // This is 32-bit FNV-1a over the ID's bytes. The same parent always gives the same prefix, so
  // repeated imports of one machine give the same instance IDs.
  uint32_t hash = 2166136261u;
  for (char c : parent_instance_id)
    hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  char text[32];
  // The level in decimal, the hash in lowercase hex without padding, then a literal 0.
  std::snprintf(text, sizeof text, "%d&%x&0", level, hash);
  return text;
}

// The setup class Windows installs a PCI function in, by its class code;
// empty when no inbox driver takes it (the device stays without a driver).
std::string PciSetupClass(uint32_t class_code) {
  // The class code packs base, sub and programming interface into 24 bits; for example, 0x0C0330
  // gives base 0x0C and sub 0x03, which map to "USB" below.
  const uint32_t base = class_code >> 16;
  const uint32_t sub = (class_code >> 8) & 0xFF;
  switch (base) {
    case 0x01:
      return (sub == 0x01 || sub == 0x06) ? "hdc" : "SCSIAdapter";
    case 0x02:
      return "Net";
    case 0x03:
      return "Display";
    case 0x04:
      return sub == 0x03 ? "System" : "MEDIA";
    case 0x05:
    case 0x06:
      return "System";
    case 0x07:
      if (sub == 0x00 || sub == 0x01)
        return "Ports";
      return sub == 0x03 ? "Modem" : "System";
    case 0x08:
      return sub == 0x05 ? "SDHost" : "System";
    case 0x09:
      return sub == 0x00 ? "Keyboard" : sub == 0x02 ? "Mouse" : "HIDClass";
    case 0x0B:
      return "Processor";
    case 0x0C:
      if (sub == 0x00)
        return "1394";
      if (sub == 0x03)
        return "USB";
      return sub == 0x04 ? "SCSIAdapter" : "System";
    case 0x0D:
      return sub == 0x11 ? "Bluetooth" : "Net";
    case 0x0A:
    case 0x0E:
    case 0x10:
    case 0x11:
      return "System";
    // Base classes not listed, such as 0x00, 0x0F or 0xFF, give an empty class, and the caller
    // then marks the device as having no driver.
    default:
      return "";
  }
}

// The setup class of a USB function (a whole device or one interface).
std::string UsbSetupClass(uint8_t cls, uint8_t subclass, uint8_t protocol) {
  // Class 0x00 is not mapped here, since the device path replaces it with the first interface's
  // class beforehand. Vendor-specific 0xFF and other unlisted classes give an empty string.
  switch (cls) {
    case 0x01:
      return "MEDIA";
    case 0x02:
      return subclass == 0x02 ? "Ports" : "Net";
    case 0x03:
      return "HIDClass";
    case 0x06:
    case 0x0E:
      return "Image";
    case 0x07:
    case 0x08:
    case 0x09:
      return "USB";
    case 0x0B:
      return "SmartCardReader";
    case 0xE0:
      // Only subclass 1 with protocol 1 counts as Bluetooth; other 0xE0 devices stay without a
      // class.
      return (subclass == 0x01 && protocol == 0x01) ? "Bluetooth" : "";
    default:
      return "";
  }
}

// A device Windows has no driver for: "Other devices", problem 28.
void MarkWithoutDriver(json* device) {
  (*device)["class"] = "Unknown";
  (*device)["problem"] = 28;
}

// Builds USB\PREFIX_cc and adds SubClass and then Prot as parts grows. For example, prefix "Class"
// with 03/01/02 and parts 3 gives USB\Class_03&SubClass_01&Prot_02.
std::string ClassTriple(const char* prefix,
                        uint8_t cls,
                        uint8_t subclass,
                        uint8_t protocol,
                        int parts) {
  std::string id = std::string("USB\\") + prefix + "_" + Hex(cls, 2);
  if (parts > 1)
    id += "&SubClass_" + Hex(subclass, 2);
  if (parts > 2)
    id += "&Prot_" + Hex(protocol, 2);
  return id;
}

// The most specific form comes first: all three parts, then class and subclass, then the class
// alone.
json ClassIds(const char* prefix, uint8_t cls, uint8_t subclass, uint8_t protocol) {
  return json::array({ClassTriple(prefix, cls, subclass, protocol, 3),
                      ClassTriple(prefix, cls, subclass, protocol, 2),
                      ClassTriple(prefix, cls, subclass, protocol, 1)});
}

// Windows takes a serial number as the instance when it is plain text.
bool UsableSerial(const std::string& serial) {
  // Any byte outside 0x21..0x7E, a comma, an empty string or more than 126 characters rules the
  // serial out. The device then gets the hub prefix and its port as its instance.
  if (serial.empty() || serial.size() > 126)
    return false;
  for (char c : serial) {
    if (c <= 0x20 || c >= 0x7F || c == ',')
      return false;
  }
  return true;
}

// Builds the profile's device list in order: PCI root buses, every PCI function, then USB root
// hubs and devices in hw_'s order. Each parent stores a level and a prefix in the maps, and its
// children read them. A child listed before its parent therefore reads the maps' defaults, an
// empty prefix and level 0.
class Builder {
 public:
  Builder(const HostHardware& hw, const IdNames& pci_names, const IdNames& usb_names)
      : hw_(hw), pci_names_(pci_names), usb_names_(usb_names) {}

  // Call once: devices_ keeps what earlier calls added, so a second call appends everything again.
  json Devices() {
    AddPci();
    AddUsb();
    return devices_;
  }

 private:
  void AddPci() {
    // Each distinct root bus gets one ACPI PCI bus device, and its children sit at level 3 below
    // it.
    std::map<int, size_t> roots;
    for (const PciFunction& f : hw_.pci) {
      if (roots.count(f.root_bus))
        continue;
      const std::string id = "ACPI\\PNP0A08\\" + std::to_string(f.root_bus);
      roots[f.root_bus] = devices_.size();
      pci_child_level_[RootKey(f.root_bus)] = 3;
      pci_prefix_[RootKey(f.root_bus)] = ParentIdPrefix(3, id);
      devices_.push_back({{"instance_id", id},
                          {"class", "System"},
                          {"description", "PCI bus"},
                          {"manufacturer", "(Standard system devices)"},
                          {"hardware_ids", {"ACPI\\PNP0A08", "*PNP0A08"}},
                          {"compatible_ids", {"ACPI\\PNP0A03", "*PNP0A03"}},
                          {"service", "pci"},
                          {"parent_id_prefix", pci_prefix_[RootKey(f.root_bus)]}});
    }
    for (const PciFunction& f : hw_.pci)
      AddPciFunction(f);
  }

  // The "root:" key keeps root buses apart from bridges, which are keyed by their PCI address.
  static std::string RootKey(int bus) { return "root:" + std::to_string(bus); }

  // A function without a bridge hangs off its root bus.
  std::string ParentKey(const PciFunction& f) const {
    return f.bridge.empty() ? RootKey(f.root_bus) : f.bridge;
  }

  // The part after the prefix: the function's device and function numbers,
  // then those of each bridge above it.
  std::string UniqueId(const PciFunction& f) const {
    // Builds the ID from the function upward. For example, devfn 0x00 behind a bridge at devfn
    // 0x1C on the root bus gives "001C".
    std::string uid = Hex(f.devfn, 2);
    for (std::string up = f.bridge; !up.empty();) {
      const PciFunction* bridge = FindPci(up);
      // A bridge address that is missing from the list ends the walk there.
      if (!bridge)
        break;
      uid += Hex(bridge->devfn, 2);
      up = bridge->bridge;
    }
    return uid;
  }

  const PciFunction* FindPci(const std::string& address) const {
    for (const PciFunction& f : hw_.pci) {
      if (f.address == address)
        return &f;
    }
    return nullptr;
  }

  void AddPciFunction(const PciFunction& f) {
    const std::string ven = "VEN_" + Hex(f.vendor, 4);
    const std::string base = "PCI\\" + ven + "&DEV_" + Hex(f.device, 4);
    // SUBSYS puts the subsystem device before the subsystem vendor: device 0x1234 with vendor
    // 0x8086 gives SUBSYS_12348086.
    const std::string subsys = "&SUBSYS_" + Hex(f.subsystem_device, 4) + Hex(f.subsystem_vendor, 4);
    const std::string rev = "&REV_" + Hex(f.revision, 2);
    const std::string cc6 = "CC_" + Hex(f.class_code, 6);
    // The four-digit form drops the programming interface; 0x0C0330 gives CC_0C0330 and CC_0C03.
    const std::string cc4 = "CC_" + Hex(f.class_code >> 8, 4);
    const std::string parent = ParentKey(f);
    // The instance is the parent's prefix, "&", and the devfn chain, so it depends on the parent
    // having been added first.
    const std::string id = base + subsys + rev + "\\" + pci_prefix_[parent] + "&" + UniqueId(f);
    json d = {
        {"instance_id", id},
        {"hardware_ids", {base + subsys + rev, base + subsys, base + "&" + cc6, base + "&" + cc4}},
        {"compatible_ids",
         {base + rev, base, "PCI\\" + ven + "&" + cc6, "PCI\\" + ven + "&" + cc4, "PCI\\" + ven,
          "PCI\\" + cc6, "PCI\\" + cc4}}};
    std::string name = pci_names_.Device(f.vendor, f.device);
    // Without an entry in pci.ids, the description falls back to a generic name.
    d["description"] = name.empty() ? "PCI Device" : name;
    const std::string vendor = pci_names_.Vendor(f.vendor);
    if (!vendor.empty())
      d["manufacturer"] = vendor;
    const std::string setup_class = PciSetupClass(f.class_code);
    if (setup_class.empty()) {
      MarkWithoutDriver(&d);
    } else {
      d["class"] = setup_class;
    }
    // Bridges enumerate what sits behind them, as the PCI bus does.
    const bool has_children =
        std::any_of(hw_.pci.begin(), hw_.pci.end(),
                    [&](const PciFunction& o) { return o.bridge == f.address; });
    // One level below the parent: a root bus stores 3, so a function directly on it is at 4 and
    // its children at 5.
    const int level = pci_child_level_[parent] + 1;
    // Only bridges with something behind them get the pci service and a prefix of their own.
    if (has_children) {
      d["service"] = "pci";
      pci_child_level_[f.address] = level;
      pci_prefix_[f.address] = ParentIdPrefix(level, id);
      d["parent_id_prefix"] = pci_prefix_[f.address];
    }
    // Both blocks can run for one function, and they compute the same level and prefix; only the
    // bridge block sets a service.
    if ((f.class_code >> 8) == 0x0C03) {
      // A USB host controller: its root hub's instance is its ParentIdPrefix.
      pci_child_level_[f.address] = level;
      pci_prefix_[f.address] = ParentIdPrefix(level, id);
      d["parent_id_prefix"] = pci_prefix_[f.address];
    }
    devices_.push_back(d);
  }

  void AddUsb() {
    for (const UsbDevice& u : hw_.usb) {
      if (u.is_root_hub()) {
        AddRootHub(u);
      } else {
        AddUsbDevice(u);
      }
    }
  }

  void AddRootHub(const UsbDevice& u) {
    // The hub kind follows the bcdUSB value: 0x0310 gives ROOT_HUB30, 0x0200 gives ROOT_HUB20 and
    // 0x0110 gives plain ROOT_HUB.
    const char* kind = u.usb_version >= 0x0300   ? "ROOT_HUB30"
                       : u.usb_version >= 0x0200 ? "ROOT_HUB20"
                                                 : "ROOT_HUB";
    const std::string base = std::string("USB\\") + kind;
    const PciFunction* controller = FindPci(u.controller);
    int level = 4;
    std::string instance;
    json hardware = json::array();
    // With its controller found, the hub takes the controller's level and prefix, and its hardware
    // IDs add the controller's vendor, device and revision ahead of the bare kind.
    if (controller) {
      const std::string vp =
          "&VID" + Hex(controller->vendor, 4) + "&PID" + Hex(controller->device, 4);
      hardware.push_back(base + vp + "&REV" + Hex(controller->revision, 4));
      hardware.push_back(base + vp);
      level = pci_child_level_[controller->address];
      instance = pci_prefix_[controller->address];
    } else {
      instance = ParentIdPrefix(level, u.name);
    }
    hardware.push_back(base);
    const std::string id = base + "\\" + instance;
    // Devices on this hub sit one level below it and build their instance IDs on usb_prefix_.
    usb_level_[u.name] = level + 1;
    usb_prefix_[u.name] = ParentIdPrefix(level + 1, id);
    devices_.push_back({{"instance_id", id},
                        {"class", "USB"},
                        {"description", "USB Root Hub"},
                        {"manufacturer", "(Standard USB Host Controller)"},
                        {"hardware_ids", hardware},
                        {"service", "usbhub"},
                        {"parent_id_prefix", usb_prefix_[u.name]}});
  }

  void AddUsbDevice(const UsbDevice& u) {
    const std::string vp = "VID_" + Hex(u.vendor, 4) + "&PID_" + Hex(u.product, 4);
    const std::string rev = "&REV_" + Hex(u.bcd_device, 4);
    // A parent that is unknown, or not seen yet, gives level 6 and a prefix hashed from its name,
    // so the device still gets a repeatable ID.
    const int level = usb_level_.count(u.parent) ? usb_level_[u.parent] : 6;
    const std::string hub_prefix =
        usb_prefix_.count(u.parent) ? usb_prefix_[u.parent] : ParentIdPrefix(level, u.parent);
    // For example, port 3 on a hub whose prefix is P gives the instance "P&3".
    const std::string instance =
        UsableSerial(u.serial) ? u.serial : hub_prefix + "&" + std::to_string(u.port);
    const std::string id = "USB\\" + vp + "\\" + instance;
    // Class 0xEF, subclass 0x02, protocol 0x01 is the interface-association code; here it counts
    // like class 0 for the composite test.
    const bool iad = u.cls == 0xEF && u.subclass == 0x02 && u.protocol == 0x01;
    // A device is composite only with more than one interface and a single configuration. It then
    // gets usbccgp and one child device per interface.
    const bool composite =
        (u.cls == 0x00 || iad) && u.interfaces.size() > 1 && u.num_configurations == 1;

    json d = {{"instance_id", id}, {"hardware_ids", {"USB\\" + vp + rev, "USB\\" + vp}}};
    const std::string product = usb_names_.Device(u.vendor, u.product);
    // The usb.ids name wins, then the product string the device reports, then a generic name.
    const std::string name = !product.empty()          ? product
                             : !u.product_text.empty() ? u.product_text
                                                       : "USB Device";
    d["description"] = name;
    const std::string vendor = usb_names_.Vendor(u.vendor);
    if (!vendor.empty() || !u.manufacturer_text.empty())
      d["manufacturer"] = vendor.empty() ? u.manufacturer_text : vendor;
    // The device's own product string is kept as a property even when usb.ids names the device.
    if (!u.product_text.empty())
      d["properties"] = {{"bus_reported_description", u.product_text}};

    std::string setup_class;
    if (composite) {
      json compatible = ClassIds("DevClass", u.cls, u.subclass, u.protocol);
      compatible.push_back("USB\\COMPOSITE");
      d["compatible_ids"] = compatible;
      d["service"] = "usbccgp";
      setup_class = "USB";
    } else {
      // The class comes from the device, or from its interface when the
      // device leaves it to the interface.
      uint8_t cls = u.cls, subclass = u.subclass, protocol = u.protocol;
      // For example, a class-0 keyboard whose interface is 03/01/01 gets its compatible IDs and
      // HIDClass from that interface.
      if (cls == 0x00 && !u.interfaces.empty()) {
        cls = u.interfaces[0].cls;
        subclass = u.interfaces[0].subclass;
        protocol = u.interfaces[0].protocol;
      }
      d["compatible_ids"] = ClassIds("Class", cls, subclass, protocol);
      setup_class = UsbSetupClass(cls, subclass, protocol);
      if (cls == 0x09)
        d["service"] = "usbhub";
    }
    if (setup_class.empty()) {
      MarkWithoutDriver(&d);
    } else {
      d["class"] = setup_class;
    }
    // is_hub reads the device's own class, not the interface's, so only a device whose own class
    // is 0x09 hands a prefix to later devices.
    const bool is_hub = u.cls == 0x09;
    if (is_hub || composite) {
      usb_level_[u.name] = level + 1;
      usb_prefix_[u.name] = ParentIdPrefix(level + 1, id);
      d["parent_id_prefix"] = usb_prefix_[u.name];
    }
    devices_.push_back(d);
    // The interfaces are added after their device, once its prefix has been stored.
    if (composite)
      AddInterfaces(u, vp, rev, usb_prefix_[u.name], name);
  }

  void AddInterfaces(const UsbDevice& u,
                     const std::string& vp,
                     const std::string& rev,
                     const std::string& prefix,
                     const std::string& device_name) {
    for (const UsbInterface& i : u.interfaces) {
      const std::string mi = "&MI_" + Hex(i.number, 2);
      // For example, interface 2 gives MI_02 in the ID and "&0002" after the prefix.
      json d = {{"instance_id", "USB\\" + vp + mi + "\\" + prefix + "&" + Hex(i.number, 4)},
                {"hardware_ids", {"USB\\" + vp + rev + mi, "USB\\" + vp + mi}},
                {"compatible_ids", ClassIds("Class", i.cls, i.subclass, i.protocol)}};
      const std::string class_name = usb_names_.Class(i.cls);
      // The generic class name is used unless it is missing or the class is vendor-specific
      // (0xFF); in those cases the device's name is repeated.
      d["description"] = class_name.empty() || i.cls == 0xFF ? device_name : class_name;
      const std::string vendor = usb_names_.Vendor(u.vendor);
      if (!vendor.empty())
        d["manufacturer"] = vendor;
      const std::string setup_class = UsbSetupClass(i.cls, i.subclass, i.protocol);
      if (setup_class.empty()) {
        MarkWithoutDriver(&d);
        if (!u.product_text.empty())
          d["properties"] = {{"bus_reported_description", u.product_text}};
      } else {
        d["class"] = setup_class;
      }
      devices_.push_back(d);
    }
  }

  const HostHardware& hw_;
  const IdNames& pci_names_;
  const IdNames& usb_names_;
  json devices_ = json::array();
  // The prefix and level a PCI parent hands to its children, keyed by root key or PCI address.
  std::map<std::string, std::string> pci_prefix_;
  std::map<std::string, int> pci_child_level_;
  // The same for USB root hubs, hubs and composite devices, keyed by the device's name.
  std::map<std::string, std::string> usb_prefix_;
  std::map<std::string, int> usb_level_;
};

std::string HostName() {
  char name[256] = {};
  // gethostname may leave a truncated name without a terminator. The zeroed buffer and the size
  // minus one keep the last byte zero.
  return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string("this machine");
}

}  // namespace

int RunImportHost(const Args& args) {
  // The defaults read the running system; --sysfs and --hwdata point to another tree instead.
  std::string out, sysfs = "/sys", hwdata = "/usr/share/hwdata";
  for (size_t i = 0; i < args.size(); ++i) {
    std::string* target = args[i] == "--out"      ? &out
                          : args[i] == "--sysfs"  ? &sysfs
                          : args[i] == "--hwdata" ? &hwdata
                                                  : nullptr;
    if (!target)
      return UsageError("import-host: unexpected argument \"" + args[i] + "\"");
    // Each option takes the next argument, which must not be empty, so "--out" at the end is a
    // usage error. A repeated option keeps its last value.
    if (++i >= args.size() || args[i].empty())
      return UsageError("import-host: " + args[i - 1] + " needs a value");
    *target = args[i];
  }
  HostHardware hw;
  std::string error;
  if (!ReadHostHardware(sysfs, &hw, &error)) {
    PrintErrorLine("tavrolin-vpc: import-host: " + error);
    return 1;
  }
  IdNames pci_names, usb_names;
  // A missing name database only warns, and the devices get generic names; usb.ids is read only
  // when the host has a USB bus.
  if (!pci_names.Load(hwdata + "/pci.ids"))
    PrintErrorLine("tavrolin-vpc: import-host: no " + hwdata +
                   "/pci.ids; PCI devices stay unnamed");
  if (hw.has_usb_bus && !usb_names.Load(hwdata + "/usb.ids"))
    PrintErrorLine("tavrolin-vpc: import-host: no " + hwdata +
                   "/usb.ids; USB devices stay unnamed");

  // Every setting of the default profile is kept except its devices and faults. The faults are
  // dropped, and the devices are replaced by the host's.
  json profile = json::parse(vpc::VirtualPc::DefaultProfile());
  profile.erase("devices");
  profile.erase("faults");
  profile["description"] = "The default PC with the PCI and USB devices of " + HostName();
  profile["devices"] = Builder(hw, pci_names, usb_names).Devices();
  // Two-space indentation and a final newline, the same for standard output and the file.
  const std::string text = profile.dump(2) + "\n";
  if (out.empty()) {
    // Without --out, the profile goes to standard output with no message around it, so it can be
    // redirected as it is.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (!WriteHostFile(out, text)) {
    PrintErrorLine("tavrolin-vpc: import-host: cannot write " + out);
    return 1;
  }
  PrintLine("Wrote a profile with " + std::to_string(profile["devices"].size()) + " devices to " +
            out);
  return 0;
}

}  // namespace tav::vpc_tool
