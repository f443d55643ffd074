// The vendor a device's hardware IDs name through their PCI (VEN_) or USB
// (VID_) vendor codes, from the database's vendor tables.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "matching/sqlite_database.h"

namespace tav {

// The answers of one database, owned by the scan that asks: a code is
// looked up once per scan.
class VendorCodeCache {
 public:
  // "VEN_8086" → the vendor, or empty when the database names none; false
  // when not asked yet.
  bool Find(const std::string& key, std::string* vendor) const;
  void Store(const std::string& key, const std::string& vendor);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> vendors_;
};

// The vendor of one ID: its VEN_ code, else its VID_ code; empty when the
// database names none. Without a cache every code is looked up.
std::string IdVendor(SqliteDatabase& db, std::string_view id, VendorCodeCache* cache = nullptr);

// The vendor all IDs of the list that have one agree on; empty when none has
// one or two disagree.
std::string DeviceHidVendor(SqliteDatabase& db,
                            std::string_view regular_ids,
                            VendorCodeCache* cache = nullptr);

}  // namespace tav
