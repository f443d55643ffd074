#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/win_errors.h"
#include "vpc/current_pc.h"
#include "vpc/files/drive_limits.h"
#include "vpc/files/path_map.h"
#include "vpc/files/wildcard_match.h"
#include "vpc/processes/current_directory.h"
#include "vpc/setup/pending_renames.h"

namespace tav::platform {

namespace {

using vpc::DriveRefusal;
using vpc::MappedPath;
using vpc::NativeFromWindows;

void SetError(int32_t* error, int32_t code) {
  if (error)
    *error = code;
}

// A change the drive does not take (write-protected, full) fails with its
// error before anything is changed.
bool Refused(const std::string& native, uint64_t growth, int32_t* error) {
  const int32_t refusal = DriveRefusal(native, growth);
  if (refusal == win_error::kSuccess)
    return false;
  SetError(error, refusal);
  return true;
}

// The host path of an open file, for the drive it lies on.
std::string PathOfDescriptor(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = readlink(link, target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// Whether the drive of an open file takes it growing to new_end bytes.
bool GrowthRefused(int fd, uint64_t new_end, int32_t* error) {
  if (!vpc::AnyDriveLimited())
    return false;
  struct stat st;
  if (fstat(fd, &st) != 0)
    return false;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  return Refused(PathOfDescriptor(fd), new_end > size ? new_end - size : 0, error);
}

int32_t FromErrno(int e, bool creating = false) {
  switch (e) {
    case ENOENT:
      return win_error::kFileNotFound;
    case ENOTDIR:
      return win_error::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return win_error::kAccessDenied;
    case EEXIST:
      return creating ? win_error::kAlreadyExists : win_error::kFileExists;
    case ENOTEMPTY:
      return win_error::kDirNotEmpty;
    case ENAMETOOLONG:
      return win_error::kInvalidName;
    case EBUSY:
    case ETXTBSY:
      return win_error::kSharingViolation;
    case ENOSPC:
      return 112;  // ERROR_DISK_FULL
    default:
      return win_error::kInvalidFunction;
  }
}

// ENOENT for a missing parent folder is "path not found" on Windows.
int32_t MissingError(const std::string& native) {
  const size_t slash = native.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    struct stat st;
    if (stat(native.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      return win_error::kPathNotFound;
    }
  }
  return win_error::kFileNotFound;
}

uint64_t ToFileTime(const timespec& ts) {
  return static_cast<uint64_t>(ts.tv_sec) * 10000000ull + static_cast<uint64_t>(ts.tv_nsec) / 100 +
         116444736000000000ull;
}

timespec FromFileTime(uint64_t ft) {
  const uint64_t unix100 = ft >= 116444736000000000ull ? ft - 116444736000000000ull : 0;
  timespec ts;
  ts.tv_sec = static_cast<time_t>(unix100 / 10000000ull);
  ts.tv_nsec = static_cast<long>((unix100 % 10000000ull) * 100);
  return ts;
}

uint32_t AttributesOf(const std::string& native, const struct stat& st) {
  uint32_t attrs = 0;
  struct stat target;
  if (S_ISLNK(st.st_mode)) {
    attrs |= file_attr::kReparsePoint;
    if (stat(native.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
      attrs |= file_attr::kDirectory;
    }
  } else if (S_ISDIR(st.st_mode)) {
    attrs |= file_attr::kDirectory;
  } else {
    attrs |= file_attr::kArchive;
  }
  if ((st.st_mode & S_IWUSR) == 0)
    attrs |= file_attr::kReadOnly;
  return attrs;
}

// Windows share modes between open handles, kept as open-file-description
// locks on bytes far beyond any data: a handle holds a read lock on the byte
// of each right it denies to others and on the byte of each right it uses; an
// opener probes with a write lock whether anyone denies what it wants or uses
// what it would deny.
constexpr off_t kShareLockBase = 0x7FFF00000000LL;
enum ShareByte : off_t {
  kDeniesDelete = 0,
  kDeniesWrite = 1,
  kUsesWrite = 2,
  kDeniesRead = 3,
  kUsesRead = 4,
};

bool LockByte(int fd, ShareByte byte, short type) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kShareLockBase + byte;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True when some other handle holds a lock on the byte. A lock test needs no
// particular access of the probing descriptor.
bool Held(int fd, ShareByte byte) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kShareLockBase + byte;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0)
    return false;
  return fl.l_type != F_UNLCK;
}

bool InUseWithoutDeleteSharing(const std::string& native) {
  const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return false;
  const bool held = Held(fd, kDeniesDelete);
  close(fd);
  return held;
}

}  // namespace

uint32_t GetFileAttributes(std::string_view path, int32_t* error) {
  MappedPath mapped;
  const std::string native = NativeFromWindows(path, &mapped);
  if (native.empty()) {
    SetError(error, win_error::kPathNotFound);
    return file_attr::kInvalid;
  }
  if (mapped.last == MappedPath::kExists)
    return AttributesOf(native, mapped.st);
  if (mapped.last == MappedPath::kMissing) {
    SetError(error, win_error::kFileNotFound);
    return file_attr::kInvalid;
  }
  struct stat st;
  if (lstat(native.c_str(), &st) != 0) {
    SetError(error, errno == ENOENT ? MissingError(native) : FromErrno(errno));
    return file_attr::kInvalid;
  }
  return AttributesOf(native, st);
}

bool SetFileAttributes(std::string_view path, uint32_t attributes, int32_t* error) {
  const std::string native = NativeFromWindows(path);
  struct stat st;
  if (native.empty() || lstat(native.c_str(), &st) != 0) {
    SetError(error, native.empty() ? win_error::kPathNotFound : FromErrno(errno));
    return false;
  }
  if (S_ISLNK(st.st_mode))
    return true;
  if (Refused(native, 0, error))
    return false;
  mode_t mode = st.st_mode & 07777;
  if (attributes & file_attr::kReadOnly) {
    mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
  } else {
    mode |= S_IWUSR;
  }
  if (chmod(native.c_str(), mode) != 0) {
    SetError(error, FromErrno(errno));
    return false;
  }
  return true;
}

bool FileExists(std::string_view path) {
  const uint32_t attrs = GetFileAttributes(path);
  return attrs != file_attr::kInvalid && (attrs & file_attr::kDirectory) == 0;
}

bool DirectoryExists(std::string_view path) {
  const uint32_t attrs = GetFileAttributes(path);
  return attrs != file_attr::kInvalid && (attrs & file_attr::kDirectory) != 0;
}

bool DeleteFile(std::string_view path, int32_t* error) {
  const std::string native = NativeFromWindows(path);
  struct stat st;
  if (native.empty() || lstat(native.c_str(), &st) != 0) {
    SetError(error, native.empty() ? win_error::kPathNotFound : MissingError(native));
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    SetError(error, win_error::kAccessDenied);
    return false;
  }
  if (Refused(native, 0, error))
    return false;
  if (!S_ISLNK(st.st_mode)) {
    if ((st.st_mode & S_IWUSR) == 0) {
      SetError(error, win_error::kAccessDenied);
      return false;
    }
    if (InUseWithoutDeleteSharing(native)) {
      SetError(error, win_error::kSharingViolation);
      return false;
    }
  }
  if (unlink(native.c_str()) != 0) {
    SetError(error, FromErrno(errno));
    return false;
  }
  return true;
}

bool RemoveDirectory(std::string_view path, int32_t* error) {
  const std::string native = NativeFromWindows(path);
  struct stat st;
  if (native.empty() || lstat(native.c_str(), &st) != 0) {
    SetError(error, native.empty() ? win_error::kPathNotFound : MissingError(native));
    return false;
  }
  if (Refused(native, 0, error))
    return false;
  // A folder link (a reparse point) is removed as a folder, its target stays.
  const int rc = S_ISLNK(st.st_mode) ? unlink(native.c_str()) : rmdir(native.c_str());
  if (rc != 0) {
    SetError(error, errno == ENOTDIR ? win_error::kDirectory : FromErrno(errno));
    return false;
  }
  return true;
}

bool CreateDirectory(std::string_view path, int32_t* error) {
  const std::string native = NativeFromWindows(path);
  if (native.empty()) {
    SetError(error, win_error::kPathNotFound);
    return false;
  }
  if (Refused(native, 0, error))
    return false;
  if (mkdir(native.c_str(), 0755) != 0) {
    SetError(error, errno == ENOENT ? win_error::kPathNotFound : FromErrno(errno, true));
    return false;
  }
  return true;
}

bool MoveFile(std::string_view from, std::string_view to, bool replace_existing, int32_t* error) {
  MappedPath from_mapped, to_mapped;
  const std::string src = NativeFromWindows(from, &from_mapped);
  const std::string dst = NativeFromWindows(to, &to_mapped);
  struct stat st;
  if (src.empty() || (from_mapped.last != MappedPath::kExists && lstat(src.c_str(), &st) != 0)) {
    SetError(error, src.empty() ? win_error::kPathNotFound : MissingError(src));
    return false;
  }
  if (dst.empty()) {
    SetError(error, win_error::kPathNotFound);
    return false;
  }
  // Between drives the file is copied: the target's drive takes its size.
  if (vpc::AnyDriveLimited()) {
    const uint64_t moved = vpc::OnSameDrive(src, dst) || lstat(src.c_str(), &st) != 0
                               ? 0
                               : static_cast<uint64_t>(st.st_size);
    if (Refused(src, 0, error) || Refused(dst, moved, error))
      return false;
  }
  struct stat target;
  if (to_mapped.last != MappedPath::kMissing && lstat(dst.c_str(), &target) == 0) {
    if (!replace_existing || S_ISDIR(target.st_mode)) {
      SetError(error, replace_existing ? win_error::kAccessDenied : win_error::kAlreadyExists);
      return false;
    }
    // A read-only file is not replaced, as it is not deleted.
    if (!S_ISLNK(target.st_mode) && (target.st_mode & S_IWUSR) == 0) {
      SetError(error, win_error::kAccessDenied);
      return false;
    }
    if (InUseWithoutDeleteSharing(dst)) {
      SetError(error, win_error::kSharingViolation);
      return false;
    }
  }
  if (rename(src.c_str(), dst.c_str()) != 0) {
    SetError(error, errno == ENOENT ? win_error::kPathNotFound : FromErrno(errno));
    return false;
  }
  return true;
}

namespace {

// The rest of `in` appended to `out`. The kernel copies the bytes itself
// (copy_file_range), as cp does: a backup copies hundreds of megabytes, and a
// read-write loop through this process doubles the memory traffic. Hosts or
// file systems without it fall back to the loop.
bool CopyContents(int in, int out, int32_t* error) {
  struct stat st;
  if (vpc::AnyDriveLimited() && fstat(in, &st) == 0 &&
      GrowthRefused(out, static_cast<uint64_t>(st.st_size), error)) {
    return false;
  }
  bool kernel_copy = true;
  std::vector<char> buffer;
  for (;;) {
    ssize_t got = 0;
    if (kernel_copy) {
      got = copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
      if (got < 0 &&
          (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        kernel_copy = false;
        buffer.resize(size_t{1} << 16);
        continue;
      }
    } else {
      got = ::read(in, buffer.data(), buffer.size());
      for (ssize_t done = 0; got > 0 && done < got;) {
        const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
        if (put < 0 && errno != EINTR) {
          got = -1;
          break;
        }
        done += put > 0 ? put : 0;
      }
    }
    if (got < 0) {
      if (errno == EINTR)
        continue;
      SetError(error, FromErrno(errno));
      return false;
    }
    if (got == 0)
      return true;
  }
}

}  // namespace

bool CopyFile(std::string_view from, std::string_view to, bool fail_if_exists, int32_t* error) {
  File in;
  if (!in.Open(from, File::kRead, File::kShareRead | File::kShareWrite, File::kOpenExisting,
               error)) {
    return false;
  }
  // Refusing to overwrite is left to the exclusive creation: a backup
  // copies thousands of files to names that are free.
  File out;
  if (!out.Open(to, File::kWrite, File::kShareRead,
                fail_if_exists ? File::kCreateNew : File::kCreateAlways, error)) {
    if (fail_if_exists && GetFileAttributes(to) != file_attr::kInvalid)
      SetError(error, win_error::kFileExists);
    return false;
  }
  if (!CopyContents(in.fd_, out.fd_, error)) {
    // A copy that could not be finished is not left behind.
    out.Close();
    DeleteFile(to);
    return false;
  }
  // The copy keeps the source's last write time, in the 100 ns steps of
  // Windows' file times; set through the open files, as a backup copies
  // thousands of them.
  struct stat source;
  if (fstat(in.fd_, &source) == 0) {
    timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = FromFileTime(ToFileTime(source.st_mtim));
    futimens(out.fd_, times);
  }
  out.Close();
  return true;
}

namespace {

// Splits a search pattern into its folder and its mask. The mask is taken as
// written: normalising it as a path would turn "*." into "*".
bool SplitPattern(std::string_view pattern, std::string* folder, std::string* mask) {
  std::string raw(pattern);
  for (char& c : raw) {
    if (c == '/')
      c = '\\';
  }
  const size_t cut = raw.rfind('\\');
  std::string folder_part;
  if (cut != std::string::npos) {
    folder_part = raw.substr(0, cut + 1);
    *mask = raw.substr(cut + 1);
  } else if (raw.size() >= 2 && raw[1] == ':') {
    folder_part = raw.substr(0, 2);
    *mask = raw.substr(2);
  } else {
    folder_part = ".";
    *mask = raw;
  }
  *folder = vpc::FullWindowsPath(folder_part);
  while (folder->size() > 3 && folder->back() == '\\')
    folder->pop_back();
  return !folder->empty();
}

}  // namespace

namespace {

// A folder's entries that match a pattern, in NTFS's name order.
class FolderListing {
 public:
  struct Entry {
    std::string folded;  // the sort key, made once per name
    std::string name;
    unsigned char type;  // d_type
  };

  ~FolderListing() {
    if (dir_)
      closedir(dir_);
  }

  bool Read(std::string_view pattern, int32_t* error) {
    std::string folder, mask;
    if (!SplitPattern(pattern, &folder, &mask)) {
      SetError(error, win_error::kPathNotFound);
      return false;
    }
    native_ = NativeFromWindows(folder);
    dir_ = native_.empty() ? nullptr : opendir(native_.c_str());
    if (!dir_) {
      SetError(error, win_error::kPathNotFound);
      return false;
    }
    // "C:\dir\" names no file: FindFirstFile fails on a trailing separator.
    if (mask.empty()) {
      SetError(error, win_error::kFileNotFound);
      return false;
    }
    // The root of a drive has no "." and ".." entries on Windows.
    const bool drive_root = folder.size() == 3;
    while (dirent* entry = readdir(dir_)) {
      const std::string_view name = entry->d_name;
      if (drive_root && (name == "." || name == ".."))
        continue;
      if (!vpc::MatchesFilePattern(mask, name))
        continue;
      entries_.push_back({FoldCase(name), std::string(name), entry->d_type});
    }
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.folded < b.folded; });
    return true;
  }

  const std::vector<Entry>& entries() const { return entries_; }
  const std::string& native() const { return native_; }
  // Entries are looked at relative to the open folder: no path walk per file.
  bool Stat(const Entry& entry, struct stat* st) const {
    return fstatat(dirfd(dir_), entry.name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
  }

 private:
  std::string native_;
  DIR* dir_ = nullptr;
  std::vector<Entry> entries_;
};

}  // namespace

bool FindFiles(std::string_view pattern, std::vector<FindData>* found, int32_t* error) {
  found->clear();
  FolderListing listing;
  if (!listing.Read(pattern, error))
    return false;
  for (const FolderListing::Entry& entry : listing.entries()) {
    struct stat st;
    if (!listing.Stat(entry, &st))
      continue;
    FindData data;
    data.name = entry.name;
    // Only a link needs its own path (for its target's kind).
    data.attributes = AttributesOf(
        S_ISLNK(st.st_mode) ? listing.native() + "/" + entry.name : listing.native(), st);
    data.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    data.last_write_time = ToFileTime(st.st_mtim);
    found->push_back(std::move(data));
  }
  return true;
}

bool FindFileNames(std::string_view pattern, std::vector<FoundName>* found, int32_t* error) {
  found->clear();
  FolderListing listing;
  if (!listing.Read(pattern, error))
    return false;
  for (const FolderListing::Entry& entry : listing.entries()) {
    bool is_directory = entry.type == DT_DIR;
    if (entry.type == DT_UNKNOWN || entry.type == DT_LNK) {
      struct stat st;
      const std::string path = listing.native() + "/" + entry.name;
      if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0)
        continue;
      is_directory = S_ISDIR(st.st_mode);
    }
    found->push_back({entry.name, is_directory});
  }
  return true;
}

bool GetFileTimes(std::string_view path, uint64_t* creation, uint64_t* last_write, int32_t* error) {
  const std::string native = NativeFromWindows(path);
  struct statx stx;
  if (native.empty() || statx(AT_FDCWD, native.c_str(), 0, STATX_BTIME | STATX_MTIME, &stx) != 0) {
    SetError(error, native.empty() ? win_error::kPathNotFound : MissingError(native));
    return false;
  }
  const timespec mtime{stx.stx_mtime.tv_sec, stx.stx_mtime.tv_nsec};
  const timespec btime =
      (stx.stx_mask & STATX_BTIME) ? timespec{stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec} : mtime;
  if (creation)
    *creation = ToFileTime(btime);
  if (last_write)
    *last_write = ToFileTime(mtime);
  return true;
}

bool SetLastWriteTime(std::string_view path, uint64_t last_write, int32_t* error) {
  const std::string native = NativeFromWindows(path);
  timespec times[2];
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = FromFileTime(last_write);
  if (!native.empty() && Refused(native, 0, error))
    return false;
  if (native.empty() || utimensat(AT_FDCWD, native.c_str(), times, 0) != 0) {
    SetError(error, native.empty() ? win_error::kPathNotFound : FromErrno(errno));
    return false;
  }
  return true;
}

bool GetFileSize(std::string_view path, uint64_t* size, int32_t* error) {
  const std::string native = NativeFromWindows(path);
  struct stat st;
  if (native.empty() || stat(native.c_str(), &st) != 0) {
    SetError(error, native.empty() ? win_error::kPathNotFound : MissingError(native));
    return false;
  }
  *size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  return true;
}

std::string GetCurrentDirectory() {
  return vpc::CurrentDirectory::Get();
}

bool SetCurrentDirectory(std::string_view path, int32_t* error) {
  const std::string full = vpc::FullWindowsPath(path);
  if (full.empty() || !DirectoryExists(full)) {
    SetError(error, win_error::kPathNotFound);
    return false;
  }
  vpc::CurrentDirectory::Set(full);
  return true;
}

std::string GetFullPathName(std::string_view path) {
  return vpc::FullWindowsPath(path);
}

std::string NativePath(std::string_view path) {
  return NativeFromWindows(path);
}

std::string WindowsPathFromNative(std::string_view native_path) {
  return vpc::WindowsFromNative(native_path);
}

File::~File() {
  Close();
}

File::File(File&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool File::Open(std::string_view path,
                uint32_t access,
                uint32_t share,
                Disposition disposition,
                int32_t* error) {
  Close();
  MappedPath mapped;
  const std::string native = NativeFromWindows(path, &mapped);
  if (native.empty()) {
    SetError(error, win_error::kPathNotFound);
    return false;
  }
  // The mapping's look at the path tells what a second one would, unless
  // the path is a link.
  struct stat st = mapped.st;
  bool exists = mapped.last == MappedPath::kExists && !S_ISLNK(st.st_mode)
                    ? true
                    : mapped.last != MappedPath::kMissing && stat(native.c_str(), &st) == 0;
  // A folder is not opened as a file, nor a read-only file for writing.
  auto refused = [&] {
    return exists && (S_ISDIR(st.st_mode) || ((access & kWrite) && (st.st_mode & S_IWUSR) == 0));
  };
  if (refused()) {
    SetError(error, win_error::kAccessDenied);
    return false;
  }
  if ((access & kWrite) && Refused(native, 0, error))
    return false;
  // A writer also gets read access underneath: the share-mode locks below are
  // read locks, which need a readable descriptor.
  int flags = O_CLOEXEC | ((access & kWrite) ? O_RDWR : O_RDONLY);
  switch (disposition) {
    case kCreateNew:
      flags |= O_CREAT | O_EXCL;
      break;
    case kCreateAlways:
      flags |= O_CREAT;
      break;
    case kOpenExisting:
      break;
    case kOpenAlways:
      flags |= O_CREAT;
      break;
    case kTruncateExisting:
      break;
  }
  // A file that is not there is created exclusively: then nobody else can
  // hold it open, and it has nothing to truncate.
  bool created = false;
  int fd = -1;
  if (!exists && (flags & O_CREAT)) {
    fd = open(native.c_str(), flags | O_EXCL, 0644);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST && !(flags & O_EXCL)) {
      // Made by someone else meanwhile: opened as the file it now is.
      exists = stat(native.c_str(), &st) == 0;
      if (refused()) {
        SetError(error, win_error::kAccessDenied);
        return false;
      }
      fd = open(native.c_str(), flags, 0644);
    }
  } else {
    fd = open(native.c_str(), flags, 0644);
  }
  if (fd < 0) {
    // A file that is not there in a folder that is: known from the mapping,
    // unless the folder went away before the file could be made in it.
    const bool in_folder = mapped.last == MappedPath::kMissing && !(flags & O_CREAT);
    SetError(error, errno != ENOENT ? FromErrno(errno)
                    : in_folder     ? win_error::kFileNotFound
                                    : MissingError(native));
    return false;
  }
  // Share-mode check before the file is changed.
  const bool conflict = !created && (((access & kWrite) && Held(fd, kDeniesWrite)) ||
                                     ((access & kRead) && Held(fd, kDeniesRead)) ||
                                     (!(share & kShareWrite) && Held(fd, kUsesWrite)) ||
                                     (!(share & kShareRead) && Held(fd, kUsesRead)));
  if (conflict) {
    close(fd);
    SetError(error, win_error::kSharingViolation);
    return false;
  }
  if (!(share & kShareDelete))
    LockByte(fd, kDeniesDelete, F_RDLCK);
  if (!(share & kShareWrite))
    LockByte(fd, kDeniesWrite, F_RDLCK);
  if (!(share & kShareRead))
    LockByte(fd, kDeniesRead, F_RDLCK);
  if (access & kWrite)
    LockByte(fd, kUsesWrite, F_RDLCK);
  if (access & kRead)
    LockByte(fd, kUsesRead, F_RDLCK);
  // Only a file with content is truncated: on ext4 a truncation makes the
  // close write the file back to disk at once, which a new file never needs.
  struct stat opened;
  const bool has_content = !created && (fstat(fd, &opened) != 0 || opened.st_size > 0);
  if ((disposition == kCreateAlways || disposition == kTruncateExisting) && has_content &&
      ftruncate(fd, 0) != 0) {
    SetError(error, FromErrno(errno));
    close(fd);
    return false;
  }
  fd_ = fd;
  SetError(error, exists && (disposition == kCreateAlways || disposition == kOpenAlways)
                      ? win_error::kAlreadyExists
                      : win_error::kSuccess);
  return true;
}

void File::Close() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}

bool File::Read(void* buffer, size_t size, size_t* read, int32_t* error) {
  *read = 0;
  if (fd_ < 0) {
    SetError(error, win_error::kInvalidHandle);
    return false;
  }
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) {
      *read = static_cast<size_t>(got);
      return true;
    }
    if (errno != EINTR) {
      SetError(error, errno == EBADF ? win_error::kAccessDenied : win_error::kReadFault);
      return false;
    }
  }
}

bool File::Write(const void* data, size_t size, int32_t* error) {
  if (fd_ < 0) {
    SetError(error, win_error::kInvalidHandle);
    return false;
  }
  if (vpc::AnyDriveLimited()) {
    const off_t pos = lseek(fd_, 0, SEEK_CUR);
    if (pos >= 0 && GrowthRefused(fd_, static_cast<uint64_t>(pos) + size, error))
      return false;
  }
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::write(fd_, p, size);
    if (put < 0) {
      if (errno == EINTR)
        continue;
      SetError(error, errno == EBADF ? win_error::kAccessDenied : FromErrno(errno));
      return false;
    }
    p += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

bool File::Seek(int64_t offset, Origin origin, int64_t* position, int32_t* error) {
  if (fd_ < 0) {
    SetError(error, win_error::kInvalidHandle);
    return false;
  }
  const int whence = origin == kBegin ? SEEK_SET : origin == kCurrent ? SEEK_CUR : SEEK_END;
  const off_t pos = lseek(fd_, offset, whence);
  if (pos < 0) {
    SetError(error, win_error::kInvalidParameter);
    return false;
  }
  if (position)
    *position = pos;
  return true;
}

bool File::SetEndOfFile(int32_t* error) {
  if (fd_ < 0) {
    SetError(error, win_error::kInvalidHandle);
    return false;
  }
  const off_t pos = lseek(fd_, 0, SEEK_CUR);
  if (pos >= 0 && GrowthRefused(fd_, static_cast<uint64_t>(pos), error))
    return false;
  if (pos < 0 || ftruncate(fd_, pos) != 0) {
    SetError(error, win_error::kAccessDenied);
    return false;
  }
  return true;
}

int64_t File::Size() const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0)
    return -1;
  return st.st_size;
}

}  // namespace tav::platform

namespace tav::platform {

bool MoveFileAtReboot(std::string_view from, std::string_view to, int32_t* error) {
  const std::string source = vpc::FullWindowsPath(from);
  const std::string target = to.empty() ? std::string() : vpc::FullWindowsPath(to);
  std::string reason;
  if (source.empty() || !vpc::ScheduleBootMove(vpc::CurrentPc::Get(), source, target, &reason)) {
    SetError(error, source.empty() ? win_error::kPathNotFound : win_error::kAccessDenied);
    return false;
  }
  SetError(error, win_error::kSuccess);
  return true;
}

}  // namespace tav::platform
