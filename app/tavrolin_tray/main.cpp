// TavTray: the tray helper that starts the scheduled scans.
#include "app/tavrolin_tray/tray_helper.h"
#include "core/main_thread.h"

#ifdef _WIN32
int wmain() {
  tav::MainThread::Init();
  return tav::RunTrayHelper();
}
#else
int main() {
  tav::MainThread::Init();
  return tav::RunTrayHelper();
}
#endif
