// reg export KEY FILE [/y] and reg import FILE, in the .reg text format.
#include <string>

#include "tools/vpc/console.h"
#include "tools/vpc/host_file.h"
#include "tools/vpc/reg_key_argument.h"
#include "tools/vpc/reg_operations.h"
#include "tools/vpc/switch_options.h"
#include "vpc/registry/reg_file.h"

namespace tav::vpc_tool {

// Exports the key named by the first positional argument to the file named by the second, with /y
// skipping the overwrite question. The /reg:32 and /reg:64 switches are accepted but not otherwise
// read here.
int RegExport(const Args& args, FileSide files) {
  SwitchOptions options;
  if (!ParseSwitches(args, {}, {"y", "reg:32", "reg:64"}, &options) ||
      options.positional.size() != 2) {
    return RegSyntaxError("export");
  }
  RegKeyArgument arg;
  if (!ParseRegKeyArgument(options.positional[0], true, &arg))
    return RegBadKeyName("export");
  // HostPathOf maps the argument according to files; an empty result is treated as unwritable
  // further down.
  const std::string file = HostPathOf(options.positional[1], files);
  std::string text, error;
  if (!vpc::ExportRegText(arg.root, arg.path, &text, &error))
    return RegNotFound();
  // The key is exported before the overwrite question, so a missing key fails without asking. A
  // declined question still exits 0, because cancelling is not treated as an error.
  if (!options.Has("y") && HostFileExists(file) &&
      !Confirm("File " + options.positional[1] + " already exists. Overwrite")) {
    PrintLine("The operation was cancelled by the user.");
    return 0;
  }
  if (file.empty() || !WriteHostFile(file, vpc::EncodeRegFile(text))) {
    PrintErrorLine("ERROR: Unable to write to the file. There may be a disk or file system error.");
    return 1;
  }
  RegSucceeded();
  return 0;
}

// Reads FILE, decodes its bytes into .reg text and applies that text to the registry. Failures go
// to stderr with exit code 1.
int RegImport(const Args& args, FileSide files) {
  SwitchOptions options;
  if (!ParseSwitches(args, {}, {"reg:32", "reg:64"}, &options) || options.positional.size() != 1) {
    return RegSyntaxError("import");
  }
  const std::string file = HostPathOf(options.positional[0], files);
  std::string bytes;
  if (file.empty() || !ReadHostFile(file, &bytes)) {
    PrintErrorLine("ERROR: Error opening the file. There may be a disk or file system error.");
    return 1;
  }
  std::string error;
  // The message from ImportRegText is passed on after "ERROR: ".
  if (!vpc::ImportRegText(vpc::DecodeRegFile(bytes), &error)) {
    PrintErrorLine("ERROR: " + error);
    return 1;
  }
  // reg.exe reports a finished import on its error stream.
  PrintErrorLine("The operation completed successfully.");
  return 0;
}

}  // namespace tav::vpc_tool
