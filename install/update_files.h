// The fingerprint of a driver's files: the files the INF analysis lists for
// the device's INF and section, each with its MD5, concatenated in list
// order into the files hash.
#pragma once

namespace tav {

struct TDevice;

// current: the current state (else the initial one); reuse: hash the list
// made before again instead of asking the INF analysis.
void UpdateFiles(TDevice* device, bool current, bool reuse);

}  // namespace tav
