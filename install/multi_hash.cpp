/*
 * Builds one comparison text for each of the driver's date, version, provider and manufacturer
 * from three INI values, once before installation and once after. A table of member pointers binds
 * each quantity's keys to its TDevice fields and hash pair, so both passes run the same loop. The
 * initial pass stores the raw values on the device. The current pass reads them back as fallbacks,
 * so the initial pass must have run on the same device first.
 */
#include "install/multi_hash.h"

#include "core/ini_file.h"
#include "core/log_engine.h"
#include "install/install_device.h"

namespace tav {

namespace {

bool EmptyValue(std::string_view value, bool is_date) {
  return value.empty() || (is_date && value == "0");
}

// Holds one quantity's three key names, the device fields that keep its initial values, and its
// hash pair.
struct Quantity {
  const char* reg;
  const char* drv;
  const char* dev;
  std::string TDevice::*reg_value;
  std::string TDevice::*drv_value;
  std::string TDevice::*dev_value;
  HashPair TDevice::*hash;
  bool is_date;
};

const Quantity kQuantities[] = {
    {"RegDriverDate", "DrvDriverDate", "DevDriverDate", &TDevice::reg_date, &TDevice::drv_date,
     &TDevice::dev_date, &TDevice::date_hash, true},
    {"RegDriverVersion", "DrvDriverVersion", "DevDriverVersion", &TDevice::reg_version,
     &TDevice::drv_version, &TDevice::dev_version, &TDevice::version_hash, false},
    {"RegProvider", "DrvProvider", "DevProvider", &TDevice::reg_provider, &TDevice::drv_provider,
     &TDevice::dev_provider, &TDevice::provider_hash, false},
    {"RegManufacturer", "DrvManufacturer", "DevManufacturer", &TDevice::reg_manufacturer,
     &TDevice::drv_manufacturer, &TDevice::dev_manufacturer, &TDevice::manufacturer_hash, false},
};

// A missing RegDriverDate is only logged; the section is still read, with "" for each missing key.
bool CheckSection(const TMemIniFile& ini, std::string_view section, std::string_view routine) {
  if (!ini.SectionExists(section)) {
    XLog::Error(routine, "Section not found", 0, std::string(section));
    return false;
  }
  if (!ini.ValueExists(section, "RegDriverDate"))
    XLog::Error(routine, "RegDriverDate not found", 0, std::string(section));
  return true;
}

}  // namespace

std::string MultiHash(std::string_view reg,
                      std::string_view drv,
                      std::string_view dev,
                      bool is_date) {
  // Example: drv "1.2" with dev "" gives "1.2|"; for a date, drv "0" with dev "" gives the
  // registry value.
  if (!EmptyValue(drv, is_date) || !EmptyValue(dev, is_date))
    return std::string(drv) + "|" + std::string(dev);
  return std::string(reg);
}

void GenerateInitialMultiHashes(const TMemIniFile& ini, std::string_view section, TDevice* d) {
  if (!CheckSection(ini, section, "GenerateInitialMultiHashes"))
    return;
  for (const Quantity& q : kQuantities) {
    d->*q.reg_value = ini.ReadString(section, q.reg, "");
    d->*q.drv_value = ini.ReadString(section, q.drv, "");
    d->*q.dev_value = ini.ReadString(section, q.dev, "");
    (d->*q.hash).initial = MultiHash(d->*q.reg_value, d->*q.drv_value, d->*q.dev_value, q.is_date);
  }
}

void GenerateCurrentMultiHashes(const TMemIniFile& ini, std::string_view section, TDevice* d) {
  if (!CheckSection(ini, section, "GenerateCurrentMultiHashes"))
    return;
  d->is_connected_current = ini.ReadBool(section, "IsConnected", false);
  for (const Quantity& q : kQuantities) {
    const std::string reg = ini.ReadString(section, q.reg, "");
    std::string drv = ini.ReadString(section, q.drv, "");
    std::string dev = ini.ReadString(section, q.dev, "");
    // Example: initial Drv "1.2" and Dev "5", new Drv "" and Dev "5": Drv falls back and the hash
    // is "1.2|5" rather than "|5", so a value that only vanished does not count as a change.
    if (EmptyValue(drv, q.is_date) && !EmptyValue(d->*q.drv_value, q.is_date)) {
      XLog::Error("GenerateCurrentMultiHashes", "new " + std::string(q.drv) + " empty " + d->name,
                  0, d->*q.drv_value);
      drv = d->*q.drv_value;
    }
    if (EmptyValue(dev, q.is_date) && !EmptyValue(d->*q.dev_value, q.is_date)) {
      XLog::Error("GenerateCurrentMultiHashes", "new " + std::string(q.dev) + " empty " + d->name,
                  0, d->*q.dev_value);
      dev = d->*q.dev_value;
    }
    (d->*q.hash).current = MultiHash(reg, drv, dev, q.is_date);
  }
}

}  // namespace tav
