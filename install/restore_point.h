// System restore points: one automatically before a driver installation,
// at most one a day, and the manual one of the main window. The time of the
// newest point comes from WMI's SystemRestore class, with the program's own
// "LastRestorePoint" value as the fallback.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"

namespace tav {

inline constexpr std::string_view kLastRestorePointKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\DriverSettings\\";
inline constexpr std::string_view kSystemRestoreKey =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore";

DateTime LastRestorePointTime();
bool AllowCreateRestorePoint();
bool CreateRestorePoint();
bool CreateRestorePointReal();
bool CreateManualRestorePoint();
// "DisableSR": Windows' restore points are switched off.
bool RestorePointsDisabled();

// One WMI query: row 0 the column names ("Instance" first), row i the
// instance number and the values. The property count; -1 on an exception.
int MagWmiGetInfoEx(std::string_view name_space,
                    std::string_view query,
                    std::string* error_text,
                    int* instance_count,
                    std::vector<std::vector<std::string>>* table);

// A WMI date-time text as local time (bias: minutes, as Windows gives it);
// false when it cannot be a date.
bool WmiTextToLocal(std::string_view text, int bias, DateTime* local);

}  // namespace tav
