// The installation records a scan leaves for every offered package: the
// package's ".pre" file (the scan's sections of its devices, frozen as the
// state before an installation) and its ".status" file.
#pragma once

namespace tav {

class SectionedText;
class TMemIniFile;

// Right after Scan.ini and DevicesPlus.ini are written. Packages waiting for
// their check after a restart keep their ".pre" untouched.
void CreateInstallSnapshots();
// The same from the Scan.ini and DevicesPlus.ini the scan has just saved,
// still in memory: a large PC's DevicesPlus.ini need not be read back.
void CreateInstallSnapshots(const TMemIniFile& scan, const SectionedText& plus);

}  // namespace tav
