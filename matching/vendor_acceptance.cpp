/*
 * Decides, for each driver candidate of a device, whether the candidate's vendor fits that device.
 * AcceptVendors normalizes the device's description and bus description once. It gives each
 * candidate the device's description, its class and a HID vendor, then passes the candidate to
 * Accept. Accept tries the manufacturers, then the providers, then the HID or name vendor, then
 * the inbox cases, then a loose path for full HID IDs, and sets the flag of the path that matched.
 * A candidate that no path accepts is marked declined with the reason "Vendor".
 */
#include "matching/vendor_acceptance.h"

#include <optional>

#include "devices/vendor_names.h"
#include "matching/hid_vendor.h"

namespace tav {

namespace {

// Each pair works in both directions: Alias checks both sides, so "AMD" gives "ATI" and "ATI"
// gives "AMD".
constexpr std::pair<std::string_view, std::string_view> kAliases[] = {{"SILICON", "SIS"},
                                                                      {"STMICROELECTRONICS", "ST"},
                                                                      {"CISCOLINKSYS", "LINKSYS"},
                                                                      {"RIM", "RESEARCH"},
                                                                      {"AMD", "ATI"}};

// Returns the partner from the first pair that holds the vendor, or an empty view when no pair
// holds it.
std::string_view Alias(std::string_view vendor) {
  for (const auto& [a, b] : kAliases) {
    if (vendor == a)
      return b;
    if (vendor == b)
      return a;
  }
  return {};
}

// The loose case: IDs alone may decide only for a device that does not say
// clearly whose it is.
bool StrictCase(const DeviceFacts& d, const TDriverItem& c) {
  // True only when the device has a driver, has not failed, names Microsoft in none of its six
  // manufacturer and provider fields, and the candidate's description differs from the device's.
  // When it is true, the loose path in Accept is closed.
  return !d.driverless && !d.failed && d.reg_manufacturer != kMicrosoftVendor &&
         d.drv_manufacturer != kMicrosoftVendor && d.dev_manufacturer != kMicrosoftVendor &&
         d.reg_provider != kMicrosoftVendor && d.drv_provider != kMicrosoftVendor &&
         d.dev_provider != kMicrosoftVendor && c.DeviceDescription != d.device_description;
}

// The vendors the device's description and bus description name, the same
// for every candidate of the device.
struct NameVendors {
  std::string description, bus_description;
};

// FoundByHidVendor and FoundByNameVendor are computed before any return, so either can be true
// even when the manufacturer or provider path accepted first.
bool Accept(TDriverItem& c, const DeviceFacts& d, const NameVendors& names) {
  auto matches = [&](const std::string& name) { return VendorMatches(c.Vendor, name); };
  c.FoundByHidVendor = !c.HidVendor.empty() && matches(c.HidVendor);
  // Only the first matching name vendor is kept, and the description is tried before the bus
  // description.
  for (const std::string* name : {&names.description, &names.bus_description}) {
    const std::string& name_vendor = *name;
    if (!name_vendor.empty() && matches(name_vendor)) {
      c.NameVendor = name_vendor;
      c.FoundByNameVendor = true;
      break;
    }
  }
  // For an inbox device whose registry and driver manufacturers are both Microsoft, the
  // manufacturer path is closed here. It is tried again below as inbox_manufacturer_match, after
  // the HID and name vendors.
  const bool all_microsoft =
      d.inbox && d.reg_manufacturer == kMicrosoftVendor && d.drv_manufacturer == kMicrosoftVendor;
  c.FoundByManufacturer =
      !all_microsoft && (matches(d.reg_manufacturer) || matches(d.drv_manufacturer));
  if (c.FoundByManufacturer)
    return true;
  c.FoundByProvider =
      !d.inbox && (matches(d.drv_provider) || matches(d.dev_provider) || matches(d.reg_provider));
  if (c.FoundByProvider)
    return true;
  if (c.FoundByHidVendor || c.FoundByNameVendor)
    return true;
  if (d.inbox) {
    if (all_microsoft && (matches(d.reg_manufacturer) || matches(d.drv_manufacturer))) {
      c.inbox_manufacturer_match = true;
      return true;
    }
    if (matches(d.drv_provider) || matches(d.dev_provider) || matches(d.reg_provider)) {
      c.inbox_provider_match = true;
      return true;
    }
  }
  if (c.Vendor != "SYNAPTICS" && c.Vendor != "ELAN" && !StrictCase(d, c)) {
    if (c.IsFullHID && c.IsRegularHID)
      return true;
    // When every manufacturer and provider field is empty, nothing can contradict the ID, so a
    // full HID ID is enough on its own.
    if (c.IsFullHID && d.reg_manufacturer.empty() && d.drv_manufacturer.empty() &&
        d.drv_provider.empty() && d.dev_provider.empty() && d.reg_provider.empty()) {
      c.FoundByNoneVendor = true;
      return true;
    }
  }
  return false;
}

}  // namespace

// The comparison is exact, with no case folding. Example: candidate "ATI" with name "AMD" matches
// through the alias, while any vendor with an empty name never matches.
bool VendorMatches(std::string_view candidate_vendor, std::string_view name) {
  if (name.empty())
    return false;
  return candidate_vendor == name ||
         (!Alias(candidate_vendor).empty() && Alias(candidate_vendor) == name);
}

int AcceptVendors(SqliteDatabase& db,
                  TDriverList* candidates,
                  const DeviceFacts& device,
                  VendorNameCache* vendors,
                  VendorCodeCache* codes) {
  // Filled on the first candidate and then reused, so DeviceHidVendor runs at most once per call,
  // and not at all for an empty list.
  std::optional<std::string> device_hid_vendor;
  if (candidates->empty())
    return 0;
  auto normalize = [&](const std::string& name) {
    return vendors ? vendors->Normalize(name) : NormalizeVendor(name);
  };
  const NameVendors names{normalize(device.device_description), normalize(device.bus_description)};
  int accepted = 0;
  for (auto it = candidates->rbegin(); it != candidates->rend(); ++it) {
    TDriverItem& c = *it;
    c.device_description = device.device_description;
    c.class_name = device.class_name;
    if (!device_hid_vendor)
      device_hid_vendor = DeviceHidVendor(db, device.regular_ids, codes);
    // The device's HID vendor is used when it is non-empty; otherwise each candidate's own
    // query_id is looked up.
    c.HidVendor =
        !device_hid_vendor->empty() ? *device_hid_vendor : IdVendor(db, c.query_id, codes);
    if (Accept(c, device, names)) {
      ++accepted;
    } else {
      // A declined candidate stays in the list with a flag set; the return value counts only the
      // others.
      c.IsDecline = true;
      c.DeclineReason = "Vendor";
    }
  }
  return accepted;
}

}  // namespace tav
