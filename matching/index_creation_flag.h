// The busy flag of CreateBaseIndexes (process-wide): set while one caller
// creates the driver database's indexes. Written by CreateBaseIndexes on the
// generate and updater threads; read by the other caller, which waits for
// it to clear.
#pragma once

namespace tav {

class IndexCreationFlag {
 public:
  // Sets the flag; false when it was set already.
  static bool TrySet();
  static void Clear();
  static bool IsSet();
};

}  // namespace tav
