// The multi-hashes of the install verification: for each of the driver's
// date, version, provider and manufacturer, the values the registry (Reg),
// the driver key (Drv) and the device property (Dev) report folded into
// one text, so that a change of any of them shows.
#pragma once

#include <string>
#include <string_view>

namespace tav {

class TMemIniFile;
struct TDevice;

// Drv + "|" + Dev when either is not empty, else Reg; for dates "0" counts
// as empty.
std::string MultiHash(std::string_view reg,
                      std::string_view drv,
                      std::string_view dev,
                      bool is_date);

// From a ".pre" section N: the twelve values and the initial hashes.
void GenerateInitialMultiHashes(const TMemIniFile& ini, std::string_view section, TDevice* device);
// From "Temp.ini" section N-after: the current hashes; an empty current
// Drv or Dev value where the initial one was not falls back to the initial.
void GenerateCurrentMultiHashes(const TMemIniFile& ini, std::string_view section, TDevice* device);

}  // namespace tav
