/*
 * Marks this process as native in the virtual PC's WOW64 state.
 */
#include "app/stub64/native_process.h"

#include "vpc/processes/wow64_state.h"

namespace tav::stub64 {

void DeclareNativeProcess() {
  vpc::Wow64State::DeclareProcessNative();
}

}  // namespace tav::stub64
