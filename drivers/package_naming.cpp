/*
 * Builds a package's display name from its device names. CleanName drops noise words and a leading
 * vendor word. CommonName collects the words of all names through AddWord, keeps those that enough
 * names share and joins them in position order. When too few are shared, it falls back to the
 * cleaned names joined by commas.
 */
#include "drivers/package_naming.h"

#include "core/text_utils.h"
#include "core/utf8_prefix.h"

namespace tav {

namespace {

constexpr size_t kMaxNameLength = 1000;
constexpr size_t kMaxFallbackLength = 100;
constexpr size_t kFallbackCut = 97;

std::string RemoveNoise(std::string text) {
  for (const char* noise : {"(R)", "(TM)", " driver ", " driver", " Driver ", " Driver"}) {
    text = ReplaceAll(text, noise, "");
  }
  return text;
}

std::string WithoutVendorWord(const std::string& text, std::string_view vendor) {
  const std::string lower = ToLowerAscii(text);
  const std::string lower_vendor = ToLowerAscii(vendor);
  if (StartsWith(lower, lower_vendor + " ")) {
    // The vendor's length is cut from the original text, so the rest keeps its case; it is trimmed
    // and held to 1000 characters.
    return Trim(Utf8Prefix(std::string_view(text).substr(vendor.size()), kMaxNameLength));
  }
  // "(R)" went with the noise; a lower-case "(r)" did not.
  if (lower_vendor == "intel" && StartsWith(lower, "intel(r) ")) {
    // Cuts the eight characters "intel(r)", whatever their case, and trims the blank after them.
    return Trim(Utf8Prefix(std::string_view(text).substr(8), kMaxNameLength));
  }
  return text;
}

// A name's words with their positions; blanks in a row make empty words
// that still take a position.
int32_t AddNameWords(std::vector<TWordInfo>* words,
                     const std::string& name,
                     std::string_view vendor) {
  std::string rest = ReplaceAll(ReplaceAll(name, "(R)", ""), "(TM)", "");
  rest = ReplaceAll(ReplaceAll(rest, "(", " "), ")", " ");
  int32_t position = 1;
  // Each blank advances the position, even when AddWord skips the word before it, so words keep
  // their place in the name; the value returned is the last position.
  for (size_t blank = rest.find(' '); blank != std::string::npos; blank = rest.find(' ')) {
    AddWord(words, Trim(std::string_view(rest).substr(0, blank)), position++, vendor);
    rest.erase(0, blank + 1);
  }
  AddWord(words, Trim(rest), position, vendor);
  return position;
}

std::string CutFallback(const std::string& fallback) {
  if (Utf8Length(fallback) <= kMaxFallbackLength)
    return fallback;
  // 97 characters plus "..." keep a cut fallback at 100.
  return Utf8Prefix(fallback, kFallbackCut) + "...";
}

}  // namespace

std::string CleanName(std::string_view text, std::string_view vendor) {
  const std::string name = WithoutVendorWord(RemoveNoise(std::string(text)), vendor);
  return Trim(ReplaceAll(name, "  ", " "));
}

int32_t CommonNameThreshold(size_t name_count) {
  const auto count = static_cast<int32_t>(name_count);
  // Half the names, rounded down, plus one for fewer than four: 1 name needs 1, 2 or 3 need 2, 4
  // and 5 need 2, 10 need 5. Empty names still count here.
  return count * 50 / 100 + (count < 4 ? 1 : 0);
}

void AddWord(std::vector<TWordInfo>* words,
             std::string_view word,
             int32_t position,
             std::string_view vendor) {
  // Blanks, dashes, words starting with "driver" or "contolador" and the vendor itself never
  // count.
  if (word.empty() || word == "-" || StartsWithIgnoreCase(word, "driver") ||
      StartsWithIgnoreCase(word, "contolador") || EqualsIgnoreCase(word, ToLowerAscii(vendor))) {
    return;
  }
  const std::string key = ToLowerAscii(word);
  // A word already known by its lower-case key only gains a count; its first spelling and position
  // stay.
  for (TWordInfo& known : *words) {
    if (known.Key == key) {
      ++known.Count;
      return;
    }
  }
  auto at = words->begin();
  // Inserted after every word with the same or a lower position, so the list stays ordered by
  // position and, within one position, by arrival.
  while (at != words->end() && at->Position <= position)
    ++at;
  words->insert(at, TWordInfo{std::string(word), key, position, 1});
}

std::string CommonName(const std::vector<std::string>& names, std::string_view vendor) {
  if (names.size() == 1)
    return CleanName(names[0], vendor);
  std::vector<TWordInfo> words;
  std::string fallback;
  int32_t max_words = 3;
  int32_t last_word_count = 0;
  for (const std::string& raw : names) {
    const std::string name = Trim(raw);
    if (name.empty())
      continue;
    fallback += (fallback.empty() ? "" : ", ") + CleanName(name, vendor);
    if (name.find(' ') == std::string::npos) {
      AddWord(&words, name, 1, vendor);
    } else {
      // Only the last multi-word name sets last_word_count.
      last_word_count = AddNameWords(&words, name, vendor);
    }
  }
  if (last_word_count > max_words)
    max_words = last_word_count;
  const int32_t threshold = CommonNameThreshold(names.size());
  std::vector<std::string> shared;
  for (const TWordInfo& word : words) {
    if (word.Count >= threshold)
      shared.push_back(word.Word);
  }
  const auto taken = static_cast<int32_t>(shared.size());
  // Fewer than two shared words, or fewer than a third of max_words (3, or the last multi-word
  // name's word count when larger), gives the fallback: with a count of 9, three shared words are
  // needed. An empty names list ends here with an empty name.
  if (taken < 2 || taken < max_words / 3)
    return CutFallback(fallback);
  return CleanName(Join(shared, " "), vendor);
}

}  // namespace tav
