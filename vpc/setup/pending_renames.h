// The moves Windows carries out at the next boot (MoveFileEx with
// MOVEFILE_DELAY_UNTIL_REBOOT), kept where Windows keeps them: the
// PendingFileRenameOperations value of the Session Manager key, pairs of
// "\??\source" and target ("" for a deletion, "!\??\target" to replace).
#pragma once

#include <string>
#include <string_view>

namespace tav::vpc {

class VirtualPc;

inline constexpr std::string_view kSessionManagerPath =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager";

// Schedules a move of a Windows path to another, or its deletion when target
// is empty; false with a reason when the registry refuses.
bool ScheduleBootMove(VirtualPc& pc,
                      std::string_view source,
                      std::string_view target,
                      std::string* error);
// Carries out and clears every scheduled move (what the boot does); the
// number carried out.
int CarryOutBootMoves(VirtualPc& pc);

}  // namespace tav::vpc
