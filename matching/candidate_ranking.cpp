#include "matching/candidate_ranking.h"

#include <algorithm>

#include "core/text_utils.h"
#include "devices/vendor_names.h"
#include "matching/version_compare.h"

namespace tav {

namespace {

// The rank's weights (lower is better). The kind of ID a candidate was found
// through weighs most: a complete regular ID, a complete compatible one, a
// reduced regular one, a reduced compatible one.
constexpr int kRankCompleteRegularId = 0;
constexpr int kRankCompleteCompatibleId = 2000;
constexpr int kRankReducedRegularId = 4000;
constexpr int kRankReducedCompatibleId = 6000;
// From this rank on (the ID was not the complete regular one, or it stood
// far down the device's list), a version of another dot format than the
// installed one counts against a candidate whose description differs: it is
// declined unless the descriptions are alike.
constexpr int kRankVerDotsDeclined = 2010;
// The rank the winner choice starts from: an eligible candidate ranked
// worse never wins.
constexpr int kRankWinnerLimit = 10000;

size_t Dots(std::string_view s) {
  return static_cast<size_t>(std::count(s.begin(), s.end(), '.'));
}

int IdKindRank(const TDriverItem& c) {
  if (c.IsFullHID)
    return c.IsRegularHID ? kRankCompleteRegularId : kRankCompleteCompatibleId;
  return c.IsRegularHID ? kRankReducedRegularId : kRankReducedCompatibleId;
}

int VendorReasonRank(const TDriverItem& c) {
  if (c.FoundByManufacturer)
    return 0;
  if (c.FoundByProvider)
    return 1;
  if (c.FoundByHidVendor)
    return 2;
  if (c.FoundByNameVendor)
    return 3;
  if (c.inbox_manufacturer_match)
    return 4;
  if (c.inbox_provider_match)
    return 5;
  if (c.FoundByNoneVendor)
    return 6;
  return 7;
}

// The device's descriptions lower-cased once for all its candidates.
struct LowerDescriptions {
  std::string d, b;
};

void Rank(TDriverItem& c, const DeviceFacts& device, const LowerDescriptions& lower) {
  c.Rank = IdKindRank(c) + c.HIDindex + c.HIDInfIndex + VendorReasonRank(c);
  if (!c.FoundByHidVendor)
    ++c.Rank;
  if (!c.FoundByNameVendor)
    ++c.Rank;
  if (c.Vendor == kMicrosoftVendor)
    ++c.Rank;
  if (device.failed)
    return;
  const std::string& d = lower.d;
  const std::string& b = lower.b;
  const std::string cd = ToLowerAscii(c.DeviceDescription);
  if ((!d.empty() && cd == d) || (!b.empty() && cd == b))
    return;
  if ((!d.empty() && StartsWith(d, cd)) || (!b.empty() && StartsWith(b, cd)) ||
      (d.size() > 20 && Contains(cd, d))) {
    ++c.Rank;
    return;
  }
  c.Rank += 2;
  const std::string& v = device.installed_version;
  if (v.empty() || IsInboxDriver(v, device.installed_provider) || SameDotFormat(v, c.Version))
    return;
  if (c.Rank >= kRankVerDotsDeclined) {
    if (!SimilarDescriptions(d, cd)) {
      c.IsDecline = true;
      c.DeclineReason = "VerDots";
    }
  } else {
    ++c.Rank;
  }
}

}  // namespace

bool SameDotFormat(std::string_view installed, std::string_view candidate) {
  const size_t v_dots = Dots(installed), w_dots = Dots(candidate);
  if (v_dots == w_dots)
    return true;
  if (w_dots > v_dots)
    return false;
  std::string v(installed);
  while (v.size() >= 3 && EndsWith(v, ".0"))
    v.resize(v.size() - 2);
  return w_dots >= Dots(v);
}

bool SimilarDescriptions(std::string_view d, std::string_view c) {
  const std::string_view shorter = d.size() <= c.size() ? d : c;
  const std::string_view longer = d.size() <= c.size() ? c : d;
  const size_t m = shorter.size(), big = longer.size();
  if (big == 0)
    return false;
  size_t same = 0;
  for (size_t i = 0; i < m; ++i)
    same += shorter[i] == longer[i] ? 1 : 0;
  const size_t offset = big - m;
  for (size_t i = 0; i < m; ++i)
    same += shorter[i] == longer[offset + i] ? 1 : 0;
  return same * 100 / big > 80;
}

void RankCandidates(TDriverList* candidates, const DeviceFacts& device) {
  const LowerDescriptions lower{ToLowerAscii(device.device_description),
                                ToLowerAscii(device.bus_description)};
  for (auto it = candidates->rbegin(); it != candidates->rend(); ++it)
    Rank(*it, device, lower);
}

void MarkNewerCandidates(TDriverList* candidates, const DeviceFacts& device) {
  const std::string& v = device.installed_version;
  for (TDriverItem& c : *candidates) {
    c.FoundByDate = c.Date - device.installed_date > 1 &&
                    ((device.inbox && c.Vendor != kMicrosoftVendor) || v != c.Version);
    c.FoundByVersion =
        !device.inbox && !v.empty() && VersionLess(v, c.Version, device.installed_provider);
  }
}

int ChooseWinner(const TDriverList& candidates) {
  auto eligible = [](const TDriverItem& c) {
    return !c.IsDecline && (c.FoundByDate || c.FoundByVersion);
  };
  int best = kRankWinnerLimit;
  for (const TDriverItem& c : candidates) {
    if (eligible(c))
      best = std::min(best, c.Rank);
  }
  int winner = -1;
  for (int i = static_cast<int>(candidates.size()) - 1; i >= 0; --i) {
    const TDriverItem& c = candidates[static_cast<size_t>(i)];
    if (!eligible(c) || c.Rank != best)
      continue;
    if (winner < 0) {
      winner = i;
      continue;
    }
    const TDriverItem& w = candidates[static_cast<size_t>(winner)];
    // On nearly equal dates the lower version takes the place.
    if (c.Date > w.Date || (w.Date - c.Date <= 1 && VersionLess(c.Version, w.Version, "")))
      winner = i;
  }
  return winner;
}

}  // namespace tav
