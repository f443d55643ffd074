/*
 * Collects snapshot items as numbered sections of a SectionedText, with every field read and
 * written under mutex_. Each public method first asks SnapshotWanted and does nothing when the
 * answer is no. BeginSnapshot creates the text and the date cache. AddSnapshotItems sorts
 * candidates into request types and passes each one to AddSnapshotItem, which drops items when no
 * snapshot has begun. EndSnapshot takes the text, saves and sends it only if section "1" exists,
 * and always writes the marker file that makes SnapshotWanted false in later runs.
 */
#include "matching/snapshot_collector.h"

#include "core/core_hooks.h"
#include "core/core_params.h"
#include "core/folders.h"
#include "core/log_engine.h"
#include "core/sectioned_text.h"
#include "core/system_facts.h"
#include "devices/device_dates.h"
#include "devices/vendor_names.h"
#include "matching/version_compare.h"
#include "platform/file_system.h"
#include "platform/locale_info.h"

namespace tav {

namespace {

std::string WorkPath(std::string_view name) {
  return GetFolders().core_work + std::string(name);
}

std::string OsId() {
  // Example: an OS code of 10 under WOW64 gives "10_64".
  return std::to_string(GetOsCode()) + (IsWow64() ? "_64" : "_32");
}

bool Higher(std::string_view installed, std::string_view candidate) {
  // Two empty versions never count as higher; otherwise CompareVersionParts decides.
  if (installed.empty() && candidate.empty())
    return false;
  return CompareVersionParts(installed, candidate) > 0;
}

}  // namespace

SnapshotCollector::SnapshotCollector() = default;
SnapshotCollector::~SnapshotCollector() = default;

bool SnapshotCollector::SnapshotWanted() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!wanted_) {
    // Decided once, under the lock. Later file changes, such as the marker that EndSnapshot
    // writes, do not change the answer for this collector.
    wanted_ = !platform::FileExists(WorkPath("snapshot_send")) &&
              !platform::FileExists(WorkPath("Snapshot.ini")) &&
              platform::GetUiLanguageName().rfind("English", 0) == 0;
  }
  return *wanted_;
}

void SnapshotCollector::BeginSnapshot(std::string_view database_date) {
  if (!SnapshotWanted())
    return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces any snapshot begun earlier, without saving it.
  snapshot_ = std::make_unique<SectionedText>(WorkPath("Snapshot.ini"));
  snapshot_->BeginSection("Settings");
  snapshot_->AddValue("Version", "1");
  snapshot_->AddValue("Program", ProductName());
  snapshot_->AddValue("Base", database_date);
  snapshot_->AddValue("Generated", DateToText(Now(), false));
  dates_ = std::make_unique<DateTextCache>(DateTextSettings(true));
  os_id_ = OsId();
}

void SnapshotCollector::AddSnapshotItems(const TDriverList& candidates,
                                         std::string_view version,
                                         std::string_view provider,
                                         DateTime date) {
  if (!SnapshotWanted())
    return;
  for (const TDriverItem& c : candidates) {
    const bool same_version = c.Version == version;
    const bool same_vendor = c.Vendor == provider;
    // Less than one day apart in either direction: 100.2 and 100.9 are close, 100.0 and 101.0 are
    // not.
    const bool dates_close = (c.Date > date ? c.Date - date : date - c.Date) < 1;
    const char* type = nullptr;
    // "date": the version and vendor match, but the dates are a day or more apart.
    if (same_version && same_vendor && !dates_close) {
      type = "date";
    } else if (same_version && !same_vendor && dates_close) {
      bool other_has_installed = false;
      for (const TDriverItem& o : candidates) {
        if (&o != &c && o.Version == version && o.Vendor == provider)
          other_has_installed = true;
      }
      if (!other_has_installed)
        type = "vendor";
    }
    // "version_2": the version differs, but the vendor and the exact date match.
    if (!type && !same_version && same_vendor && c.Date == date)
      type = "version_2";
    if (type)
      AddSnapshotItem(&c, version, provider, c.HID, c.class_name, c.device_description, type, date);
    // Checked on its own: a non-Microsoft installed driver that is newer than the candidate also
    // adds a "version" item, so one candidate can yield two sections.
    if (provider != kMicrosoftVendor && Higher(version, c.Version)) {
      AddSnapshotItem(&c, version, provider, c.HID, c.class_name, c.device_description, "version",
                      date);
    }
  }
}

void SnapshotCollector::AddSnapshotItem(const TDriverItem* c,
                                        std::string_view version,
                                        std::string_view provider,
                                        std::string_view hardware_id,
                                        std::string_view group,
                                        std::string_view title,
                                        std::string_view request_type,
                                        DateTime date) {
  if (!SnapshotWanted())
    return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Without BeginSnapshot, or after EndSnapshot, the item is dropped.
  if (!snapshot_)
    return;
  // Every item is a section of its own.
  SectionedText& out = *snapshot_;
  // Numbers run 1, 2, …; EndSnapshot tests for "1" to tell whether anything was collected.
  out.BeginSection(std::to_string(++sections_));
  out.AddValue("request_type", request_type);
  out.AddValue("version_user", version);
  out.AddValue("vendor_user", provider);
  out.AddValue("date_user", dates_->DateToStr(date));
  out.AddValue("os_id", os_id_);
  // With a candidate, its HID is written and the hardware_id argument is ignored. For an unknown
  // device, only the caller's values are written.
  if (c) {
    out.AddValue("version_base", c->Version);
    out.AddValue("vendor_base", c->Vendor);
    out.AddValue("date_base", dates_->DateToStr(c->Date));
    out.AddValue("hardid", c->HID);
    out.AddValue("title", title);
    out.AddValue("group", group);
    out.AddValue("filename", c->Link);
  } else {
    out.AddValue("title", title);
    out.AddValue("group", group);
    out.AddValue("hardid", hardware_id);
  }
  out.AddValue("created", "program");
}

void SnapshotCollector::EndSnapshot() {
  if (!SnapshotWanted())
    return;
  std::unique_ptr<SectionedText> snapshot;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Moving the text out under the lock lets the save and the send run without holding mutex_;
    // later items then find no snapshot.
    snapshot = std::move(snapshot_);
    dates_.reset();
  }
  if (snapshot && snapshot->SectionExists("1")) {
    if (!snapshot->UpdateFile()) {
      XLog::Error("EndSnapshot", "UpdateFile fail", 0, snapshot->FileName());
    } else if (const auto& send = GetCoreHooks().send_snapshot) {
      send(snapshot->FileName());
    }
  }
  // The marker is written even when nothing was collected or the save failed.
  platform::File marker;
  marker.Open(WorkPath("snapshot_send"), platform::File::kWrite, platform::File::kShareRead,
              platform::File::kCreateAlways);
  // The log stays running: the scan goes on writing its result after this.
  XLog::Flush();
}

}  // namespace tav
