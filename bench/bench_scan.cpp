// The scan of a 400-device synthetic PC against a database of a million
// driver rows (tavrolin-dbtool synth: eight rows per device, a tenth of the
// devices outdated), with no minimum duration, next to the bare cost of the
// same lookups measured in the same run: one prepared statement per lookup
// kind, reused, inside one read transaction, an ID asked once per form and
// device as the scan asks it, every row stepped through and its columns read.
// The two are measured in turns, 21 times each, every scan from the same
// first-scan state, and the medians compared: this machine's neighbours load
// it in bursts that a single measurement of each would catch unevenly.
// The scan runs as the program runs it, with its helper thread (on a machine
// with more than one core), and once more on one thread for comparison; the
// bare lookups run on one thread.
// The synthetic database is kept in the temporary folder between runs.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_machine.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/log_engine.h"
#include "core/text_utils.h"
#include "devices/device_list.h"
#include "devices/hardware_ids.h"
#include "matching/digit_swap.h"
#include "matching/driver_database.h"
#include "matching/driver_result.h"
#include "matching/id_list.h"
#include "matching/snapshot_collector.h"
#include "platform/file_system.h"

namespace {

constexpr int kDevices = 400;
constexpr int kRows = 1000000;

// What the bare lookups did: the IDs asked and the values read.
struct LookupCounts {
  int64_t lookups = 0;
  int64_t values = 0;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The rows of every ID of a list through one statement; the columns read as
// the scan reads them.
// An ID already asked for in the same form is not asked again, as in the scan.
int64_t Lookups(tav::SqliteStatement* stmt,
                const std::string& ids,
                bool full,
                std::set<std::string>* seen,
                LookupCounts* counts) {
  int64_t rows = 0;
  for (const std::string& id : tav::SplitIdList(ids)) {
    const std::string query = full ? tav::PrepareSqlText(id) : tav::ReduceHardwareId(id);
    if (query.empty() || (!full && query == tav::PrepareSqlText(id)))
      continue;
    if (!seen->insert(query).second)
      continue;
    ++counts->lookups;
    stmt->Reset();
    stmt->Bind(1, tav::TransformHardwareId(query));
    stmt->Bind(2, int64_t{7});
    while (stmt->Step()) {
      for (const char* column :
           {"hardid_index_in_line", "date", "version", "vendor", "filename", "installer",
            "file_description", "device_description", "filehash"}) {
        rows += static_cast<int64_t>(stmt->Text(column).size() > 0);
      }
    }
  }
  return rows;
}

double BareLookups(const std::string& database,
                   const tav::TMemIniFile& devices,
                   LookupCounts* counts) {
  tav::SqliteDatabase db;
  if (!db.Open(database, true, nullptr))
    return 0;
  const double start = tav::bench::Seconds();
  db.BeginRead();
  tav::SqliteStatement* full = db.Prepare(tav::driver_sql::kLookupFullOs);
  tav::SqliteStatement* reduced = db.Prepare(tav::driver_sql::kLookupReducedOs);
  int64_t read = 0;
  for (const std::string& s : devices.ReadSections()) {
    int64_t n = 0;
    if (!tav::TryStrToInt(s, &n))
      continue;
    const std::string regular = devices.ReadString(s, "HardwareIDregular", "");
    const std::string compatible = devices.ReadString(s, "HardwareIDcompat", "");
    std::set<std::string> seen_full, seen_reduced;
    read += Lookups(full, regular, true, &seen_full, counts) +
            Lookups(reduced, regular, false, &seen_reduced, counts);
    read += Lookups(full, compatible, true, &seen_full, counts) +
            Lookups(reduced, compatible, false, &seen_reduced, counts);
  }
  db.EndRead();
  const double seconds = tav::bench::Seconds() - start;
  counts->values = read;
  return seconds;
}

// Puts the PC's work folder back to its state before the first scan: the
// device list as generated, no result files, no package records, no
// snapshot taken yet. Each scan has a snapshot collector and a vendor code
// cache of its own, as the first scan of a run has.
void ResetWorkFolder(const std::string& pristine_devices) {
  namespace fs = std::filesystem;
  const fs::path work = tav::platform::NativePath(tav::GetFolders().core_work);
  for (const auto& entry : fs::directory_iterator(work)) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    if (ext == ".pre" || ext == ".status" || name == "Scan.ini" || name == "DevicesPlus.ini" ||
        name == "Snapshot.ini" || name == "snapshot_send") {
      fs::remove(entry.path());
    }
  }
  fs::copy_file(pristine_devices, work / "Devices.ini", fs::copy_options::overwrite_existing);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path synth = fs::temp_directory_path() / "tavrolin-bench-synth-400x1000000-v3";
  if (!fs::exists(synth / "Drivers64.db")) {
    std::printf("making a database of %d rows for %d devices...\n", kRows, kDevices);
    const std::string command = tav::bench::ToolPath("tavrolin-dbtool") + " synth --devices " +
                                std::to_string(kDevices) + " --rows " + std::to_string(kRows) +
                                " --out " + synth.string();
    if (std::system(command.c_str()) != 0)
      return 1;
  }
  tav::bench::BenchMachine machine(ReadText((synth / "profile.json").string()));
  if (!machine.ok())
    return 1;
  const std::string database = tav::DefaultDatabasePath();
  fs::copy_file(synth / "Drivers64.db", tav::platform::NativePath(database),
                fs::copy_options::overwrite_existing);
  tav::GenerateDevicesList("Devices.ini", [] { tav::CreateBaseIndexes(); });
  const tav::TMemIniFile devices(tav::GetFolders().core_work + "Devices.ini");
  const std::string pristine = (fs::path(machine.Host("C:\\")) / "Devices.pristine").string();
  fs::copy_file(tav::platform::NativePath(tav::GetFolders().core_work + "Devices.ini"), pristine,
                fs::copy_options::overwrite_existing);
  // Warm the page cache once, so that every measurement reads from memory.
  LookupCounts counts;
  BareLookups(database, devices, &counts);
  // Both are measured in turns, each scan from the same first-scan state, so
  // that the machine's moments of load fall on both alike. The scan on one
  // thread alone is measured too: what the second core adds.
  constexpr int kRounds = 21;
  std::vector<double> bare_times, scan_times, alone_times;
  int found = 0;
  int64_t lookups = 0;
  auto timed_scan = [&](bool helper_threads) {
    ResetWorkFolder(pristine);
    tav::SnapshotCollector snapshot;
    const double start = tav::bench::Seconds();
    tav::GenerateDriverResult(
        0, tav::ScanPaths(), "", snapshot,
        [&](int code, const std::string&, bool*, int, int f, int) {
          if (code == tav::kScanEnded)
            found = f;
        },
        tav::ScanTuning{helper_threads});
    return tav::bench::Seconds() - start;
  };
  for (int round = 0; round < kRounds; ++round) {
    counts = LookupCounts();
    bare_times.push_back(BareLookups(database, devices, &counts));
    lookups = counts.lookups;
    scan_times.push_back(timed_scan(true));
    alone_times.push_back(timed_scan(false));
  }
  tav::XLog::Stop();
  const double bare = Median(bare_times), scan = Median(scan_times), alone = Median(alone_times);
  auto best = [](const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
  };
  std::printf("bare lookups: %lld lookups reading %lld values\n", static_cast<long long>(lookups),
              static_cast<long long>(counts.values));
  std::printf("scan of %d devices against %d rows: %.3f s median of %d (best %.3f; %d outdated)\n",
              kDevices, kRows, scan, kRounds, best(scan_times), found);
  std::printf("the same scan on one thread:           %.3f s median (best %.3f; ratio %.2f)\n",
              alone, best(alone_times), alone / bare);
  std::printf(
      "bare lookups of the same IDs:          %.3f s median of %d (best %.3f; %.1f us a lookup)\n",
      bare, kRounds, best(bare_times),
      lookups > 0 ? bare * 1e6 / static_cast<double>(lookups) : 0.0);
  std::printf("ratio %.2f (goal <= 1.5)\n", scan / bare);
  return 0;
}
