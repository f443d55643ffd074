// The tray helper ("TavTray.exe"): a small program of its own, started at
// log-on by the task "Tavrolin Schedule" (or the Run value on Windows XP)
// and by the program when a schedule is switched on. It owns the window
// "TavTray" (class "TForm1"), reloads the schedule on "TavTrayR", ends on
// "TavTrayC", and starts the program with "/START" when a scan is due: at
// log-on when the program shall start with Windows, at the timed scan's
// time, and when the idle-time check's period has passed.
#pragma once

namespace tav {

// Runs until told to close; 0 also when another tray helper already runs.
int RunTrayHelper();

}  // namespace tav
