// What the core start keeps from its arguments for the whole process
// (InitParams): the product name, the send-statistics switch, and the work
// files' date format. Written by InitParams on the main thread; read by the
// snapshot, the uploads and the work files.
#pragma once

#include <string>
#include <string_view>

#include "core/format_settings.h"

namespace tav {

inline constexpr std::string_view kProductName = "Tavrolin";

// InitParams: the OS code, the format settings, the core work and drivers
// folders (the development layout when the project's main source file lies
// beside the program), the system and Windows folders, the device-form
// Windows folder, and the values above.
void InitParams(std::string_view product_name,
                std::string_view work_override,
                std::string_view drivers_override,
                bool send_statistics);

const std::string& ProductName();
bool SendStatistics();
// The work-file format settings ("mm-dd-yyyy", "-") set by InitParams.
const TFormatSettings& WorkFileFormat();

// The values of a new process (tests that run several programs in one).
void ResetCoreParams();

}  // namespace tav
