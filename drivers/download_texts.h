// The row texts of a package download, from the language file with their
// English defaults (core/language_text.h). Main thread only, like every row
// update.
#pragma once

#include <string>

namespace tav {

// "Preparing" while an attempt starts.
std::string PreparingText();
// "Queued" while a package waits for a slot, and after a cancel.
std::string QueuedText();

}  // namespace tav
