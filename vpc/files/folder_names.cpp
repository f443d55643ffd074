#include "vpc/files/folder_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/text.h"

namespace tav::vpc {

namespace {

// Enough for the folders one program works in; the least recently used
// folder is let go when another one is needed.
constexpr size_t kMaxFolders = 256;
constexpr uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

struct Folder {
  int watch = -1;
  dev_t device = 0;  // the folder the path named when it was read: a folder
  ino_t inode = 0;   // renamed with its parent no longer answers for the path
  std::map<std::string, std::set<std::string>> names;  // folded name → the names
  std::list<std::string>::iterator recent;
};

// Process-wide, as the kernel's reports are: one inotify instance for the
// process, the folders it watches, and their names.
class FolderCache {
 public:
  FolderLookup Find(const std::string& folder, std::string_view name, std::string* entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Ready())
      return ReadFolder(folder, name, entry);
    ApplyReports();
    Folder* f = Cached(folder);
    if (!f)
      return ReadFolder(folder, name, entry);
    const auto it = f->names.find(FoldCase(name));
    if (it == f->names.end() || it->second.empty())
      return FolderLookup::kNotThere;
    *entry = *it->second.begin();
    return FolderLookup::kFound;
  }

 private:
  bool Ready() {
    if (fd_ == -1) {
      fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (fd_ < 0)
        fd_ = -2;
    }
    return fd_ >= 0;
  }

  static void Add(Folder* f, const std::string& name) { f->names[FoldCase(name)].insert(name); }
  static void Remove(Folder* f, const std::string& name) {
    const auto it = f->names.find(FoldCase(name));
    if (it == f->names.end())
      return;
    it->second.erase(name);
    if (it->second.empty())
      f->names.erase(it);
  }

  // The folder as cached, read and watched when it is not yet; null when
  // it cannot be watched (or is the same folder as a cached one by another path).
  Folder* Cached(const std::string& folder) {
    struct stat now;
    const bool there = stat(folder.c_str(), &now) == 0;
    if (const auto it = folders_.find(folder); it != folders_.end()) {
      // The watch follows the folder, the cache is by path: a folder moved
      // away (with a parent, or through a link) is read anew where the path
      // now leads.
      if (there && now.st_dev == it->second.device && now.st_ino == it->second.inode) {
        recent_.splice(recent_.begin(), recent_, it->second.recent);
        return &it->second;
      }
      Forget(folder);
    }
    if (!there)
      return nullptr;
    if (folders_.size() >= kMaxFolders)
      Forget(recent_.back());
    // Watched before it is read: a change made while it is read is then
    // reported, and applying it again does no harm.
    const int watch = inotify_add_watch(fd_, folder.c_str(), kFolderEvents);
    if (watch < 0)
      return nullptr;
    if (by_watch_.count(watch))
      return nullptr;  // the same folder by another path
    DIR* dir = opendir(folder.c_str());
    struct stat opened;
    if (!dir || fstat(dirfd(dir), &opened) != 0 || opened.st_dev != now.st_dev ||
        opened.st_ino != now.st_ino) {
      if (dir)
        closedir(dir);
      inotify_rm_watch(fd_, watch);  // the path changed while it was being read
      return nullptr;
    }
    Folder& f = folders_[folder];
    f.watch = watch;
    f.device = now.st_dev;
    f.inode = now.st_ino;
    while (dirent* e = readdir(dir)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        Add(&f, e->d_name);
    }
    closedir(dir);
    recent_.push_front(folder);
    f.recent = recent_.begin();
    by_watch_[watch] = folder;
    ApplyReports();
    const auto it = folders_.find(folder);
    return it == folders_.end() ? nullptr : &it->second;
  }

  void Forget(const std::string& folder) {
    const auto it = folders_.find(folder);
    if (it == folders_.end())
      return;
    inotify_rm_watch(fd_, it->second.watch);
    by_watch_.erase(it->second.watch);
    recent_.erase(it->second.recent);
    folders_.erase(it);
  }

  void ForgetAll() {
    while (!recent_.empty())
      Forget(recent_.back());
  }

  void ApplyReports() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR)
        continue;
      if (got < 0 && errno != EAGAIN) {
        ForgetAll();  // reports that cannot be read: every folder is read again
        return;
      }
      if (got <= 0)
        return;  // nothing more reported
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        Apply(*e);
      }
    }
  }

  void Apply(const inotify_event& e) {
    if (e.mask & IN_Q_OVERFLOW) {
      ForgetAll();  // reports were lost: every folder is read again
      return;
    }
    const auto w = by_watch_.find(e.wd);
    if (w == by_watch_.end())
      return;
    const std::string folder = w->second;
    if (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
      Forget(folder);
      return;
    }
    Folder& f = folders_[folder];
    const std::string name = e.len > 0 ? std::string(e.name) : std::string();
    if (name.empty())
      return;
    if (e.mask & (IN_CREATE | IN_MOVED_TO))
      Add(&f, name);
    if (e.mask & (IN_DELETE | IN_MOVED_FROM))
      Remove(&f, name);
  }

  // The uncached search: the folder read from start to end.
  static FolderLookup ReadFolder(const std::string& folder,
                                 std::string_view name,
                                 std::string* entry) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
      return FolderLookup::kUnreadable;
    FolderLookup result = FolderLookup::kNotThere;
    while (dirent* e = readdir(dir)) {
      if (EqualsFolded(e->d_name, name)) {
        *entry = e->d_name;
        result = FolderLookup::kFound;
        break;
      }
    }
    closedir(dir);
    return result;
  }

  std::mutex mutex_;
  int fd_ = -1;  // -2: the system gives this process no inotify
  std::unordered_map<std::string, Folder> folders_;
  std::unordered_map<int, std::string> by_watch_;
  std::list<std::string> recent_;  // most recently used first
};

FolderCache& Cache() {
  static FolderCache* cache = new FolderCache();  // lives as long as the process
  return *cache;
}

}  // namespace

FolderLookup FindFolderEntry(const std::string& folder, std::string_view name, std::string* entry) {
  return Cache().Find(folder, name, entry);
}

}  // namespace tav::vpc
