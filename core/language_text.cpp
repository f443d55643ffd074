/*
 * Keeps one process-wide lookup function that is never destroyed. ReadString calls it, or answers
 * the fallback while it is empty.
 */
#include "core/language_text.h"

namespace tav {

namespace {

LanguageLookup& State() {
  static LanguageLookup* lookup = new LanguageLookup;
  return *lookup;
}

}  // namespace

void SetLanguageLookup(LanguageLookup lookup) {
  State() = std::move(lookup);
}

std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) {
  if (!State())
    return std::string(fallback);
  return State()(section, key, fallback);
}

}  // namespace tav
