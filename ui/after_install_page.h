// The page a first start opens once (AfterInstallURL): in the user's
// browser, or, as the product is set up by default (AfterInstallURLHidden),
// loaded silently in the background, as an invisible browser would load it,
// so the visit counts without a browser window popping up.
#pragma once

#include "core/settings.h"

namespace tav {

// Main thread. Nothing unless run_counter is 1 and a page is configured;
// true when the browser was asked to open it or its silent load started.
// The silent load runs on the worker "OpenHiddenLink"; its failure is
// logged under that name.
bool OpenAfterInstallPage(const ProductValues& product, int run_counter);

// How long the silent load may take.
inline constexpr int32_t kHiddenPageTimeoutMs = 30000;

}  // namespace tav
