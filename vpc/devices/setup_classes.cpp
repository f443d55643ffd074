/*
 * Holds a fixed table of Windows' standard setup classes, each with a GUID, a class name, a Device
 * Manager description and a number several classes share, and looks classes up in it.
 * StandardSetupClasses hands out the whole table and FindStandardClass one entry of it; both point
 * into the same static vector, so the pointers and references they return stay valid for the
 * program's run. IsClassGuid checks only the written form of a GUID, not whether the table holds
 * it.
 */
#include "vpc/devices/setup_classes.h"

#include <cctype>

#include "platform/text.h"

namespace tav::vpc {

namespace {

// Windows' own setup classes; descriptions as Device Manager shows them.
const std::vector<SetupClass> kClasses = {
    {"{4D36E966-E325-11CE-BFC1-08002BE10318}", "Computer", "Computer", 0},
    {"{4D36E965-E325-11CE-BFC1-08002BE10318}", "CDROM", "DVD/CD-ROM drives", 3},
    {"{4D36E967-E325-11CE-BFC1-08002BE10318}", "DiskDrive", "Disk drives", 8},
    {"{4D36E968-E325-11CE-BFC1-08002BE10318}", "Display", "Display adapters", 1},
    {"{4D36E969-E325-11CE-BFC1-08002BE10318}", "fdc", "Floppy disk controllers", 9},
    {"{4D36E96A-E325-11CE-BFC1-08002BE10318}", "hdc", "IDE ATA/ATAPI controllers", 9},
    {"{4D36E96B-E325-11CE-BFC1-08002BE10318}", "Keyboard", "Keyboards", 4},
    {"{4D36E96C-E325-11CE-BFC1-08002BE10318}", "MEDIA", "Sound, video and game controllers", 11},
    {"{4D36E96D-E325-11CE-BFC1-08002BE10318}", "Modem", "Modems", 12},
    {"{4D36E96E-E325-11CE-BFC1-08002BE10318}", "Monitor", "Monitors", 13},
    {"{4D36E96F-E325-11CE-BFC1-08002BE10318}", "Mouse", "Mice and other pointing devices", 14},
    {"{4D36E972-E325-11CE-BFC1-08002BE10318}", "Net", "Network adapters", 15},
    {"{4D36E978-E325-11CE-BFC1-08002BE10318}", "Ports", "Ports (COM & LPT)", 17},
    {"{4D36E979-E325-11CE-BFC1-08002BE10318}", "Printer", "Printers", 18},
    {"{4D36E97B-E325-11CE-BFC1-08002BE10318}", "SCSIAdapter", "Storage controllers", 9},
    {"{4D36E97D-E325-11CE-BFC1-08002BE10318}", "System", "System devices", 22},
    {"{4D36E97E-E325-11CE-BFC1-08002BE10318}", "Unknown", "Other devices", 18},
    {"{36FC9E60-C465-11CF-8056-444553540000}", "USB", "Universal Serial Bus controllers", 25},
    {"{745A17A0-74D3-11D0-B6FE-00A0C90F57DA}", "HIDClass", "Human Interface Devices", 26},
    {"{E0CBF06C-CD8B-4647-BB8A-263B43F0F974}", "Bluetooth", "Bluetooth Radios", 27},
    {"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}", "Image", "Imaging devices", 28},
    {"{6BDD1FC1-810F-11D0-BEC7-08002BE2092F}", "1394", "IEEE 1394 Bus host controllers", 29},
    {"{50127DC3-0F36-415E-A6CC-4CB3BE910B65}", "Processor", "Processors", 30},
    {"{71A27CDD-812A-11D0-BEC7-08002BE2092F}", "Volume", "Storage volumes", 8},
    {"{533C5B84-EC70-11D2-9505-00C04F79DEAF}", "VolumeSnapshot", "Storage volume shadow copies", 8},
    {"{72631E54-78A4-11D0-BCF7-00AA00B7B32A}", "Battery", "Batteries", 31},
    {"{50DD5230-BA8A-11D1-BF5D-0000F805F530}", "SmartCardReader", "Smart card readers", 32},
    {"{EEC5AD98-8080-425F-922A-DABF3DE3F69A}", "WPD", "Portable Devices", 33},
    {"{C166523C-FE0C-4A94-A586-F1A80CFBBF3E}", "AudioEndpoint", "Audio inputs and outputs", 34},
    {"{A0A588A4-C46F-4B37-B7EA-C82FE89870C6}", "SDHost", "SD host adapters", 35},
    {"{CA3E7AB9-B4C3-4AE6-8251-579EF933890F}", "Camera", "Cameras", 28},
    {"{5175D334-C371-4806-B3BA-71FD53C9258D}", "Sensor", "Sensors", 36},
    {"{62F9C741-B25A-46CE-B54C-9BCCCE08B6F2}", "SoftwareDevice", "Software devices", 22},
    {"{F2E7DD72-6468-4E36-B6F1-6488F42C1B52}", "Firmware", "Firmware", 22},
    {"{1ED2BBF9-11F0-4084-B21F-AD83A8E6DCDC}", "PrintQueue", "Print queues", 18},
    {"{6D807884-7D21-11CF-801C-08002BE10318}", "TapeDrive", "Tape drives", 8},
    {"{6BDD1FC5-810F-11D0-BEC7-08002BE2092F}", "Infrared", "Infrared devices", 16},
    {"{8ECC055D-047F-11D1-A537-0000F8753ED1}", "LegacyDriver", "Non-Plug and Play Drivers", 22},
};

}  // namespace

// Returns a reference, not a copy; callers walk the entries in the order they are written.
const std::vector<SetupClass>& StandardSetupClasses() {
  return kClasses;
}

// Walks the table in order and returns the first entry whose name or GUID matches under
// EqualsIgnoreCase, so "display", "DISPLAY" and the Display GUID in lower case all find the
// Display entry; nullptr when nothing matches.
const SetupClass* FindStandardClass(std::string_view name_or_guid) {
  for (const SetupClass& c : kClasses) {
    if (EqualsIgnoreCase(c.name, name_or_guid) || EqualsIgnoreCase(c.guid, name_or_guid))
      return &c;
  }
  return nullptr;
}

bool IsClassGuid(const std::string& guid) {
  // Each X stands for one hex digit in either case; every other character, the braces and the four
  // hyphens, must appear exactly where it stands.
  static constexpr std::string_view kShape = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  // The length must be 38, so a GUID without its braces, 36 characters, fails here.
  if (guid.size() != kShape.size())
    return false;
  for (size_t i = 0; i < guid.size(); ++i) {
    const char c = guid[i];
    if (kShape[i] != 'X') {
      if (c != kShape[i])
        return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

}  // namespace tav::vpc
