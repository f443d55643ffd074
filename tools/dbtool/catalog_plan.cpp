/*
 * Plans a catalogue of sample driver packages for the devices of one profiled PC, each package
 * built for a named case together with the scan result expected for each device it targets.
 * Planner::Run calls one method per case in a fixed order, and every method draws devices through
 * Choose from a shared set of unused indexes. A chosen device therefore serves one case only, and
 * a case that finds no fitting device adds its name to plan_.unassigned. Each case derives the
 * package's date and version from the installed driver, writes the expected outcome with Expect,
 * records the case with AddCase and stores the package. ExpectInstallations runs last and turns
 * the expected outcomes into installation results.
 */
#include "tools/dbtool/catalog_plan.h"

#include <algorithm>

#include <cstdio>
#include <ctime>
#include <functional>
#include <set>

#include "core/text_utils.h"
#include "devices/hardware_ids.h"
#include "devices/vendor_names.h"

namespace tav::dbtool {

namespace {

// Compared with the normalized manufacturer and hardware-ID vendor, which hold vendors in
// normalized form.
constexpr std::string_view kMs = kMicrosoftVendor;
// Used as the foreign vendor wherever a package must not come from the device's own maker: for
// inbox devices, declined vendors and first drivers.
constexpr const char* kOtherVendor = "Fabrikam, Inc.";  // normalizes to FABRIKAM

// Splits on dots; a part that StrToIntDef cannot read becomes its default 0. For example
// "6.1.7600.16385" gives {6, 1, 7600, 16385}.
std::vector<unsigned> Parts(const std::string& version) {
  std::vector<unsigned> parts;
  for (const std::string& p : Split(version, '.'))
    parts.push_back(static_cast<unsigned>(StrToIntDef(p, 0)));
  return parts;
}

// Rebuilds a dotted version from numbers, so leading zeros are lost: "5.01" comes back as "5.1".
std::string Join(const std::vector<unsigned>& parts) {
  std::string text;
  for (unsigned p : parts)
    text += (text.empty() ? "" : ".") + std::to_string(p);
  return text;
}

// The next version up: the last part raised.
std::string Raised(const std::string& version, unsigned by = 1) {
  // Callers pass only non-empty installed versions, so back() has an element. For example
  // Raised("6.1.7600.16385", 2) gives "6.1.7600.16387".
  std::vector<unsigned> parts = Parts(version);
  parts.back() += by;
  return Join(parts);
}

// A version below: the last part that is not 0 lowered; empty when all are 0.
std::string Lowered(const std::string& version) {
  std::vector<unsigned> parts = Parts(version);
  for (size_t i = parts.size(); i-- > 0;) {
    if (parts[i] == 0)
      continue;
    --parts[i];
    return Join(parts);
  }
  return {};
}

std::string AddDays(const std::string& date, int days) {
  std::tm tm{};
  // A date that does not read as three numbers is returned unchanged, so a device's empty date
  // stays empty.
  if (std::sscanf(date.c_str(), "%d-%d-%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday) != 3)
    return date;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // The day may overflow its month; timegm normalizes the fields in place and its return value is
  // not needed. For example "2009-07-14" plus 400 days becomes "2010-08-18".
  tm.tm_mday += days;
  tm.tm_hour = 12;
  timegm(&tm);
  // Ten characters of "yyyy-mm-dd" plus the terminator fit in 16.
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &tm);
  return buffer;
}

// Lower-cases the text, keeps a-z and 0-9, and turns each run of other characters into one
// underscore, with none at the start or end. "newer version" gives "newer_version". Text with no
// letter or digit gives "device", and the result is cut to 24 characters.
std::string Slug(const std::string& text) {
  std::string slug;
  for (char c : ToLowerAscii(text)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      slug += c;
    else if (!slug.empty() && slug.back() != '_')
      slug += '_';
  }
  while (!slug.empty() && slug.back() == '_')
    slug.pop_back();
  return slug.empty() ? "device" : slug.substr(0, 24);
}

// Dots of a version once its trailing ".0" are gone, as the scan counts them.
size_t ShortenedDots(std::string v) {
  while (v.size() >= 3 && EndsWith(v, ".0"))
    v.resize(v.size() - 2);
  return static_cast<size_t>(std::count(v.begin(), v.end(), '.'));
}

// A device with a vendor's own driver: the scan accepts a package of the
// device's manufacturer by manufacturer, and judges it by date and version.
bool IsVendorDevice(const CatalogDevice& d) {
  // The non-empty date and version are needed because the cases derive the package's date and
  // version from them. The Lowered check makes sure NewerByDate can go below the installed
  // version.
  return d.plain && d.standard_class && d.has_driver && !d.failed && !d.inbox && !d.driverless &&
         !HasMicrosoft(d) && !d.manufacturer.empty() && !d.provider.empty() && !d.version.empty() &&
         !d.date.empty() && !Lowered(d.version).empty();
}

bool IsInboxDevice(const CatalogDevice& d) {
  // The date is required because inbox cases add days to it. The version may be empty, since these
  // cases use a fixed version.
  return d.plain && d.standard_class && d.has_driver && !d.failed && d.inbox && !d.date.empty();
}

// An exact match against one of the device's vendor words. The callers pass upper-case vendor
// names.
bool Mentions(const CatalogDevice& d, const std::string& vendor) {
  for (const std::string& word : VendorWords(d)) {
    if (word == vendor)
      return true;
  }
  return false;
}

// Holds the device list by reference, so the list must outlive the planner; PlanCatalog keeps it
// alive for the whole Run.
class Planner {
 public:
  Planner(const std::vector<CatalogDevice>& devices, const CatalogPc& pc)
      : devices_(devices), pc_(pc) {}

  CatalogPlan Run();

 private:
  using Pick = std::function<bool(const CatalogDevice&)>;

  // The first unused devices that pass, whose IDs reach them alone.
  std::vector<size_t> Choose(
      size_t count,
      const Pick& pick,
      const std::function<std::vector<std::string>(const CatalogDevice&)>& ids_of);
  bool ReachesOnly(const std::vector<std::string>& ids, const std::set<size_t>& targets) const;
  SampleInf Inf(const CatalogDevice& d,
                const std::string& name,
                const std::string& date,
                const std::string& version,
                const std::vector<SampleModel>& models,
                const std::string& manufacturer) const;
  std::string PackageName(const std::string& vendor, const std::string& name);
  void Expect(const CatalogDevice& d,
              const std::string& case_name,
              const std::string& outcome,
              const std::string& package);
  void AddCase(const std::string& name,
               const std::string& why,
               const std::vector<size_t>& devices,
               const std::vector<std::string>& packages);
  SamplePackage OnePackage(const CatalogDevice& d,
                           const std::string& case_name,
                           const std::string& date,
                           const std::string& version,
                           const std::string& manufacturer,
                           const std::string& description,
                           const std::vector<std::string>& ids);

  void NewerByVersion();
  void NewerByDate();
  void SameVersionOtherDate();
  void VendorDeclined();
  void VerDotsDeclined();
  void SynapticsOrElan();
  void InboxDevice();
  void CompatibleIdOnly();
  void OnePackageTwoDevices();
  void TwoPackagesOneDevice();
  void EqualDatesLowerVersion();
  void InstallerProgram(const std::string& case_name, const std::string& why);
  void AlreadyInstalled();
  void DriverlessDevice();
  // Cases of the installation itself.
  std::vector<size_t> ChooseForUpdate(
      size_t count,
      const Pick& pick,
      const std::function<std::vector<std::string>(const CatalogDevice&)>& ids_of,
      bool* on_inbox);
  SamplePackage UpdatePackage(
      const std::vector<size_t>& chosen,
      bool on_inbox,
      const std::string& name,
      const std::function<std::vector<std::string>(const CatalogDevice&)>& ids_of);
  void NetworkAdapter();
  void DefaultInstallOnly();
  void SharedInfReducedIds();
  void UnsignedPackage();
  void ExpectInstallations();

  // Indexes into this vector are the device numbers kept in used_ and returned by Choose.
  const std::vector<CatalogDevice>& devices_;
  CatalogPc pc_;
  // Indexes of devices already taken by a case. Only Choose adds to it, and only when it has found
  // the full count.
  std::set<size_t> used_;
  // Package numbers start at 101 and rise with each PackageName call, so numbering follows the
  // order in which Run builds packages.
  int next_number_ = 101;
  // Filled in step by step by the case methods and returned by value from Run.
  CatalogPlan plan_;
};

// Precondition: the device has at least one regular ID. The callers do not check this.
std::vector<std::string> FirstId(const CatalogDevice& d) {
  return {d.regular[0]};
}

// The suffix appended to the INF decoration for the profile's os_code. For example, 64-bit code 7
// turns "NTamd64" into "NTamd64.6.1"; an unlisted code gets ".10.0".
std::string DecorationVersion(const CatalogPc& pc) {
  switch (pc.os_code) {
    case 5:
      return pc.is_64bit ? ".5.2" : ".5.1";
    case 6:
      return ".6.0";
    case 7:
      return ".6.1";
    case 8:
      return ".6.2";
    case 81:
      return ".6.3";
    default:
      return ".10.0";
  }
}

std::vector<size_t> Planner::Choose(
    size_t count,
    const Pick& pick,
    const std::function<std::vector<std::string>(const CatalogDevice&)>& ids_of) {
  std::vector<size_t> chosen;
  // Scans devices in profile order and stops once count devices are found, so earlier devices are
  // preferred.
  for (size_t i = 0; i < devices_.size() && chosen.size() < count; ++i) {
    if (used_.count(i) || !pick(devices_[i]))
      continue;
    // Empty IDs, or IDs that some other device's lookup would also return, disqualify the device.
    // Otherwise the package would change the expected result of a device outside the case.
    const std::vector<std::string> ids = ids_of(devices_[i]);
    if (ids.empty() || !ReachesOnly(ids, {i}))
      continue;
    bool clashes = false;
    for (size_t c : chosen)
      clashes = clashes || !ReachesOnly(ids_of(devices_[c]), {c});
    if (!clashes)
      chosen.push_back(i);
  }
  // All or nothing: with fewer than count matches nothing is marked used. For example, if a
  // two-device case finds only one device, that device stays free for later cases.
  if (chosen.size() < count)
    return {};
  for (size_t c : chosen)
    used_.insert(c);
  return chosen;
}

bool Planner::ReachesOnly(const std::vector<std::string>& ids,
                          const std::set<size_t>& targets) const {
  // True when no device outside targets is returned by any lookup of any of the IDs. Empty ids
  // give true, which is why Choose rejects them first.
  for (size_t j = 0; j < devices_.size(); ++j) {
    if (targets.count(j))
      continue;
    for (const std::string& id : ids) {
      if (HitsOf(devices_[j], id).any())
        return false;
    }
  }
  return true;
}

// "<number>_<vendor>_<case>.zip", in lower case as the service names packages.
std::string Planner::PackageName(const std::string& vendor, const std::string& name) {
  // An empty normalized vendor becomes "generic". For example, the first package of Fabrikam for
  // the case "newer version" is named "101_fabrikam_newer_version.zip".
  const std::string word = NormalizeVendor(vendor);
  return std::to_string(next_number_++) + "_" + Slug(word.empty() ? "generic" : word) + "_" +
         Slug(name) + ".zip";
}

SampleInf Planner::Inf(const CatalogDevice& d,
                       const std::string& name,
                       const std::string& date,
                       const std::string& version,
                       const std::vector<SampleModel>& models,
                       const std::string& manufacturer) const {
  SampleInf inf;
  const std::string slug = Slug(name);
  // The INF goes under x64/ or x86/ to match the profile's bitness, named after the slug of the
  // case name.
  inf.path = (pc_.is_64bit ? "x64/" : "x86/") + slug + ".inf";
  // Takes the provider the PC reports for the device when there is one. Cases that need a foreign
  // provider overwrite it after the call.
  inf.provider = d.provider_text.empty() ? manufacturer : d.provider_text;
  inf.class_name = d.class_name;
  inf.class_guid = d.class_guid;
  inf.date = date;
  inf.version = version;
  // The service name is "tv" plus up to six slug characters: "newer_version" gives "tvnewer_".
  inf.service = "tv" + slug.substr(0, 6);
  inf.decoration = pc_.is_64bit ? "NTamd64" : "NTx86";
  inf.manufacturers = {{manufacturer, models}};
  return inf;
}

void Planner::Expect(const CatalogDevice& d,
                     const std::string& case_name,
                     const std::string& outcome,
                     const std::string& package) {
  // Keyed by instance ID, so a later Expect for the same device replaces the earlier one. The last
  // field is filled in by ExpectInstallations.
  plan_.expected[d.instance_id] = {outcome, package, case_name, {}};
}

void Planner::AddCase(const std::string& name,
                      const std::string& why,
                      const std::vector<size_t>& devices,
                      const std::vector<std::string>& packages) {
  PlannedCase c{name, why, {}, packages, {}, {}};
  // The case lists its devices by instance ID rather than by index.
  for (size_t i : devices)
    c.devices.push_back(devices_[i].instance_id);
  plan_.cases.push_back(std::move(c));
}

SamplePackage Planner::OnePackage(const CatalogDevice& d,
                                  const std::string& case_name,
                                  const std::string& date,
                                  const std::string& version,
                                  const std::string& manufacturer,
                                  const std::string& description,
                                  const std::vector<std::string>& ids) {
  // One INF with one manufacturer section that holds a single model with the given description and
  // IDs.
  SamplePackage p;
  p.file_name = PackageName(manufacturer, case_name);
  p.description = manufacturer + " driver for " + d.description;
  p.infs = {Inf(d, case_name, date, version, {{description, ids}}, manufacturer)};
  return p;
}

void Planner::NewerByVersion() {
  // Same date, last version part one higher. For example 6.1.7600.16385 becomes 6.1.7600.16386.
  const auto chosen = Choose(1, IsVendorDevice, FirstId);
  if (chosen.empty())
    return plan_.unassigned.push_back("newer-by-version");
  const CatalogDevice& d = devices_[chosen[0]];
  SamplePackage p = OnePackage(d, "newer version", d.date, Raised(d.version), d.manufacturer_text,
                               d.description, {d.regular[0]});
  // Models for this Windows and later only, as many vendors decorate them.
  p.infs[0].decoration += DecorationVersion(pc_);
  Expect(d, "newer-by-version", "Success", p.file_name);
  AddCase("newer-by-version",
          "same date, higher version: newer by version only; accepted by manufacturer", chosen,
          {p.file_name});
  plan_.packages.push_back(std::move(p));
}

void Planner::NewerByDate() {
  const auto chosen = Choose(1, IsVendorDevice, FirstId);
  if (chosen.empty())
    return plan_.unassigned.push_back("newer-by-date");
  const CatalogDevice& d = devices_[chosen[0]];
  // A date 400 days later paired with a lower version. The INF is also written as UTF-16.
  SamplePackage p = OnePackage(d, "newer date", AddDays(d.date, 400), Lowered(d.version),
                               d.manufacturer_text, d.description, {d.regular[0]});
  p.infs[0].utf16 = true;
  Expect(d, "newer-by-date", "Success", p.file_name);
  AddCase("newer-by-date", "400 days newer with a lower version: newer by date only", chosen,
          {p.file_name});
  plan_.packages.push_back(std::move(p));
}

void Planner::SameVersionOtherDate() {
  const auto chosen = Choose(1, IsVendorDevice, FirstId);
  if (chosen.empty())
    return plan_.unassigned.push_back("same-version-other-date");
  const CatalogDevice& d = devices_[chosen[0]];
  // The installed version 200 days later. The expectation is VerDots with no winning package.
  SamplePackage p = OnePackage(d, "same version", AddDays(d.date, 200), d.version,
                               d.manufacturer_text, d.description, {d.regular[0]});
  Expect(d, "same-version-other-date", "VerDots", "");
  AddCase("same-version-other-date",
          "the installed version with a later date is newer neither by version nor by date (the "
          "versions must differ): accepted, no winner",
          chosen, {p.file_name});
  plan_.packages.push_back(std::move(p));
}

void Planner::VendorDeclined() {
  const std::string other = NormalizeVendor(kOtherVendor);
  // Devices that already name Fabrikam among their vendor words are skipped, because there the
  // package would pass through a vendor match.
  auto pick = [&](const CatalogDevice& d) { return IsVendorDevice(d) && !Mentions(d, other); };
  const auto chosen = Choose(1, pick, FirstId);
  if (chosen.empty())
    return plan_.unassigned.push_back("vendor-declined");
  const CatalogDevice& d = devices_[chosen[0]];
  // Five above the installed version and 300 days later, yet the vendor and description are both
  // foreign.
  SamplePackage p = OnePackage(d, "other vendor", AddDays(d.date, 300), Raised(d.version, 5),
                               kOtherVendor, "Fabrikam Universal Adapter", {d.regular[0]});
  p.infs[0].provider = kOtherVendor;
  Expect(d, "vendor-declined", "Vendor", "");
  AddCase(
      "vendor-declined",
      "another vendor's package with another description for a device of a vendor's own driver: "
      "no vendor matches and the strict case holds, so every candidate is declined",
      chosen, {p.file_name});
  plan_.packages.push_back(std::move(p));
}

std::string ReducedVariant(const CatalogDevice& d) {
  // When reducing changes nothing, the ID has no part to drop and no reduced-only variant exists.
  // Otherwise the reduced ID gets an appended REV_FE revision.
  const std::string reduced = ReduceHardwareId(d.regular[0]);
  if (reduced == PrepareSqlText(d.regular[0]))
    return {};
  return reduced + "&REV_FE";
}

void Planner::VerDotsDeclined() {
  const std::string description = "Generic Hardware Component";
  auto pick = [&](const CatalogDevice& d) {
    // Two or more dots after trimming are required, so that the two-part package version has fewer
    // dots than the installed one.
    if (!IsVendorDevice(d) || ShortenedDots(d.version) < 2 || ReducedVariant(d).empty())
      return false;
    const std::string dl = ToLowerAscii(d.description), cl = ToLowerAscii(description);
    // The variant must not be one of the device's own regular IDs. If it were, the full lookup
    // would find it.
    for (const std::string& own : d.regular) {
      if (PrepareSqlText(own) == PrepareSqlText(ReducedVariant(d)))
        return false;
    }
    // The description must not fit the device's in any of these ways (equal, prefix, or a longer
    // device text inside it), nor be alike by DescriptionsAlike. Only then does VerDots decide the
    // case.
    const bool fits =
        dl == cl || StartsWith(dl, cl) || (dl.size() > 20 && cl.find(dl) != std::string::npos);
    return !fits && !DescriptionsAlike(dl, cl) && !HitsOf(d, ReducedVariant(d)).full_regular &&
           !HitsOf(d, ReducedVariant(d)).full_compatible;
  };
  const auto chosen = Choose(1, pick, [](const CatalogDevice& d) {
    const std::string id = ReducedVariant(d);
    return id.empty() ? std::vector<std::string>{} : std::vector<std::string>{id};
  });
  if (chosen.empty())
    return plan_.unassigned.push_back("verdots-declined");
  const CatalogDevice& d = devices_[chosen[0]];
  const std::vector<unsigned> parts = Parts(d.version);
  // Only major plus one and minor are kept: an installed 6.1.7600.16385 gives "7.1", with one dot
  // against three.
  const std::string version = std::to_string(parts[0] + 1) + "." + std::to_string(parts[1]);
  SamplePackage p = OnePackage(d, "two part version", AddDays(d.date, 500), version,
                               d.manufacturer_text, description, {ReducedVariant(d)});
  Expect(d, "verdots-declined", "VerDots", "");
  AddCase("verdots-declined",
          "found only through the reduced ID (rank 4000 and more), another description and a "
          "version of fewer dots than the installed one: declined by VerDots, no winner",
          chosen, {p.file_name});
  plan_.packages.push_back(std::move(p));
}

void Planner::SynapticsOrElan() {
  // Chooses SYNAPTICS unless the device already names it, then ELAN. When both are named, no
  // vendor is left and the device is skipped.
  auto vendor_for = [](const CatalogDevice& d) -> std::string {
    if (!Mentions(d, "SYNAPTICS"))
      return "Synaptics";
    if (!Mentions(d, "ELAN"))
      return "ELAN";
    return {};
  };
  auto pick = [&](const CatalogDevice& d) {
    // HasMicrosoft limits the case to devices on a Microsoft driver. A missing date is allowed,
    // and the package then counts from 2009-07-14.
    return d.plain && d.standard_class && d.has_driver && HasMicrosoft(d) && !vendor_for(d).empty();
  };
  const auto chosen = Choose(1, pick, FirstId);
  if (chosen.empty())
    return plan_.unassigned.push_back("synaptics-elan");
  const CatalogDevice& d = devices_[chosen[0]];
  const std::string vendor = vendor_for(d);
  SamplePackage p = OnePackage(d, "pointing", AddDays(d.date.empty() ? "2009-07-14" : d.date, 700),
                               "19.0.19.63", vendor, d.description, {d.regular[0]});
  p.infs[0].provider = vendor;
  Expect(d, "synaptics-elan", "Vendor", "");
  AddCase("synaptics-elan",
          "a " + ToUpperAscii(vendor) +
              " package through the complete hardware ID of a device with a "
              "Microsoft driver: another vendor would be accepted there, " +
              ToUpperAscii(vendor) + " only through a vendor match, so it is declined",
          chosen, {p.file_name});
  plan_.packages.push_back(std::move(p));
}

void Planner::InboxDevice() {
  const auto chosen = Choose(1, IsInboxDevice, FirstId);
  if (chosen.empty())
    return plan_.unassigned.push_back("inbox-device");
  const CatalogDevice& d = devices_[chosen[0]];
  std::string vendor = kOtherVendor;
  // The device's own maker is used unless it is empty, Microsoft, SYNAPTICS or ELAN, in which case
  // the package comes from Fabrikam.
  if (!d.manufacturer.empty() && d.manufacturer != kMs && d.manufacturer != "SYNAPTICS" &&
      d.manufacturer != "ELAN") {
    vendor = d.manufacturer_text;
  }
  // A date 1000 days later with a fixed version, so the package wins by date alone, whatever its
  // version.
  SamplePackage p = OnePackage(d, "inbox update", AddDays(d.date, 1000), "9.1.0.1", vendor,
                               d.description, {d.regular[0]});
  p.infs[0].provider = vendor;
  Expect(d, "inbox-device", "Success", p.file_name);
  AddCase("inbox-device",
          "a device on Windows' own driver: a non-Microsoft package more than a day newer is newer "
          "by date whatever its version",
          chosen, {p.file_name});
  plan_.packages.push_back(std::move(p));
}

void Planner::CompatibleIdOnly() {
  auto compatible_of = [this](const CatalogDevice& d) -> std::vector<std::string> {
    // The device is an element of devices_ (from Choose, or the reference taken below), so pointer
    // subtraction gives its index.
    const size_t index = static_cast<size_t>(&d - devices_.data());
    for (const std::string& id : d.compatible) {
      const IdHits hits = HitsOf(d, id);
      // Accepts the first compatible ID that does not reduce, that the device's regular lookups do
      // not return, and that reaches no other device.
      if (ReduceHardwareId(id) == PrepareSqlText(id) && !hits.full_regular &&
          !hits.reduced_regular && ReachesOnly({id}, {index})) {
        return {id};
      }
    }
    return {};
  };
  const auto chosen = Choose(1, IsVendorDevice, compatible_of);
  if (chosen.empty())
    return plan_.unassigned.push_back("compatible-id-only");
  const CatalogDevice& d = devices_[chosen[0]];
  // Same date, version two above; compatible_of is run again and gives the same ID that Choose
  // checked.
  SamplePackage p = OnePackage(d, "compatible", d.date, Raised(d.version, 2), d.manufacturer_text,
                               d.description, compatible_of(d));
  Expect(d, "compatible-id-only", "Success", p.file_name);
  AddCase("compatible-id-only",
          "the package lists only a compatible ID of the device (rank 2000 and more)", chosen,
          {p.file_name});
  plan_.packages.push_back(std::move(p));
}

void Planner::OnePackageTwoDevices() {
  const auto chosen = Choose(2, IsVendorDevice, FirstId);
  if (chosen.empty())
    return plan_.unassigned.push_back("one-package-two-devices");
  const CatalogDevice& a = devices_[chosen[0]];
  const CatalogDevice& b = devices_[chosen[1]];
  // The dates are "yyyy-mm-dd", so comparing the strings orders them by date. The package is 300
  // days after the later of the two.
  const std::string date = AddDays(std::max(a.date, b.date), 300);
  const std::string version =
      std::to_string(std::max(Parts(a.version)[0], Parts(b.version)[0]) + 1) + ".0.0.0";
  SamplePackage p;
  p.file_name = PackageName(a.manufacturer_text, "multi device");
  p.description = "Driver pack for " + a.description + " and " + b.description;
  SampleInf inf =
      Inf(a, "multi device", date, version, {{a.description, {a.regular[0]}}}, a.manufacturer_text);
  // Devices with the same manufacturer text share one section; otherwise each gets its own.
  if (b.manufacturer_text == a.manufacturer_text) {
    inf.manufacturers[0].models.push_back({b.description, {b.regular[0]}});
  } else {
    inf.manufacturers.push_back({b.manufacturer_text, {{b.description, {b.regular[0]}}}});
  }
  inf.utf16 = true;
  p.infs = {inf};
  Expect(a, "one-package-two-devices", "Success", p.file_name);
  Expect(b, "one-package-two-devices", "Success", p.file_name);
  AddCase("one-package-two-devices", "one INF lists both devices; the package is newer for each",
          chosen, {p.file_name});
  plan_.packages.push_back(std::move(p));
}

void Planner::TwoPackagesOneDevice() {
  const auto chosen = Choose(1, IsVendorDevice, FirstId);
  if (chosen.empty())
    return plan_.unassigned.push_back("two-packages-later-date");
  const CatalogDevice& d = devices_[chosen[0]];
  // Both packages match by the first regular ID, so they rank the same. The second is later (600
  // against 300 days) and higher, and wins.
  SamplePackage older = OnePackage(d, "update a", AddDays(d.date, 300), Raised(d.version, 1),
                                   d.manufacturer_text, d.description, {d.regular[0]});
  SamplePackage newer = OnePackage(d, "update b", AddDays(d.date, 600), Raised(d.version, 2),
                                   d.manufacturer_text, d.description, {d.regular[0]});
  Expect(d, "two-packages-later-date", "Success", newer.file_name);
  AddCase("two-packages-later-date", "two packages of equal rank: the later date wins", chosen,
          {older.file_name, newer.file_name});
  plan_.packages.push_back(std::move(older));
  plan_.packages.push_back(std::move(newer));
}

void Planner::EqualDatesLowerVersion() {
  const auto chosen = Choose(1, IsVendorDevice, FirstId);
  if (chosen.empty())
    return plan_.unassigned.push_back("two-packages-equal-dates");
  const CatalogDevice& d = devices_[chosen[0]];
  const std::string date = AddDays(d.date, 300);
  // Same rank and same date. The higher version is named and stored first, and the expected winner
  // is the lower one.
  SamplePackage higher = OnePackage(d, "same day b", date, Raised(d.version, 2),
                                    d.manufacturer_text, d.description, {d.regular[0]});
  SamplePackage lower = OnePackage(d, "same day a", date, Raised(d.version, 1), d.manufacturer_text,
                                   d.description, {d.regular[0]});
  Expect(d, "two-packages-equal-dates", "Success", lower.file_name);
  AddCase("two-packages-equal-dates",
          "two packages of equal rank and date: the lower version takes the place", chosen,
          {higher.file_name, lower.file_name});
  plan_.packages.push_back(std::move(higher));
  plan_.packages.push_back(std::move(lower));
}

// Windows' form of a path inside a package.
std::string WindowsPath(std::string path) {
  // Turns each slash into a backslash, for paths written into the scripts.
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

void Planner::InstallerProgram(const std::string& case_name, const std::string& why) {
  // Not a network adapter: its installation asks first, and a run that
  // answers No would not reach the installer.
  // A device on Windows' own driver serves when no vendor device is left.
  auto vendor = [](const CatalogDevice& d) { return IsVendorDevice(d) && d.class_name != "Net"; };
  // The inbox predicate is tried only when no vendor device is left.
  auto inbox = [](const CatalogDevice& d) { return IsInboxDevice(d) && d.class_name != "Net"; };
  auto chosen = Choose(1, vendor, FirstId);
  const bool on_inbox = chosen.empty();
  if (on_inbox)
    chosen = Choose(1, inbox, FirstId);
  if (chosen.empty())
    return plan_.unassigned.push_back(case_name);
  const CatalogDevice& d = devices_[chosen[0]];
  // Vendor devices get 100 days and version plus 3 under their own maker. Inbox devices get a
  // Fabrikam package 1000 days newer at 9.1.0.1. Only "installer-program" uses the slug "setup";
  // every other case keeps its own name.
  SamplePackage p = on_inbox ? OnePackage(d, case_name == "installer-program" ? "setup" : case_name,
                                          AddDays(d.date, 1000), "9.1.0.1", kOtherVendor,
                                          d.description, {d.regular[0]})
                             : OnePackage(d, case_name == "installer-program" ? "setup" : case_name,
                                          AddDays(d.date, 100), Raised(d.version, 3),
                                          d.manufacturer_text, d.description, {d.regular[0]});
  if (on_inbox)
    p.infs[0].provider = kOtherVendor;
  // The INF path is replaced after Inf set it: the script names this path, and an empty
  // manufacturer gives "device.inf".
  p.infs[0].path = "driver/" + Slug(d.manufacturer) + ".inf";
  const std::string inf = WindowsPath(p.infs[0].path);
  // Script lines end in CRLF. The install line names the device's first regular ID and the INF
  // path in Windows form.
  const std::string window = "window 480 360 title \"" + p.infs[0].provider + " Setup\"\r\n";
  const std::string install = "inf \"" + d.regular[0] + "\" " + inf + "\r\n";
  if (case_name == "installer-program") {
    p.programs = {{"setup.exe", window + install + "sleep 1500\r\n"}};
  } else if (case_name == "installer-msi-service") {
    p.programs = {{"setup.exe", "service msiexec.exe /i driver.msi\r\n"},
                  {"driver.msi", window + install + "sleep 1500\r\n"}};
  } else if (case_name == "installer-unpack-temp") {
    std::string unpack = "unpack realsetup.exe";
    // The unpack line lists realsetup.exe and every file of the INF, so the real setup finds them
    // next to itself.
    for (const std::string& file : InfFiles(p.infs[0]))
      unpack += " " + WindowsPath(file);
    p.programs = {{"setup.exe", unpack + "\r\n"},
                  {"realsetup.exe", window + install + "sleep 1500\r\n"}};
  } else if (case_name == "installer-web-page") {
    p.programs = {{"setup.exe", window + install + "browse http://drivers.example/thank-you\r\n"}};
  } else {
    p.programs = {{"driver.msi", window + install + "sleep 1000\r\n"}};
    p.installer = "driver.msi";
  }
  Expect(d, case_name, "Success", p.file_name);
  AddCase(case_name, why, chosen, {p.file_name});
  plan_.packages.push_back(std::move(p));
}

void Planner::AlreadyInstalled() {
  const auto chosen = Choose(1, IsVendorDevice, FirstId);
  if (chosen.empty())
    return plan_.unassigned.push_back("already-installed");
  const CatalogDevice& d = devices_[chosen[0]];
  SamplePackage p = OnePackage(d, "installed", AddDays(d.date, 150), Raised(d.version),
                               d.manufacturer_text, d.description, {d.regular[0]});
  // Records the package as installed on the device. The expected outcome is then Pending rather
  // than Success, and ExpectInstallations gives it no installation result.
  plan_.installed[d.instance_id] = p.file_name;
  Expect(d, "already-installed", "Pending", p.file_name);
  AddCase(
      "already-installed",
      "the winner's MD5 is the device's InstalledVersion with InstalledStatus 1 (registry.json)",
      chosen, {p.file_name});
  plan_.packages.push_back(std::move(p));
}

void Planner::DriverlessDevice() {
  auto pick = [](const CatalogDevice& d) {
    // A device with no driver and no manufacturer. The package's fixed date and version need
    // nothing from the device.
    return d.plain && !d.has_driver && d.manufacturer.empty();
  };
  const auto chosen = Choose(1, pick, FirstId);
  if (chosen.empty())
    return plan_.unassigned.push_back("driverless-device");
  const CatalogDevice& d = devices_[chosen[0]];
  SamplePackage p = OnePackage(d, "first driver", "2015-05-05", "3.2.1.0", kOtherVendor,
                               d.description, {d.regular[0]});
  Expect(d, "driverless-device", "Success", p.file_name);
  AddCase("driverless-device", "a device without a driver: any accepted package is newer by date",
          chosen, {p.file_name});
  plan_.packages.push_back(std::move(p));
}

// The device's first ID with another revision: only the reduced-ID lookup
// finds it, so the winner has no FullHID. Empty when the ID does not reduce
// or the variant is one of the device's own IDs.
std::vector<std::string> ReducedOnlyIds(const CatalogDevice& d) {
  // The variant must be returned by a reduced lookup and by neither full lookup of the device.
  const std::string id = ReducedVariant(d);
  if (id.empty())
    return {};
  const IdHits hits = HitsOf(d, id);
  if (hits.full_regular || hits.full_compatible ||
      !(hits.reduced_regular || hits.reduced_compatible))
    return {};
  return {id};
}

// The vendor a package for a device on Windows' own driver names when only
// the reduced ID reaches the device: the hardware-ID vendor, through which
// alone the scan then accepts it.
std::string HidVendorName(const CatalogDevice& d) {
  // An empty or Microsoft hardware-ID vendor gives no name.
  if (d.hid_vendor.empty() || d.hid_vendor == kMs)
    return {};
  // "INTEL" as a maker writes it: "Intel".
  std::string name = ToLowerAscii(d.hid_vendor);
  // Only an ASCII letter is raised. The name is kept only if normalizing it gives the hardware-ID
  // vendor back.
  if (name[0] >= 'a' && name[0] <= 'z')
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return NormalizeVendor(name) == d.hid_vendor ? name : std::string();
}

// Devices for a case of the installation: vendor devices first, else
// devices on Windows' own driver; never a network adapter, whose
// installation asks first.
std::vector<size_t> Planner::ChooseForUpdate(
    size_t count,
    const Pick& pick,
    const std::function<std::vector<std::string>(const CatalogDevice&)>& ids_of,
    bool* on_inbox) {
  // Both passes add the caller's condition, and the inbox pass runs only when the vendor pass
  // found nothing.
  auto vendor = [&](const CatalogDevice& d) { return IsVendorDevice(d) && pick(d); };
  auto inbox = [&](const CatalogDevice& d) { return IsInboxDevice(d) && pick(d); };
  std::vector<size_t> chosen = Choose(count, vendor, ids_of);
  *on_inbox = chosen.empty();
  if (*on_inbox)
    chosen = Choose(count, inbox, ids_of);
  return chosen;
}

// One INF for the chosen devices, newer for each: a vendor's own package,
// or for devices on Windows' own driver a Fabrikam one (the hardware-ID
// vendor's when only reduced IDs reach them).
SamplePackage Planner::UpdatePackage(
    const std::vector<size_t>& chosen,
    bool on_inbox,
    const std::string& name,
    const std::function<std::vector<std::string>(const CatalogDevice&)>& ids_of) {
  const CatalogDevice& first = devices_[chosen[0]];
  // The latest date and the largest major across the chosen devices, so the package is newer for
  // every device.
  std::string date = first.date;
  unsigned major = 0;
  for (size_t i : chosen) {
    date = std::max(date, devices_[i].date);
    major = std::max(major, Parts(devices_[i].version)[0]);
  }
  // True when ids_of gives something other than the first regular ID, as with ReducedOnlyIds. A
  // package for an inbox device then takes the hardware-ID vendor's name.
  const bool reduced = ids_of(first) != FirstId(first);
  auto vendor_of = [&](const CatalogDevice& d) {
    if (!on_inbox)
      return d.manufacturer_text;
    return reduced ? HidVendorName(d) : std::string(kOtherVendor);
  };
  const std::string version =
      on_inbox
          ? "9.1.0.1"
          : (chosen.size() == 1 ? Raised(first.version, 3) : std::to_string(major + 1) + ".0.0.0");
  SamplePackage p;
  p.file_name = PackageName(vendor_of(first), name);
  p.description = vendor_of(first) + " driver for " + first.description;
  if (chosen.size() == 2)
    p.description =
        "Driver pack for " + first.description + " and " + devices_[chosen[1]].description;
  // 1000 days for inbox devices, 100 for vendor ones: a date of 2020-01-01 gives 2020-04-10. The
  // manufacturer sections built by Inf are cleared and rebuilt below.
  SampleInf inf =
      Inf(first, name, AddDays(date, on_inbox ? 1000 : 100), version, {}, vendor_of(first));
  inf.manufacturers.clear();
  for (size_t i : chosen) {
    const CatalogDevice& d = devices_[i];
    const SampleModel model{d.description, ids_of(d)};
    // Consecutive devices of the same vendor share a section; a change of vendor opens a new one.
    if (!inf.manufacturers.empty() && inf.manufacturers.back().name == vendor_of(d))
      inf.manufacturers.back().models.push_back(model);
    else
      inf.manufacturers.push_back({vendor_of(d), {model}});
  }
  if (on_inbox)
    inf.provider = vendor_of(first);
  p.infs = {inf};
  return p;
}

void Planner::NetworkAdapter() {
  auto vendor = [](const CatalogDevice& d) { return IsVendorDevice(d) && d.class_name == "Net"; };
  auto inbox = [](const CatalogDevice& d) { return IsInboxDevice(d) && d.class_name == "Net"; };
  // A vendor Net device is preferred; an inbox Net device is used only when none is left.
  std::vector<size_t> chosen = Choose(1, vendor, FirstId);
  const bool on_inbox = chosen.empty();
  if (on_inbox)
    chosen = Choose(1, inbox, FirstId);
  if (chosen.empty())
    return plan_.unassigned.push_back("network-adapter");
  SamplePackage p = UpdatePackage(chosen, on_inbox, "network", FirstId);
  Expect(devices_[chosen[0]], "network-adapter", "Success", p.file_name);
  AddCase("network-adapter", "a newer driver for a network adapter (class Net)", chosen,
          {p.file_name});
  // Sets the installation note on the case AddCase just appended.
  plan_.cases.back().install_why =
      "the installation first asks whether the connection may close (status 1): No cancels "
      "before anything is written (status 11), Yes installs";
  plan_.packages.push_back(std::move(p));
}

bool OwnDriverFile(const CatalogDevice& d) {
  // Net devices are excluded: their installation asks first. An own service means no other device
  // uses the driver file.
  return d.class_name != "Net" && !d.own_service.empty();
}

// A driver file that other devices share serves when no device with a file
// of its own is left: the new file then reaches those devices too, as it
// would on Windows.
bool SharedDriverFile(const CatalogDevice& d) {
  // Only needs a service, shared or not.
  return d.class_name != "Net" && !d.service.empty();
}

void Planner::DefaultInstallOnly() {
  // Builds the predicate for either driver-file kind. A device that is not a vendor device must
  // have a hardware-ID vendor name, because a reduced-only package for an inbox device is named
  // after it.
  auto reduced_only = [](bool own) {
    return [own](const CatalogDevice& d) {
      return (own ? OwnDriverFile(d) : SharedDriverFile(d)) &&
             (IsVendorDevice(d) || !HidVendorName(d).empty());
    };
  };
  bool on_inbox = false;
  // Devices with a driver file of their own are tried first, and shared files only if none is
  // left.
  auto chosen = ChooseForUpdate(1, reduced_only(true), ReducedOnlyIds, &on_inbox);
  if (chosen.empty())
    chosen = ChooseForUpdate(1, reduced_only(false), ReducedOnlyIds, &on_inbox);
  if (chosen.empty())
    return plan_.unassigned.push_back("default-install");
  const CatalogDevice& d = devices_[chosen[0]];
  SamplePackage p = UpdatePackage(chosen, on_inbox, "default install", ReducedOnlyIds);
  // The INF's service becomes the device's own, so that [DefaultInstall] replaces that driver
  // file.
  p.infs[0].service = d.service;
  p.infs[0].default_install = true;
  Expect(d, "default-install", "Success", p.file_name);
  AddCase("default-install",
          "the INF lists the device's reduced ID with another revision: found only through the "
          "reduced ID (no FullHID), same description, newer",
          chosen, {p.file_name});
  plan_.cases.back().install_why =
      "without FullHID the cascade starts at [DefaultInstall], which puts a new " + d.service +
      ".sys, the device's driver file, in place: the files hash differs";
  plan_.packages.push_back(std::move(p));
}

void Planner::SharedInfReducedIds() {
  auto pick = [](const CatalogDevice& d) {
    return OwnDriverFile(d) && (IsVendorDevice(d) || !HidVendorName(d).empty());
  };
  bool on_inbox = false;
  // Two devices, each with its own driver file, both reached only through reduced IDs.
  const auto chosen = ChooseForUpdate(2, pick, ReducedOnlyIds, &on_inbox);
  if (chosen.empty())
    return plan_.unassigned.push_back("shared-inf-reduced-ids");
  const CatalogDevice& a = devices_[chosen[0]];
  const CatalogDevice& b = devices_[chosen[1]];
  SamplePackage p = UpdatePackage(chosen, on_inbox, "shared inf", ReducedOnlyIds);
  // The first device's service is the INF's main one and the second's is an extra service, so both
  // files are replaced.
  p.infs[0].service = a.own_service;
  p.infs[0].more_services = {b.own_service};
  p.infs[0].default_install = true;
  for (size_t i : chosen)
    Expect(devices_[i], "shared-inf-reduced-ids", "Success", p.file_name);
  AddCase("shared-inf-reduced-ids",
          "one INF lists both devices by their reduced IDs with another revision: the package "
          "wins for each without FullHID",
          chosen, {p.file_name});
  plan_.cases.back().install_why =
      "both devices have the same installer and no FullHID, so the INF is installed once: its "
      "[DefaultInstall] puts both devices' driver files in place";
  plan_.packages.push_back(std::move(p));
}

void Planner::UnsignedPackage() {
  // Only planned for a 64-bit PC with os_code 6 or higher that enforces signatures; otherwise the
  // case is unassigned.
  if (!pc_.is_64bit || pc_.os_code < 6 || !pc_.enforces_signatures)
    return plan_.unassigned.push_back("unsigned-package");
  bool on_inbox = false;
  const auto chosen = ChooseForUpdate(1, OwnDriverFile, FirstId, &on_inbox);
  if (chosen.empty())
    return plan_.unassigned.push_back("unsigned-package");
  const CatalogDevice& d = devices_[chosen[0]];
  SamplePackage p = UpdatePackage(chosen, on_inbox, "unsigned", FirstId);
  p.infs[0].service = d.own_service;
  // The INF gets no catalogue and is marked for [DefaultInstall].
  p.infs[0].catalog = false;
  p.infs[0].default_install = true;
  Expect(d, "unsigned-package", "Success", p.file_name);
  AddCase("unsigned-package",
          "an INF without CatalogFile for the device's complete hardware ID, newer", chosen,
          {p.file_name});
  plan_.cases.back().install_why =
      "64-bit Windows that enforces signatures refuses the unsigned INF for the device "
      "(the companion's UpdateDriverForPlugAndPlayDevices fails with 0xE000022F); "
      "[DefaultInstall] then copies " +
      d.own_service + ".sys, which SetupAPI does without a catalogue: the files hash differs";
  plan_.packages.push_back(std::move(p));
}

// What the main job's "tavrolin-cli install --all --no" ends with for each
// offered package: a network adapter's question answered No cancels; a
// device whose new driver shows only after a restart waits for the check
// after the reboot, or makes the package ask for a restart when another of
// its devices is seen updated at once.
void Planner::ExpectInstallations() {
  // Only Success expectations are grouped by package. VerDots, Vendor and Pending devices get no
  // installation result.
  std::map<std::string, std::vector<std::string>> devices_of;
  for (const auto& [id, e] : plan_.expected) {
    if (e.outcome == "Success")
      devices_of[e.package].push_back(id);
  }
  std::map<std::string, std::string> install;
  for (const auto& [package, ids] : devices_of) {
    size_t later = 0;
    bool network = false;
    // Counts the package's devices that appear in seen_after_reboot, compared in upper case.
    for (const std::string& id : ids) {
      network = network || plan_.expected[id].case_name == "network-adapter";
      for (const std::string& listed : pc_.seen_after_reboot)
        later += listed == ToUpperAscii(id) ? 1 : 0;
    }
    // A network adapter overrides the rest. Otherwise, for a package with two devices: none listed
    // gives "Installed", one gives "Installed, reboot required", and both give "Check after
    // reboot".
    install[package] = network              ? "Cancelled"
                       : later == 0         ? "Installed"
                       : later < ids.size() ? "Installed, reboot required"
                                            : "Check after reboot";
    for (const std::string& id : ids)
      plan_.expected[id].install = install[package];
  }
  // A case takes the result of its packages that have one; with several, the last listed wins. For
  // two packages on one device, only the later one has Success devices.
  for (PlannedCase& c : plan_.cases) {
    for (const std::string& package : c.packages) {
      if (install.count(package))
        c.install = install[package];
    }
  }
}

// Order matters because each case takes devices out of used_ for the rest of the run, and
// ExpectInstallations must come last to read every Expect.
CatalogPlan Planner::Run() {
  // The cases with the narrowest conditions choose first.
  VerDotsDeclined();
  CompatibleIdOnly();
  SynapticsOrElan();
  InboxDevice();
  DriverlessDevice();
  NewerByVersion();
  NewerByDate();
  SameVersionOtherDate();
  VendorDeclined();
  OnePackageTwoDevices();
  TwoPackagesOneDevice();
  EqualDatesLowerVersion();
  InstallerProgram("installer-program",
                   "a vendor installer package: setup.exe shows a window and installs the INF");
  AlreadyInstalled();
  // Installer programs of each kind, while vendor devices are left.
  InstallerProgram("installer-msi-service",
                   "setup.exe hands the work to msiexec through the service host and ends");
  InstallerProgram("installer-unpack-temp",
                   "setup.exe unpacks its real setup into %TEMP% and runs it from there");
  InstallerProgram("installer-web-page",
                   "setup.exe installs and ends by opening a web page in the browser");
  InstallerProgram("installer-msi", "the package's installer is an .msi that msiexec runs");
  // The installation's own cases, after every case of the matching.
  SharedInfReducedIds();
  DefaultInstallOnly();
  UnsignedPackage();
  NetworkAdapter();
  ExpectInstallations();
  return plan_;
}

}  // namespace

bool DescriptionsAlike(const std::string& a, const std::string& b) {
  // Compares the shorter text with the longer one twice, aligned at its start and at its end, and
  // counts each matching position in each alignment.
  const std::string& shorter = a.size() <= b.size() ? a : b;
  const std::string& longer = a.size() <= b.size() ? b : a;
  if (longer.empty())
    return false;
  // The score is matches times 100 over the longer length and must exceed 80. For example "abcde"
  // against "abcdef" matches 5 at the start and 0 at the end: 500/6 = 83, alike. "abc" against
  // "abcd" scores 75, not alike. Identical texts score 200.
  const size_t m = shorter.size(), offset = longer.size() - m;
  size_t same = 0;
  for (size_t i = 0; i < m; ++i) {
    same += shorter[i] == longer[i];
    same += shorter[i] == longer[offset + i];
  }
  return same * 100 / longer.size() > 80;
}

CatalogPlan PlanCatalog(const std::vector<CatalogDevice>& devices, const CatalogPc& pc) {
  // The planner lives only for this call, while the caller's device list outlives it.
  return Planner(devices, pc).Run();
}

}  // namespace tav::dbtool
