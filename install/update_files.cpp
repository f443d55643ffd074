/*
 * Builds a device's file list for its initial or current INF state, hashes each file with MD5, and
 * stores the concatenated hex digests as that state's files hash. The list stays on the device
 * framed by a "[section-files-before]" or "-files-after]" header and a trailing empty line, with
 * each hashed path followed by its digest. A reuse run strips that frame and those digests back to
 * bare paths before hashing again.
 */
#include "install/update_files.h"

#include "core/file_utils.h"
#include "core/log_engine.h"
#include "core/md5.h"
#include "install/install_device.h"
#include "matching/inf_file_list.h"
#include "platform/file_system.h"

namespace tav {

namespace {

void MakeList(TDevice* d, bool current, std::vector<std::string>* lines) {
  const std::string& path = current ? d->inf_path.current : d->inf_path.initial;
  const std::string& section = current ? d->inf_section.current : d->inf_section.initial;
  const char* state = current ? "InfPathCurrent" : "InfPathInitial";
  lines->clear();
  // An empty INF path leaves the list empty; it is logged as an error only for a device connected
  // at the start.
  if (path.empty()) {
    if (d->is_connected_initial)
      XLog::Error("UpdateFiles", std::string(state) + " empty");
    else
      XLog::Log("UpdateFiles", std::string(state) + " empty: " + d->name);
    return;
  }
  InfFileList list = ListInfFiles(path, section);
  *lines = std::move(list.files);
  if (!list.first_inf_path.empty())
    lines->push_back(list.first_inf_path);
}

bool IsHeader(const std::vector<std::string>& lines, size_t i) {
  return i == 0 && !lines[i].empty() && lines[i][0] == '[';
}

}  // namespace

void UpdateFiles(TDevice* d, bool current, bool reuse) {
  std::vector<std::string>& lines = current ? d->files_after : d->files_before;
  const std::string& section = current ? d->inf_section.current : d->inf_section.initial;
  if (!reuse) {
    MakeList(d, current, &lines);
  } else {
    // The stored list carries its hashes and frame: back to bare paths.
    std::vector<std::string> bare;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty() || IsHeader(lines, i))
        continue;
      const size_t blank = lines[i].rfind(' ');
      // A 33-character tail is a space and a 32-digit hex digest, and it is dropped; a line whose
      // last blank sits elsewhere stays whole.
      bare.push_back(blank != std::string::npos && lines[i].size() - blank == 33
                         ? lines[i].substr(0, blank)
                         : lines[i]);
    }
    lines = std::move(bare);
  }
  if (lines.empty() && section != "NO_DRV")
    XLog::Log("UpdateFiles", "UpdateFiles: no files found for " + d->name);
  // One redirection-off scope for the whole list; a file is opened once
  // and looked for only when it could not be hashed.
  std::string hash;
  void* saved = XFile::DisableWow64Redirection();
  for (std::string& line : lines) {
    Md5Digest digest;
    // A file that cannot be hashed stays a bare path and adds nothing to the hash; it is reported
    // missing only when its path has no '%'.
    if (!MD5File(line, &digest)) {
      if (!platform::FileExists(line) && line.find('%') == std::string::npos)
        XLog::Error("UpdateFiles: cannot find file " + line + " for " + d->name, "");
      continue;
    }
    const std::string hex = MD5DigestToHex(digest);
    line += " " + hex;
    hash += hex;
  }
  XFile::RevertWow64Redirection(saved);
  (current ? d->files_hash.current : d->files_hash.initial) = hash;
  if (!lines.empty()) {
    lines.insert(lines.begin(),
                 "[" + d->device_section + (current ? "-files-after]" : "-files-before]"));
    lines.push_back("");
  }
}

}  // namespace tav
