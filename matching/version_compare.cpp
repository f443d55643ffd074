/*
 * Compares dotted version texts part by part as integers, and recognizes Microsoft inbox drivers
 * by version prefixes chosen from the OS code. VersionLess combines the two: an inbox version
 * counts as older than any other non-empty, different version.
 */
#include "matching/version_compare.h"

#include <algorithm>
#include <vector>

#include "core/system_facts.h"
#include "core/text_utils.h"
#include "devices/vendor_names.h"

namespace tav {

namespace {

// Each prefix ends in a dot, so it matches only whole parts. An unknown OS code yields no
// prefixes, so no driver counts as inbox.
std::vector<std::string_view> InboxPrefixes() {
  switch (GetOsCode()) {
    case 5:
      if (IsWow64())
        return {"5.2.3790."};
      return {"5.1.2600."};
    case 6:
      return {"6.0.6000.", "6.0.6001.", "6.0.6002.", "6.1.6002."};
    case 7:
      return {"6.1.7100.", "6.1.7600.", "6.1.7601."};
    case 8:
      return {"6.2.8400.", "6.2.9200."};
    case 81:
      return {"6.3.9600.", "6.3.9431."};
    case 10:
      return {"10.0.10240."};
    default:
      return {};
  }
}

// A part with any non-digit, including a sign, counts as 0, as does a failed conversion. Example:
// "12a" and "" both give 0.
int64_t PartValue(std::string_view part) {
  if (part.empty())
    return 0;
  for (char c : part) {
    if (c < '0' || c > '9')
      return 0;
  }
  int64_t value = 0;
  return TryStrToInt(part, &value) ? value : 0;
}

// The next "."-separated part of a version text; false once every part was taken.
bool NextPart(std::string_view text, size_t* pos, bool* done, std::string_view* part) {
  if (*done)
    return false;
  const size_t dot = text.find('.', *pos);
  *part = text.substr(*pos, dot == std::string_view::npos ? std::string_view::npos : dot - *pos);
  if (dot == std::string_view::npos) {
    *done = true;
  } else {
    *pos = dot + 1;
  }
  return true;
}

}  // namespace

bool IsInboxDriver(std::string_view version, std::string_view provider) {
  if (provider != kMicrosoftVendor)
    return false;
  for (std::string_view prefix : InboxPrefixes()) {
    if (StartsWith(version, prefix))
      return true;
  }
  return false;
}

// A missing part counts as 0, so "1.2" equals "1.2.0", and "1.10" is greater than "1.9".
int CompareVersionParts(std::string_view a, std::string_view b) {
  size_t pa = 0, pb = 0;
  bool a_done = false, b_done = false;
  for (;;) {
    std::string_view x_part, y_part;
    const bool has_x = NextPart(a, &pa, &a_done, &x_part);
    const bool has_y = NextPart(b, &pb, &b_done, &y_part);
    if (!has_x && !has_y)
      return 0;
    const int64_t x = has_x ? PartValue(x_part) : 0;
    const int64_t y = has_y ? PartValue(y_part) : 0;
    if (x != y)
      return x < y ? -1 : 1;
  }
}

bool VersionLess(std::string_view a, std::string_view b, std::string_view provider) {
  if (a.empty() || b.empty() || a == b)
    return false;
  // This check comes before the numeric comparison, so an inbox a is less than b even when its
  // numbers are higher.
  if (IsInboxDriver(a, provider))
    return true;
  return CompareVersionParts(a, b) < 0;
}

}  // namespace tav
