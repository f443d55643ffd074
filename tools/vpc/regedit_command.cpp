// The PC's regedit.exe from the command line: "regedit [/s] FILE..." imports
// registry files, "regedit /e FILE [KEY]" exports a key (or everything).
// Files are paths on the PC.
#include <string>

#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "tools/vpc/commands.h"
#include "tools/vpc/console.h"
#include "tools/vpc/host_file.h"
#include "tools/vpc/switches.h"
#include "vpc/registry/reg_file.h"

namespace tav::vpc_tool {

using platform::RegRoot;

namespace {

// Caption of every message box this command shows.
constexpr const char* kCaption = "Registry Editor";

// A failure shows as regedit's message box, and on stderr for the log.
int Fail(const std::string& message, bool silent) {
  // The stderr line is written even when silent, so /s only suppresses the box.
  PrintErrorLine("ERROR: " + message);
  if (!silent)
    platform::MessageBox(message, kCaption, platform::mb::kOk | platform::mb::kIconError);
  return 1;
}

// Concatenates the exports of the four roots into one .reg text. Each root is exported with an
// empty path, which stands for the whole root.
bool ExportAll(std::string* text, std::string* error) {
  // The order of regedit's tree.
  constexpr RegRoot kRoots[] = {RegRoot::kClassesRoot, RegRoot::kCurrentUser,
                                RegRoot::kLocalMachine, RegRoot::kUsers};
  for (RegRoot root : kRoots) {
    std::string part;
    // After the first root, each part is cut just past its first blank line, the "\r\n\r\n" that
    // ends its header. This leaves only the first part's header in the text.
    if (!vpc::ExportRegText(root, "", &part, error))
      return false;
    // One header for the whole file.
    *text += text->empty() ? part : part.substr(part.find("\r\n\r\n") + 4);
  }
  return true;
}

// Splits the key at its first backslash: "HKEY_CURRENT_USER\Software\X" gives the root text before
// it and the path "Software\X". With no backslash the whole key is the root text and the path is
// empty. An empty key exports everything.
bool ExportKey(const std::string& key, std::string* text, std::string* error) {
  if (key.empty())
    return ExportAll(text, error);
  const size_t slash = key.find('\\');
  RegRoot root;
  if (!platform::ParseRegRoot(key.substr(0, slash), &root)) {
    *error = "Cannot export " + key + ": Error opening the key.";
    return false;
  }
  const std::string path = slash == std::string::npos ? "" : key.substr(slash + 1);
  // Any export failure is reported with the same text as an unparsable root, replacing the message
  // from ExportRegText.
  if (!vpc::ExportRegText(root, path, text, error)) {
    *error = "Cannot export " + key + ": Error opening the key.";
    return false;
  }
  return true;
}

// args are what follows /e: the file, then an optional key. The text is built before the file is
// written, so a bad key writes no file.
int Export(const Args& args, bool silent) {
  if (args.empty() || args.size() > 2)
    return Fail("/e needs a file name and an optional key.", silent);
  std::string text, error;
  if (!ExportKey(args.size() == 2 ? args[1] : "", &text, &error))
    return Fail(error, silent);
  // The file name is a path on the PC, mapped to the host by FileSide::kMachine.
  const std::string file = HostPathOf(args[0], FileSide::kMachine);
  if (file.empty() || !WriteHostFile(file, vpc::EncodeRegFile(text))) {
    return Fail("Cannot export " + args[0] + ": Error writing the file.", silent);
  }
  return 0;
}

// Unless silent, the user is asked first; any answer but Yes returns 0 without reading the file.
int Import(const std::string& file_arg, bool silent) {
  if (!silent &&
      platform::MessageBox("Adding information can unintentionally change or delete values and "
                           "cause components to stop working correctly. If you do not trust the "
                           "source of this information in " +
                               file_arg +
                               ", do not add it to the registry.\n\nAre you sure you want to "
                               "continue?",
                           kCaption, platform::mb::kYesNo | platform::mb::kIconWarning) !=
          platform::mb_result::kYes) {
    return 0;
  }
  const std::string file = HostPathOf(file_arg, FileSide::kMachine);
  std::string bytes, error;
  if (file.empty() || !ReadHostFile(file, &bytes)) {
    return Fail("Cannot import " + file_arg + ": Error opening the file.", silent);
  }
  if (!vpc::ImportRegText(vpc::DecodeRegFile(bytes), &error)) {
    return Fail("Cannot import " + file_arg + ": " + error, silent);
  }
  if (!silent) {
    platform::MessageBox("The keys and values contained in " + file_arg +
                             " have been successfully added to the registry.",
                         kCaption, platform::mb::kOk | platform::mb::kIconInformation);
  }
  return 0;
}

}  // namespace

// Switches are read up to the first non-switch argument, and /e hands everything after it to
// Export at once. So /s counts only before /e: in "regedit /e /s out.reg", "/s" becomes the file
// name.
int RunRegedit(const Args& args) {
  bool silent = false;
  size_t i = 0;
  for (; i < args.size() && IsSwitch(args[i]); ++i) {
    if (IsSwitch(args[i], "s")) {
      silent = true;
    } else if (IsSwitch(args[i], "e")) {
      return Export(Args(args.begin() + static_cast<long>(i) + 1, args.end()), silent);
    } else {
      return Fail("Unknown option " + args[i] + ".", silent);
    }
  }
  if (i >= args.size())
    return Fail("No registry file given.", silent);
  // Files are imported in the given order, and the first failure stops the rest and returns its
  // code.
  for (; i < args.size(); ++i) {
    const int rc = Import(args[i], silent);
    if (rc != 0)
      return rc;
  }
  return 0;
}

}  // namespace tav::vpc_tool
