#include "app/stub64/native_process.h"

namespace tav::stub64 {

// A 64-bit program on Windows is native by being built so: nothing to say.
void DeclareNativeProcess() {}

}  // namespace tav::stub64
