/*
 * Finds the driver offers of a device's hardware and compatible IDs in the driver database.
 * FindDriversByIds prepares one of four statements, for complete or reduced IDs and with or
 * without the OS filter, and reruns it for each ID text not yet in its seen list. AppendRows turns
 * every row into a candidate through FromRow, dropping unsafe package names and rows that repeat
 * an earlier row of the same ID. FindDeviceCandidates runs the four lookups in order, with one
 * seen list for complete texts and one for reduced texts.
 */
#include "matching/candidate_lookup.h"

#include <cstring>

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "core/format_settings.h"
#include "core/log_engine.h"
#include "core/text_utils.h"
#include "devices/device_dates.h"
#include "devices/hardware_ids.h"
#include "matching/digit_swap.h"
#include "matching/driver_database.h"
#include "matching/id_list.h"
#include "matching/package_key.h"

namespace tav {

namespace {

// The prepared text of an ID is made for a double-quoted SQL string; as a
// bound value its quotes are single again.
std::string BoundValue(const std::string& prepared) {
  // For example, a prepared text a""b binds as a"b.
  return ReplaceAll(prepared, "\"\"", "\"");
}

// The result columns a candidate is made of, found by name once per lookup.
struct LookupColumns {
  // Column indexes are looked up by name once per prepared statement and reused for every row.
  explicit LookupColumns(const SqliteStatement& s)
      : index_in_line(s.Column("hardid_index_in_line")),
        date(s.Column("date")),
        version(s.Column("version")),
        vendor(s.Column("vendor")),
        filename(s.Column("filename")),
        installer(s.Column("installer")),
        filehash(s.Column("filehash")),
        file_description(s.Column("file_description")),
        device_description(s.Column("device_description")) {}
  int index_in_line, date, version, vendor, filename, installer, filehash, file_description,
      device_description;
};

// What every candidate of one queried ID shares.
struct QueriedId {
  // query and raw_id refer to strings of the calling loop, which outlive AppendRows.
  const std::string& query;
  std::string hid;  // every "\" doubled
  const std::string& raw_id;
  // The ID's position in its list, which the ranking adds to the candidate's rank.
  int index;
  bool full;
  bool regular;
};

void FromRow(const SqliteStatement& row,
             const LookupColumns& col,
             const QueriedId& q,
             TDriverItem* item) {
  TDriverItem& c = *item;
  c.query_id = q.query;
  c.HID = q.hid;
  c.hid_raw = q.raw_id;
  c.HIDindex = q.index;
  c.HIDInfIndex = static_cast<int>(row.Integer(col.index_in_line));
  c.Date = TextToDate(row.TextView(col.date), true);
  c.Version = TrimView(row.TextView(col.version));
  c.Vendor = TrimView(row.TextView(col.vendor));
  c.Link = FileNameFromStored(row.TextView(col.filename));
  c.Installer = row.TextView(col.installer);
  std::replace(c.Installer.begin(), c.Installer.end(), '/', '\\');
  c.Filehash = row.TextView(col.filehash);
  c.FileDescription = row.TextView(col.file_description);
  c.DeviceDescription = row.TextView(col.device_description);
  c.IsRegularHID = q.regular;
  c.IsFullHID = q.full;
}

// Rows with the same values are one candidate; the date counts by its value.
bool SameOffer(const TDriverItem& a, const TDriverItem& b) {
  // The dates are compared byte for byte, not as numbers.
  return std::memcmp(&a.Date, &b.Date, sizeof a.Date) == 0 && a.Vendor == b.Vendor &&
         a.Version == b.Version && a.Link == b.Link && a.Installer == b.Installer &&
         a.Filehash == b.Filehash;
}

size_t OfferHash(const TDriverItem& c) {
  uint64_t date_bits = 0;
  std::memcpy(&date_bits, &c.Date, sizeof date_bits);
  const std::hash<std::string> text;
  // Built from the same fields SameOffer compares, so repeats always hash alike and a hash that is
  // not in the set proves a new offer.
  size_t h = std::hash<uint64_t>()(date_bits);
  for (const std::string* field : {&c.Vendor, &c.Version, &c.Link, &c.Installer, &c.Filehash})
    h = h * 1000003u ^ text(*field);
  return h;
}

// Appends the rows of one queried ID, dropping the repeats among them. Most
// IDs have a few rows, compared one by one; many rows are told apart by a
// hash of their values first.
void AppendRows(SqliteStatement* stmt,
                const LookupColumns& columns,
                const QueriedId& q,
                TDriverList* candidates) {
  // Only this ID's rows, from index first on, are compared; repeats across different IDs stay.
  constexpr size_t kCompareAll = 16;
  const size_t first = candidates->size();
  std::unordered_multiset<size_t> offers;
  while (stmt->Step()) {
    TDriverItem& c = candidates->emplace_back();
    FromRow(*stmt, columns, q, &c);
    if (!IsSafePackageName(c.Link)) {
      // The name would put the package's files elsewhere than its folders.
      XLog::Error("FindDriversByIds", "Unsafe package name refused", 0, c.Link);
      candidates->pop_back();
      continue;
    }
    // The number of rows of this ID kept before the new one.
    const size_t kept = candidates->size() - 1 - first;
    // When the 17th row arrives, the 16 before it are hashed into the set once; from then on every
    // kept row adds its own hash.
    if (kept == kCompareAll) {
      for (size_t i = first; i < first + kept; ++i)
        offers.insert(OfferHash((*candidates)[i]));
    }
    const size_t hash = kept >= kCompareAll ? OfferHash(c) : 0;
    bool repeat = false;
    // Below 16 rows, every earlier row is compared; from 16 on, the full comparison runs only when
    // an earlier row has the same hash.
    if (kept < kCompareAll || offers.count(hash) > 0) {
      for (size_t i = first; i < first + kept && !repeat; ++i)
        repeat = SameOffer((*candidates)[i], c);
    }
    if (repeat) {
      candidates->pop_back();
    } else if (kept >= kCompareAll) {
      offers.insert(hash);
    }
  }
}

void FindDriversByIds(SqliteDatabase& db,
                      TDriverList* candidates,
                      const std::vector<std::string>& ids,
                      std::string_view os_text,
                      std::vector<std::string>* seen,
                      bool no_os_filter,
                      bool full,
                      bool regular) {
  const std::string_view sql =
      full ? (no_os_filter ? driver_sql::kLookupFull : driver_sql::kLookupFullOs)
           : (no_os_filter ? driver_sql::kLookupReduced : driver_sql::kLookupReducedOs);
  std::string error;
  // On a failed prepare, nothing is appended and seen is unchanged.
  SqliteStatement* stmt = db.Prepare(sql, &error);
  if (!stmt) {
    XLog::Error("FindDriversByHID", "Prepare fail: " + error);
    return;
  }
  const LookupColumns columns(*stmt);
  // A non-numeric OS text binds as 0.
  const int64_t os = StrToIntDef(os_text, 0);
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string& id = ids[i];
    std::string query;
    if (full) {
      query = PrepareSqlText(id);
      if (query.empty()) {
        XLog::Error("FindDriversByHID", "Empty HID 1");
        continue;
      }
    } else {
      query = ReduceHardwareId(id);
      if (query.empty()) {
        XLog::Error("FindDriversByHID", "Empty HID 2");
        continue;
      }
      if (query == PrepareSqlText(id))
        continue;  // nothing to reduce: the complete lookup covers it
    }
    // A text already queried, by this list or by an earlier lookup sharing the seen list, is not
    // queried again and adds no candidates.
    if (std::find(seen->begin(), seen->end(), query) != seen->end())
      continue;
    seen->push_back(query);
    // Resetting before each binding lets the one prepared statement run once per ID.
    stmt->Reset();
    stmt->Bind(1, TransformHardwareId(BoundValue(query)));
    if (!no_os_filter)
      stmt->Bind(2, os);
    // The hid copy doubles every backslash, so PCI\VEN becomes PCI\\VEN.
    const QueriedId q{query,  ReplaceAll(query, "\\", "\\\\"), id, static_cast<int>(i), full,
                      regular};
    AppendRows(stmt, columns, q, candidates);
    if (!stmt->ok())
      XLog::Error("FindDriversByHID", "Query fail: " + db.LastError(), 0, query);
  }
  stmt->Reset();
}

}  // namespace

void FindDriversByHID(SqliteDatabase& db,
                      TDriverList* candidates,
                      std::string_view id_list,
                      std::string_view os_text,
                      std::vector<std::string>* seen,
                      bool no_os_filter,
                      bool full,
                      bool regular) {
  FindDriversByIds(db, candidates, SplitIdList(id_list), os_text, seen, no_os_filter, full,
                   regular);
}

TDriverList FindDeviceCandidates(SqliteDatabase& db,
                                 std::string_view regular_ids,
                                 std::string_view compatible_ids,
                                 std::string_view os_text,
                                 bool no_os_filter) {
  TDriverList candidates;
  candidates.reserve(16);  // a device's offers, without moving them as the list grows
  std::vector<std::string> seen_full, seen_reduced;
  // Both lists are split once, and each is used by two lookups.
  const std::vector<std::string> regular = SplitIdList(regular_ids);
  const std::vector<std::string> compatible = SplitIdList(compatible_ids);
  // Complete lookups share seen_full and reduced ones share seen_reduced, so a compatible ID equal
  // to a hardware ID yields candidates only under the hardware lookup.
  FindDriversByIds(db, &candidates, regular, os_text, &seen_full, no_os_filter, true, true);
  FindDriversByIds(db, &candidates, regular, os_text, &seen_reduced, no_os_filter, false, true);
  FindDriversByIds(db, &candidates, compatible, os_text, &seen_full, no_os_filter, true, false);
  FindDriversByIds(db, &candidates, compatible, os_text, &seen_reduced, no_os_filter, false, false);
  return candidates;
}

}  // namespace tav
