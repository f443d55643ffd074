/*
 * Finds a device's vendor from the PCI or USB vendor code in its hardware IDs. CodeAfter cuts out
 * the code after "VEN_" or "VID_", and LookUp queries the matching vendor table. With a cache,
 * every answer is stored, empty ones included, so each tag and code is queried once per cache.
 * DeviceHidVendor combines the vendors of all IDs of a list and gives none when they disagree. The
 * cache is guarded by a mutex, so several threads of a scan can share one.
 */
#include "matching/hid_vendor.h"

#include "matching/driver_database.h"
#include "matching/id_list.h"

namespace tav {

namespace {

// The code after the tag up to the next "&" or the end.
std::string CodeAfter(std::string_view id, std::string_view tag) {
  // Example: "PCI\VEN_ABCD&DEV_0001" with "VEN_" gives "ABCD"; a code at the end of the ID runs to
  // the end.
  const size_t at = id.find(tag);
  if (at == std::string_view::npos)
    return {};
  const size_t start = at + tag.size();
  const size_t end = id.find('&', start);
  return std::string(
      id.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string LookUp(SqliteDatabase& db,
                   std::string_view tag,
                   const std::string& code,
                   VendorCodeCache* cache) {
  // The tag is part of the key, so a PCI and a USB code with the same digits are cached
  // separately.
  const std::string key = std::string(tag) + code;
  std::string vendor;
  if (cache && cache->Find(key, &vendor))
    return vendor;
  if (SqliteStatement* stmt =
          db.Prepare(tag == "VEN_" ? driver_sql::kPciVendor : driver_sql::kUsbVendor)) {
    stmt->Bind(1, code);
    if (stmt->Step())
      vendor = stmt->Text("vendor");
    // Reset after the step leaves the statement ready for the next Bind.
    stmt->Reset();
  }
  if (cache)
    cache->Store(key, vendor);
  return vendor;
}

}  // namespace

bool VendorCodeCache::Find(const std::string& key, std::string* vendor) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = vendors_.find(key);
  if (it == vendors_.end())
    return false;
  *vendor = it->second;
  return true;
}

void VendorCodeCache::Store(const std::string& key, const std::string& vendor) {
  std::lock_guard<std::mutex> lock(mutex_);
  vendors_[key] = vendor;
}

std::string IdVendor(SqliteDatabase& db, std::string_view id, VendorCodeCache* cache) {
  for (std::string_view tag : {std::string_view("VEN_"), std::string_view("VID_")}) {
    const std::string code = CodeAfter(id, tag);
    // A tag is skipped only when the ID lacks it; "VEN_&..." is still looked up with an empty
    // code.
    if (code.empty() && id.find(tag) == std::string_view::npos)
      continue;
    const std::string vendor = LookUp(db, tag, code, cache);
    // VEN_ wins; VID_ is tried only when VEN_ gives no vendor.
    if (!vendor.empty())
      return vendor;
  }
  return {};
}

std::string DeviceHidVendor(SqliteDatabase& db,
                            std::string_view regular_ids,
                            VendorCodeCache* cache) {
  std::string agreed;
  for (const std::string& id : SplitIdList(regular_ids)) {
    const std::string vendor = IdVendor(db, id, cache);
    if (vendor.empty())
      continue;
    // IDs without a vendor are ignored: vendors A, none, A give A; A then B give empty.
    if (agreed.empty()) {
      agreed = vendor;
    } else if (agreed != vendor) {
      return {};
    }
  }
  return agreed;
}

}  // namespace tav
