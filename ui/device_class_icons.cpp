/*
 * Maps a device setup class name to an icon index by scanning a fixed table; the first exact,
 * case-sensitive match wins, and any name not in the table gets the general icon.
 */
#include "ui/device_class_icons.h"

namespace tav {

namespace {

struct ClassIcon {
  std::string_view class_name;
  int index;
};

// Several names share one index, e.g. "Ports" and "MultiPortSerial" both give 14; indexes 10, 12
// and 17 appear in no entry, so 17 comes only from the fallback.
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
};

}  // namespace

int DeviceClassImageIndex(std::string_view class_name) {
  for (const ClassIcon& icon : kClassIcons) {
    if (icon.class_name == class_name)
      return icon.index;
  }
  // No match, e.g. "printer" in lower case, gives kGeneralDeviceClassIcon.
  return kGeneralDeviceClassIcon;
}

}  // namespace tav
