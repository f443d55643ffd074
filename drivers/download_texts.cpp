/*
 * Fetches two download row captions from the language file's Engine section, with English
 * fallbacks.
 */
#include "drivers/download_texts.h"

#include "core/language_text.h"

namespace tav {

std::string PreparingText() {
  return ReadString("Engine", "SubStatusPreparing", "Preparing");
}

std::string QueuedText() {
  return ReadString("Engine", "StatusQueued", "Queued");
}

}  // namespace tav
