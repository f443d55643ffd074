// Which system the tests run on: the virtual PC (Linux), or a real Windows
// system, possibly Wine. Tests that the virtual PC's profiles make possible
// skip on a real system; tests of a facility that Wine lacks or carries out
// differently from Windows skip under Wine, saying which.
#pragma once

namespace tav::testing {

bool OnVirtualPc();
bool UnderWine();

}  // namespace tav::testing
