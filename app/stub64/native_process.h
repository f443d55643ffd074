// The companion is a native 64-bit program; where the platform cannot tell
// by itself (the virtual PC), it is told so here.
#pragma once

namespace tav::stub64 {

void DeclareNativeProcess();

}  // namespace tav::stub64
