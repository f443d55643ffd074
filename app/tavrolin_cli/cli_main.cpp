// tavrolin-cli: the program's jobs without a window, on the PC named by
// TAVROLIN_MACHINE (or the default virtual PC).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/tavrolin_cli/commands.h"
#include "platform/text.h"

namespace {

// The text for no command, --help or -h, and an unknown command.
constexpr const char* kUsage =
    "usage: tavrolin-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "  devices     write Devices.ini for this PC and print its counts\n"
    "  scan [--min-seconds N]\n"
    "              update the driver database when needed, then scan the PC's drivers\n"
    "              against it (Ctrl-C cancels); exit code 3 when the update failed and\n"
    "              the scan used the previous database\n"
    "  update      update the driver database from the service\n"
    "  list [--history]\n"
    "              the driver packages of the last scan (or the download history) as on screen\n"
    "  download [--all | KEY...]\n"
    "              download driver packages of the last scan, nDownloads at a time\n"
    "              (Ctrl-C cancels; the next download resumes them)\n"
    "  install [--all | KEY...] [--yes | --no]\n"
    "              install downloaded driver packages one at a time (Ctrl-C cancels at the\n"
    "              next step); exit code 0 when every one was installed\n"
    "  restore-point\n"
    "              make a system restore point\n"
    "  backup [--name NAME] [--folder DIR | --choose-folder] [--zip] [DEVICE... | --all]\n"
    "              back up the drivers of the devices named (caption or instance ID) into\n"
    "              the backup folder; without devices, list them\n"
    "  restore BACKUP [DRIVER... | --all]\n"
    "              restore drivers of a backup; without drivers, list them\n"
    "  backups     the saved drivers of every backup, as a table\n"
    "  delete-backups NAME...\n"
    "              delete backups and their entries in the backup list\n"
    "\n"
    "  backup, restore and delete-backups ask their questions on the terminal; --yes or\n"
    "  --no answers them. Ctrl-C asks whether to stop a backup or restore. --no-pause\n"
    "  skips the fixed waits after each registry export and import.\n";

}  // namespace

namespace {

// Hands argv[1] to its command's handler with the remaining arguments. With no command, usage goes
// to stderr and the exit code is 2. With --help or -h, usage goes to stdout and the exit code is
// 0. An unknown command also prints usage and exits 2.
int CliMain(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string command = argv[1];
  // The handler's arguments are argv[2] through argv[argc-1].
  const tav::cli::Arguments args(argv + 2, argv + argc);
  if (command == "devices")
    return tav::cli::RunDevicesCommand(args);
  if (command == "backup")
    return tav::cli::RunBackupCommand(args);
  if (command == "restore")
    return tav::cli::RunRestoreCommand(args);
  if (command == "backups")
    return tav::cli::RunBackupsCommand(args);
  if (command == "delete-backups")
    return tav::cli::RunDeleteBackupsCommand(args);
  if (command == "scan")
    return tav::cli::RunScanCommand(args);
  if (command == "update")
    return tav::cli::RunUpdateCommand(args);
  if (command == "list")
    return tav::cli::RunListCommand(args);
  if (command == "download")
    return tav::cli::RunDownloadCommand(args);
  if (command == "install")
    return tav::cli::RunInstallCommand(args);
  if (command == "restore-point")
    return tav::cli::RunRestorePointCommand(args);
  std::fprintf(stderr, "tavrolin-cli: unknown command \"%s\"\n\n%s", command.c_str(), kUsage);
  return 2;
}

}  // namespace

#ifdef _WIN32
// Windows hands the arguments over in UTF-16; the program's text is UTF-8.
int wmain(int argc, wchar_t** wide_argv) {
  // Converts every argument, the program name included, so CliMain sees the same argc as on other
  // platforms.
  std::vector<std::string> texts;
  for (int i = 0; i < argc; ++i)
    texts.push_back(tav::Utf16ToUtf8(reinterpret_cast<const char16_t*>(wide_argv[i])));
  std::vector<char*> argv;
  // The pointers point into texts, which stays alive and unchanged until CliMain returns.
  for (std::string& text : texts)
    argv.push_back(text.data());
  // Keeps argv[argc] null, as C's convention for argv requires.
  argv.push_back(nullptr);
  return CliMain(argc, argv.data());
}
#else
int main(int argc, char** argv) {
  return CliMain(argc, argv);
}
#endif
