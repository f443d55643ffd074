// How the program was started: the mode the first argument chose, the start
// switch of the windowed mode, and whether CoreInit has run. Written on the
// main thread by the program entry, main-window creation and CoreInit; read
// by the main window and the few places that behave differently per mode.
#pragma once

#include <string>
#include <string_view>

namespace tav {

enum class StartMode { kWindowed, kUninstall, kCheckInstall, kInstall };
StartMode GetStartMode();
void SetStartMode(StartMode mode);

// The trimmed, upper-cased first argument; "/START" when the program starts
// with Windows.
std::string StartSwitch();
void SetStartSwitch(std::string_view value);

// Marks CoreInit as run; true when it had run before in this process.
bool MarkCoreInitialised();

// The state of a new process (tests that run several programs in one).
void ResetProgramStart();

}  // namespace tav
