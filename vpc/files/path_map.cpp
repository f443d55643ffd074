#include "vpc/files/path_map.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/text.h"
#include "vpc/current_pc.h"
#include "vpc/files/folder_names.h"
#include "vpc/processes/current_directory.h"
#include "vpc/processes/wow64_view.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

namespace {

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

namespace {

// A full path that is already in its normal form ("C:\\a\\b", a trailing
// separator allowed): one look instead of the split and join below, as most
// paths the program makes are such, and each file operation maps its path.
bool IsNormalFullPath(std::string_view path) {
  if (path.size() < 3 || !IsDriveLetter(path[0]) || path[1] != ':' || path[2] != '\\')
    return false;
  size_t start = 3;
  for (size_t i = 3; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '\\') {
      if (path[i] == '/')
        return false;
      continue;
    }
    const std::string_view part = path.substr(start, i - start);
    if (part.empty())
      return i == path.size();  // "C:\\" or a trailing separator
    if (part.back() == '.' || part.back() == ' ')
      return false;  // also "." and ".."
    start = i + 1;
  }
  return true;
}

}  // namespace

std::string FullWindowsPath(std::string_view input) {
  if (IsNormalFullPath(input)) {
    std::string full(input);
    full[0] = AsciiUpper(full[0]);
    return full;
  }
  std::string path(input);
  for (char& c : path) {
    if (c == '/')
      c = '\\';
  }
  if (path.rfind("\\\\?\\", 0) == 0)
    path.erase(0, 4);
  if (path.empty())
    return {};
  if (path.rfind("\\\\", 0) == 0)
    return {};  // UNC and device namespaces

  std::string drive;
  std::string rest;
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
    drive = std::string(1, AsciiUpper(path[0])) + ":";
    rest = path.substr(2);
    if (rest.empty() || rest[0] != '\\') {
      // "C:foo" is relative to the current directory of that drive; the PC
      // keeps one current directory, used when it is on the same drive.
      const std::string cwd = CurrentDirectory::Get();
      const std::string base =
          EqualsIgnoreCase(cwd.substr(0, 2), drive) ? cwd.substr(2) : std::string("\\");
      rest = base + (base.size() > 0 && base.back() == '\\' ? "" : "\\") + rest;
    }
  } else if (path[0] == '\\') {
    const std::string cwd = CurrentDirectory::Get();
    drive = cwd.substr(0, 2);
    rest = path;
  } else {
    const std::string cwd = CurrentDirectory::Get();
    drive = cwd.substr(0, 2);
    rest = cwd.substr(2) + "\\" + path;
  }

  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('\\', start);
    if (end == std::string::npos)
      end = rest.size();
    std::string part = rest.substr(start, end - start);
    start = end + 1;
    // Windows drops trailing dots and blanks of a component.
    while (!part.empty() && part != "." && part != ".." &&
           (part.back() == '.' || part.back() == ' ')) {
      part.pop_back();
    }
    if (part.empty() || part == ".")
      continue;
    if (part == "..") {
      if (!parts.empty())
        parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  std::string full = drive + "\\";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0)
      full += '\\';
    full += parts[i];
  }
  // Keep a trailing separator the caller wrote (a folder path).
  if (!parts.empty() && (path.back() == '\\'))
    full += '\\';
  return full;
}

namespace {

// Walks the components from parts[first] on below native: each takes the
// name of an existing entry that equals it without regard to case; from the
// first one that does not exist on, the rest keep the case they are written in.
std::string ResolveFrom(std::string native,
                        const std::vector<std::string_view>& parts,
                        size_t first) {
  bool matching = true;  // stop looking once a component does not exist
  for (size_t i = first; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    std::string candidate = native + "/" + std::string(part);
    struct stat st;
    if (matching && lstat(candidate.c_str(), &st) != 0) {
      std::string entry;
      if (FindFolderEntry(native, part, &entry) == FolderLookup::kFound)
        candidate = native + "/" + entry;
      else
        matching = false;
    }
    native = std::move(candidate);
  }
  return native;
}

// The host folders that paths written in another letter case than the
// host's resolved to, by the path as written ("system32", as Windows names
// it, for the host's "System32"). Resolving such a path walks every
// component through the folder names, several system calls each; the
// checks after an installation hash thousands of files of one such folder.
// An entry is used only while its host folder exists; a few dozen are kept.
class ResolvedFolders {
 public:
  bool Find(const std::string& written, std::string* host) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = folders_.find(written);
    if (it == folders_.end())
      return false;
    *host = it->second;
    return true;
  }
  void Remember(const std::string& written, const std::string& host) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (folders_.size() >= kMaxFolders)
      folders_.clear();
    folders_[written] = host;
  }
  void Forget(const std::string& written) {
    std::lock_guard<std::mutex> lock(mutex_);
    folders_.erase(written);
  }

 private:
  static constexpr size_t kMaxFolders = 64;
  std::mutex mutex_;
  std::unordered_map<std::string, std::string> folders_;
};

ResolvedFolders& Resolved() {
  static ResolvedFolders* folders = new ResolvedFolders;
  return *folders;
}

// The last component in a folder resolved before; false when that folder
// is gone (the path is then resolved again).
bool InResolvedFolder(const std::string& written_parent,
                      std::string_view last,
                      MappedPath* m,
                      std::string* result) {
  std::string folder;
  if (!Resolved().Find(written_parent, &folder))
    return false;
  std::string candidate = folder + "/" + std::string(last);
  if (lstat(candidate.c_str(), &m->st) == 0) {
    m->last = MappedPath::kExists;
    *result = std::move(candidate);
    return true;
  }
  std::string entry;
  switch (FindFolderEntry(folder, last, &entry)) {
    case FolderLookup::kFound:
      *result = folder + "/" + entry;
      return true;
    case FolderLookup::kNotThere:
      m->last = MappedPath::kMissing;
      *result = std::move(candidate);
      return true;
    case FolderLookup::kUnreadable:
      break;
  }
  Resolved().Forget(written_parent);
  return false;
}

}  // namespace

std::string NativeFromWindows(std::string_view path, MappedPath* mapped) {
  MappedPath ignored;
  MappedPath& m = mapped ? *mapped : ignored;
  m = MappedPath();
  const std::string full = ApplyRedirection(FullWindowsPath(path));
  if (full.size() < 3)
    return {};
  const std::string root = CurrentPc::Get().DriveRoot(full[0]);
  if (root.empty())
    return {};
  std::vector<std::string_view> parts;
  for (size_t start = 3; start < full.size();) {
    size_t end = full.find('\\', start);
    if (end == std::string::npos)
      end = full.size();
    if (end > start)
      parts.push_back(std::string_view(full).substr(start, end - start));
    start = end + 1;
  }
  // Most paths name what exists, in its own case: every component is then
  // taken as written, which one look at the whole path tells. A new file in
  // an existing folder needs the search for its own name only.
  std::string exact = root;
  for (std::string_view part : parts)
    exact.append(1, '/').append(part);
  if (parts.empty())
    return exact;
  if (lstat(exact.c_str(), &m.st) == 0) {
    m.last = MappedPath::kExists;
    return exact;
  }
  const std::string parent = exact.substr(0, exact.size() - parts.back().size() - 1);
  if (parts.size() > 1) {
    std::string entry;
    switch (FindFolderEntry(parent, parts.back(), &entry)) {
      case FolderLookup::kFound:
        return parent + "/" + entry;
      case FolderLookup::kNotThere:
        m.last = MappedPath::kMissing;  // in a folder that exists
        return exact;
      case FolderLookup::kUnreadable:
        break;
    }
    std::string result;
    if (InResolvedFolder(parent, parts.back(), &m, &result))
      return result;
  }
  std::string resolved = ResolveFrom(root, parts, 0);
  if (parts.size() > 1) {
    const std::string folder = resolved.substr(0, resolved.rfind('/'));
    struct stat st;
    if (folder != parent && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      Resolved().Remember(parent, folder);
  }
  return resolved;
}

std::string WindowsFromNative(std::string_view native_path) {
  // Relative host paths and ".." are taken as the host resolves them.
  std::error_code ec;
  const std::string absolute =
      std::filesystem::absolute(std::string(native_path), ec).lexically_normal().string();
  const std::string_view native = absolute;
  const VirtualPc& pc = CurrentPc::Get();
  const std::string drives = pc.root() + "/drives/";
  if (native.substr(0, drives.size()) != drives || native.size() < drives.size() + 1)
    return {};
  const char letter = native[drives.size()];
  if (native.size() > drives.size() + 1 && native[drives.size() + 1] != '/')
    return {};
  if (pc.DriveRoot(letter).empty())
    return {};
  std::string path = std::string(1, AsciiUpper(letter)) + ":\\";
  std::string rest(native.substr(drives.size() + 1));
  while (!rest.empty() && rest.front() == '/')
    rest.erase(0, 1);
  for (char& c : rest) {
    if (c == '/')
      c = '\\';
  }
  return path + rest;
}

}  // namespace tav::vpc
