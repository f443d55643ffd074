/*
 * Turns OS codes into target platforms, parses the decorations of [Manufacturer] entries and picks
 * the one Windows would use for a target. ChooseInfDecoration drives the rest: each decoration
 * text goes through ParseInfDecoration, those that parse are filtered by InfDecorationApplies, and
 * the survivors are ranked by the Strength tuple. Nothing here keeps state; AllOsCodes only hands
 * out a fixed list.
 */
#include "inf/inf_target.h"

#include <cstdlib>
#include <tuple>

#include "inf/inf_text.h"
#include "platform/text.h"

namespace tav {

namespace {

// Lower-case names, as they appear after "NT" in a decoration, so they compare directly with
// InfDecoration::arch; a value outside the switch falls through to "x86".
std::string_view ArchName(InfArch arch) {
  switch (arch) {
    case InfArch::kX86:
      return "x86";
    case InfArch::kAmd64:
      return "amd64";
    case InfArch::kIa64:
      return "ia64";
    case InfArch::kArm:
      return "arm";
    case InfArch::kArm64:
      return "arm64";
  }
  return "x86";
}

// An empty architecture counts as known, so a bare "NT" or "NT.6.1" is a valid decoration.
bool KnownArch(std::string_view arch) {
  return arch.empty() || arch == "x86" || arch == "amd64" || arch == "ia64" || arch == "arm" ||
         arch == "arm64";
}

// A field of a decoration: decimal, or hexadecimal with "0x"; empty is "not given".
bool ParseField(std::string_view text, std::optional<uint32_t>* value) {
  // An empty field leaves *value untouched: "NTamd64..1" sets no major and a minor of 1. strtoul
  // with base 0 reads a "0x" prefix, and any character left after the number rejects the whole
  // decoration.
  const std::string field = inf_text::Trim(text);
  if (field.empty())
    return true;
  char* end = nullptr;
  const unsigned long number = std::strtoul(field.c_str(), &end, 0);
  if (*end != '\0')
    return false;
  *value = static_cast<uint32_t>(number);
  return true;
}

// Tuples compare element by element: version, then build, then whether an architecture is given,
// then whether a nonzero product type is given. For an amd64 target "NTamd64" ranks
// (0,0,0,true,false) and "NTamd64.6.1" ranks (6,1,0,true,false), so the second wins.
auto Strength(const InfDecoration& d) {
  return std::make_tuple(d.major.value_or(0), d.minor.value_or(0), d.build.value_or(0),
                         !d.arch.empty(), d.product_type.value_or(0) != 0);
}

}  // namespace

std::optional<InfTarget> InfTargetForOsCode(int os_code, bool is_64bit) {
  // Only architecture and version depend on the code; the product type keeps the InfTarget
  // default.
  InfTarget t;
  t.arch = is_64bit ? InfArch::kAmd64 : InfArch::kX86;
  switch (os_code) {
    case 5:
      // 64-bit XP is the Windows Server 2003 kernel.
      std::tie(t.major, t.minor, t.build) =
          is_64bit ? std::make_tuple(5u, 2u, 3790u) : std::make_tuple(5u, 1u, 2600u);
      return t;
    case 6:
      std::tie(t.major, t.minor, t.build) = std::make_tuple(6u, 0u, 6002u);
      return t;
    case 7:
      std::tie(t.major, t.minor, t.build) = std::make_tuple(6u, 1u, 7601u);
      return t;
    case 8:
      std::tie(t.major, t.minor, t.build) = std::make_tuple(6u, 2u, 9200u);
      return t;
    case 81:
      std::tie(t.major, t.minor, t.build) = std::make_tuple(6u, 3u, 9600u);
      return t;
    // One code stands for every Windows 10 build; the latest one's INFs are offered.
    case 10:
      std::tie(t.major, t.minor, t.build) = std::make_tuple(10u, 0u, 19045u);
      return t;
    default:
      return std::nullopt;
  }
}

const std::vector<int>& AllOsCodes() {
  static const std::vector<int> codes = {5, 6, 7, 8, 81, 10};
  return codes;
}

bool ParseInfDecoration(std::string_view text, InfDecoration* decoration) {
  // Letter case is folded first. Example: "NTamd64.6.1" becomes "amd64.6.1", split into ["amd64",
  // "6", "1"]: arch amd64, major 6, minor 1.
  const std::string lower = ToLowerAscii(inf_text::Trim(text));
  if (!lower.starts_with("nt"))
    return false;
  std::vector<std::string> parts = inf_text::Split(std::string_view(lower).substr(2), '.');
  InfDecoration d;
  // Split always yields at least one part, so parts[0] exists even for a bare "NT"; six parts are
  // the architecture plus the five numeric fields.
  d.arch = parts[0];
  if (!KnownArch(d.arch) || parts.size() > 6)
    return false;
  // The part at index i fills fields[i - 1]: major, minor, product type, suite mask, build.
  std::optional<uint32_t>* fields[] = {&d.major, &d.minor, &d.product_type, &d.suite_mask,
                                       &d.build};
  for (size_t i = 1; i < parts.size(); ++i) {
    if (!ParseField(parts[i], fields[i - 1]))
      return false;
  }
  *decoration = d;
  return true;
}

bool InfDecorationApplies(const InfDecoration& d, const InfTarget& target) {
  // No architecture matches only x86; a named one must equal the target's name exactly.
  if (d.arch.empty() ? target.arch != InfArch::kX86 : d.arch != ArchName(target.arch))
    return false;
  // Major and minor compare as a pair, a missing minor as 0: a 6.1 target rejects "NTamd64.6.2"
  // but accepts "NTamd64.6" and "NTamd64.5.2".
  if (d.major &&
      std::make_pair(target.major, target.minor) < std::make_pair(*d.major, d.minor.value_or(0))) {
    return false;
  }
  // A product type of 0 or none matches any target; the suite mask takes no part in this test.
  if (d.product_type.value_or(0) != 0 && *d.product_type != target.product_type)
    return false;
  return !d.build || target.build >= *d.build;
}

int ChooseInfDecoration(const std::vector<std::string>& decorations, const InfTarget& target) {
  int best = -1;
  InfDecoration best_decoration;
  for (size_t i = 0; i < decorations.size(); ++i) {
    InfDecoration d;
    if (!ParseInfDecoration(decorations[i], &d) || !InfDecorationApplies(d, target))
      continue;
    // Only a strictly stronger decoration replaces the best, so on a tie the earliest listed keeps
    // it; texts that fail to parse are skipped, not reported.
    if (best < 0 || Strength(d) > Strength(best_decoration)) {
      best = static_cast<int>(i);
      best_decoration = d;
    }
  }
  return best;
}

// Only x86 targets may fall back to the undecorated models section when ChooseInfDecoration
// returns -1.
bool InfTargetUsesUndecoratedModels(const InfTarget& target) {
  return target.arch == InfArch::kX86;
}

}  // namespace tav
