#include "backup/device_class_icons.h"

namespace tav {

namespace {

struct ClassIcon {
  std::string_view class_name;
  int image_index;
};

// One class a line; the classes of one picture together.
constexpr ClassIcon kClassIcons[] = {
    {"Printer", 0},
    {"Image", 0},
    {"CDROM", 1},
    {"fdc", 1},
    {"hdc", 2},
    {"Display", 3},
    {"Monitor", 3},
    {"FloppyDisk", 4},
    {"PnpPrinters", 5},
    {"DiskDrive", 5},
    {"SCSIAdapter", 5},
    {"VolumeSnapshot", 5},
    {"TapeDrive", 5},
    {"Volume", 5},
    {"MEDIA", 6},
    {"Keyboard", 7},
    {"Computer", 8},
    {"System", 8},
    {"Unknown", 8},
    {"WCEUSBS", 9},
    {"USB", 9},
    {"MTD", 9},
    {"MultiFunction", 9},
    {"1394Debug", 9},
    {"1394", 9},
    {"Modem", 11},
    {"Mouse", 13},
    {"Ports", 14},
    {"MultiPortSerial", 14},
    {"Processor", 15},
    {"Net", 16},
    {"NetClient", 16},
    {"NetService", 16},
    {"NetTrans", 16},
    {"PCMCIA", 16},
    // Dot4, Dot4Print, SmartCardReader, Infrared, Battery, HIDClass, 61883,
    // LegacyDriver, SDHost, Avc, Enum1394, MediumChanger, NtApm, SBP2 and
    // Bluetooth have the picture of any other class.
};

}  // namespace

int DeviceClassImageIndex(std::string_view class_name) {
  for (const ClassIcon& icon : kClassIcons) {
    if (icon.class_name == class_name)
      return icon.image_index;
  }
  return kOtherDeviceClassImage;
}

}  // namespace tav
