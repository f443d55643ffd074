#include <vector>

#include "platform/file_system.h"
#include "platform/win32/windows_api.h"
#include "platform/win_errors.h"

namespace tav::platform {

namespace {

using win32::Check;
using win32::SetError;
using win32::Wide;

// Paths past MAX_PATH need the "\\?\" form, which takes absolute paths only.
std::wstring LongPath(std::string_view path) {
  std::wstring wide = Wide(path);
  for (wchar_t& c : wide) {
    if (c == L'/')
      c = L'\\';
  }
  // The bound is MAX_PATH - 12, that is 248. A 247-character path stays as it is, while a
  // 248-character one is expanded and prefixed; a path that begins with two backslashes passes
  // unchanged at any length.
  if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\", 0) == 0)
    return wide;
  // Size probe, then fill. The second call returns the length without the terminator, which trims
  // the string.
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  full.resize(::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr));
  return L"\\\\?\\" + full;
}

// File stores the HANDLE as intptr_t, and this casts it back.
HANDLE Handle(intptr_t fd) {
  return reinterpret_cast<HANDLE>(fd);
}

}  // namespace

uint32_t GetFileAttributes(std::string_view path, int32_t* error) {
  // The error is set only when INVALID_FILE_ATTRIBUTES comes back, so callers compare the result
  // against file_attr::kInvalid.
  const DWORD attributes = ::GetFileAttributesW(LongPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    SetError(error, win32::LastError());
  return attributes;
}

bool SetFileAttributes(std::string_view path, uint32_t attributes, int32_t* error) {
  return Check(::SetFileAttributesW(LongPath(path).c_str(), attributes), error);
}

bool FileExists(std::string_view path) {
  // Called without an error pointer: any failure to read attributes, not only a missing path,
  // counts as not existing.
  const uint32_t a = GetFileAttributes(path);
  return a != file_attr::kInvalid && !(a & file_attr::kDirectory);
}

bool DirectoryExists(std::string_view path) {
  const uint32_t a = GetFileAttributes(path);
  return a != file_attr::kInvalid && (a & file_attr::kDirectory);
}

bool DeleteFile(std::string_view path, int32_t* error) {
  return Check(::DeleteFileW(LongPath(path).c_str()), error);
}

bool RemoveDirectory(std::string_view path, int32_t* error) {
  return Check(::RemoveDirectoryW(LongPath(path).c_str()), error);
}

bool CreateDirectory(std::string_view path, int32_t* error) {
  return Check(::CreateDirectoryW(LongPath(path).c_str(), nullptr), error);
}

bool MoveFile(std::string_view from, std::string_view to, bool replace_existing, int32_t* error) {
  // MOVEFILE_COPY_ALLOWED lets a move across volumes fall back to copy and delete.
  const DWORD flags = MOVEFILE_COPY_ALLOWED | (replace_existing ? MOVEFILE_REPLACE_EXISTING : 0);
  return Check(::MoveFileExW(LongPath(from).c_str(), LongPath(to).c_str(), flags), error);
}

bool CopyFile(std::string_view from, std::string_view to, bool fail_if_exists, int32_t* error) {
  return Check(::CopyFileW(LongPath(from).c_str(), LongPath(to).c_str(), fail_if_exists), error);
}

// The shell's delete without its dialogs. A path that is not there is the
// file-not-found error here, whatever code the shell would choose.
int32_t ShellDeleteTree(std::string_view path) {
  if (GetFileAttributes(path) == file_attr::kInvalid)
    return win_error::kFileNotFound;
  // The path is made absolute first, since SHFileOperation is meant for fully qualified paths.
  std::wstring from = Wide(GetFullPathName(path));
  from.push_back(L'\0');  // the list ends with an empty name
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  // The result is SHFileOperation's own code, zero on success, and it is not always a Win32 error
  // code.
  return ::SHFileOperationW(&operation);
}

namespace {

// Lists the matches of a pattern, converting each entry with make. A pattern that matches nothing
// gives an empty list and true, not an error.
template <typename Entry>
bool Find(std::string_view pattern,
          FINDEX_INFO_LEVELS level,
          std::vector<Entry>* found,
          int32_t* error,
          Entry (*make)(const WIN32_FIND_DATAW&)) {
  found->clear();
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileExW(LongPath(pattern).c_str(), level, &data, FindExSearchNameMatch,
                                   nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    const int32_t code = win32::LastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES)
      return true;
    SetError(error, code);
    return false;
  }
  // The first entry comes from FindFirstFileEx, so the body runs before FindNextFile. The loop
  // stops when FindNextFile fails for any reason, and the entries gathered so far are kept.
  do {
    found->push_back(make(data));
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return true;
}

FindData MakeFindData(const WIN32_FIND_DATAW& d) {
  // The size is built from two 32-bit halves; for example, high 1 and low 5 give 4294967301.
  return {win32::Narrow(d.cFileName), d.dwFileAttributes,
          (static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow,
          win32::FromFileTime(d.ftLastWriteTime)};
}

FoundName MakeFoundName(const WIN32_FIND_DATAW& d) {
  return {win32::Narrow(d.cFileName), (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

// FindExInfoBasic exists from Windows 7 on.
FINDEX_INFO_LEVELS BasicLevel() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  // The version is read once, into the static, and later calls reuse that answer. Windows 7
  // reports 6.1.
  static const bool seven =
      ::GetVersionExW(&v) &&
      (v.dwMajorVersion > 6 || (v.dwMajorVersion == 6 && v.dwMinorVersion >= 1));
  // The basic level leaves out the short 8.3 name, which FoundName does not use; FindFiles stays
  // on the standard level.
  return seven ? FindExInfoBasic : FindExInfoStandard;
}

}  // namespace

bool FindFiles(std::string_view pattern, std::vector<FindData>* found, int32_t* error) {
  return Find<FindData>(pattern, FindExInfoStandard, found, error, MakeFindData);
}

bool FindFileNames(std::string_view pattern, std::vector<FoundName>* found, int32_t* error) {
  return Find<FoundName>(pattern, BasicLevel(), found, error, MakeFoundName);
}

// Either output may be null to skip it.
bool GetFileTimes(std::string_view path, uint64_t* creation, uint64_t* last_write, int32_t* error) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!Check(::GetFileAttributesExW(LongPath(path).c_str(), GetFileExInfoStandard, &data), error))
    return false;
  if (creation)
    *creation = win32::FromFileTime(data.ftCreationTime);
  if (last_write)
    *last_write = win32::FromFileTime(data.ftLastWriteTime);
  return true;
}

bool SetLastWriteTime(std::string_view path, uint64_t last_write, int32_t* error) {
  // FILE_FLAG_BACKUP_SEMANTICS lets this open a directory as well as a file. FILE_WRITE_ATTRIBUTES
  // is the access SetFileTime needs.
  win32::ScopedHandle file(::CreateFileW(LongPath(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                         nullptr));
  if (!Check(file.valid(), error))
    return false;
  const FILETIME time = win32::ToFileTime(last_write);
  // Null creation and access times leave those two unchanged.
  return Check(::SetFileTime(file.get(), nullptr, nullptr, &time), error);
}

bool GetFileSize(std::string_view path, uint64_t* size, int32_t* error) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!Check(::GetFileAttributesExW(LongPath(path).c_str(), GetFileExInfoStandard, &data), error))
    return false;
  *size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

std::string GetCurrentDirectory() {
  // The first call returns the size including the terminator, and the second returns the length
  // without it, which trims the buffer.
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring buffer(size, L'\0');
  buffer.resize(::GetCurrentDirectoryW(size, buffer.data()));
  return win32::Narrow(buffer);
}

bool SetCurrentDirectory(std::string_view path, int32_t* error) {
  // This path is widened directly, without LongPath.
  return Check(::SetCurrentDirectoryW(Wide(path).c_str()), error);
}

std::string GetFullPathName(std::string_view path) {
  const std::wstring wide = Wide(path);
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  // An empty string signals that the size probe failed.
  if (size == 0)
    return {};
  std::wstring full(size, L'\0');
  full.resize(::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr));
  return win32::Narrow(full);
}

// The libraries open Windows paths themselves.
std::string NativePath(std::string_view path) {
  return GetFullPathName(path);
}

std::string WindowsPathFromNative(std::string_view native_path) {
  return GetFullPathName(native_path);
}

File::~File() {
  Close();
}

File::File(File&& other) noexcept : fd_(other.fd_) {
  // The moved-from File is left at -1, so its destructor closes nothing.
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  // A self-move does nothing. Otherwise the current handle is closed before the other's is taken.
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
  // Any handle already open is closed first, even if the new open then fails.
  Close();
  // Indexed by Disposition, so that enum's values must run from 0 to 4 in this order.
  static constexpr DWORD kDispositions[] = {CREATE_NEW, CREATE_ALWAYS, OPEN_EXISTING, OPEN_ALWAYS,
                                            TRUNCATE_EXISTING};
  const DWORD desired =
      ((access & kRead) ? GENERIC_READ : 0) | ((access & kWrite) ? GENERIC_WRITE : 0);
  const DWORD sharing = ((share & kShareRead) ? FILE_SHARE_READ : 0) |
                        ((share & kShareWrite) ? FILE_SHARE_WRITE : 0) |
                        ((share & kShareDelete) ? FILE_SHARE_DELETE : 0);
  HANDLE handle = ::CreateFileW(LongPath(path).c_str(), desired, sharing, nullptr,
                                kDispositions[disposition], FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    SetError(error, win32::LastError());
    return false;
  }
  // CreateFile reports an existing file it opened or replaced this way.
  SetError(error, win32::LastError() == ERROR_ALREADY_EXISTS ? ERROR_ALREADY_EXISTS : 0);
  fd_ = reinterpret_cast<intptr_t>(handle);
  return true;
}

void File::Close() {
  if (fd_ != -1) {
    ::CloseHandle(Handle(fd_));
    fd_ = -1;
  }
}

bool File::Read(void* buffer, size_t size, size_t* read, int32_t* error) {
  DWORD got = 0;
  const bool ok = Check(
      IsOpen() && ::ReadFile(Handle(fd_), buffer, static_cast<DWORD>(size), &got, nullptr), error);
  *read = got;
  return ok;
}

bool File::Write(const void* data, size_t size, int32_t* error) {
  const auto* bytes = static_cast<const char*>(data);
  // WriteFile may write less than asked, so the loop resumes after the bytes already written. For
  // example, 10 bytes written as 6 then 4 take two calls.
  while (size > 0) {
    DWORD written = 0;
    if (!Check(IsOpen() &&
                   ::WriteFile(Handle(fd_), bytes, static_cast<DWORD>(size), &written, nullptr),
               error))
      return false;
    bytes += written;
    size -= written;
  }
  return true;
}

bool File::Seek(int64_t offset, Origin origin, int64_t* position, int32_t* error) {
  // Indexed by Origin: begin, current, end.
  static constexpr DWORD kMethods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  LARGE_INTEGER distance, result;
  distance.QuadPart = offset;
  if (!Check(IsOpen() && ::SetFilePointerEx(Handle(fd_), distance, &result, kMethods[origin]),
             error))
    return false;
  // position may be null when only the move matters.
  if (position)
    *position = result.QuadPart;
  return true;
}

bool File::SetEndOfFile(int32_t* error) {
  return Check(IsOpen() && ::SetEndOfFile(Handle(fd_)), error);
}

int64_t File::Size() const {
  LARGE_INTEGER size;
  // Gives -1 for a closed file or a failed query.
  return IsOpen() && ::GetFileSizeEx(Handle(fd_), &size) ? size.QuadPart : -1;
}

// Registers the move with the system for the next restart. An empty target becomes null, which
// schedules deletion of from. These paths do not go through LongPath.
bool MoveFileAtReboot(std::string_view from, std::string_view to, int32_t* error) {
  const std::wstring target = win32::Wide(to);
  return win32::Check(
      ::MoveFileExW(win32::Wide(from).c_str(), to.empty() ? nullptr : target.c_str(),
                    MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != 0,
      error);
}

}  // namespace tav::platform
