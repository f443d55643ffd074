// tavrolin-cli delete-backups NAME... [--yes | --no]: the deletion page from
// the command line, with the named backups checked (by name or folder).
#include <cstdio>
#include <string>

#include "app/tavrolin_cli/backup_cli.h"
#include "app/tavrolin_cli/cli_session.h"
#include "app/tavrolin_cli/commands.h"
#include "backup/backup_deletion_page.h"
#include "platform/text.h"

namespace tav::cli {

// After TakeBackupCliOptions, names holds what is left of the arguments. Bad options or no name at
// all is a usage error with exit code 2.
int RunDeleteBackupsCommand(const Arguments& all_args) {
  Arguments names = all_args;
  BackupCliOptions options;
  if (!TakeBackupCliOptions(&names, &options) || names.empty()) {
    std::fputs("usage: tavrolin-cli delete-backups NAME... [--yes | --no]\n", stderr);
    return 2;
  }
  CliSession session;
  BackupCli cli(options);
  BackupDeletionPage page(cli.pages());
  page.Enter();
  bool all_found = true;
  for (const std::string& name : names) {
    bool found = false;
    for (size_t i = 0; i < page.rows().size(); ++i) {
      const std::string& caption = page.rows()[i].caption;
      // A name matches the whole caption or the part after its last backslash, ignoring case. With
      // no backslash, rfind gives npos and npos + 1 is 0, so the whole caption is compared again.
      // Every matching row is checked, not only the first.
      if (EqualsIgnoreCase(caption, name) ||
          EqualsIgnoreCase(caption.substr(caption.rfind('\\') + 1), name)) {
        page.SetChecked(static_cast<int>(i), true);
        found = true;
      }
    }
    if (!found) {
      std::fprintf(stderr, "tavrolin-cli: no backup \"%s\" in %s\n", name.c_str(),
                   cli.pages().backup_folder().c_str());
      all_found = false;
    }
  }
  // Nothing is deleted unless every name was found.
  if (!all_found)
    return 1;
  page.Delete();
  return 0;
}

}  // namespace tav::cli
