// The registry over advapi32. Every key is opened in the 64-bit view
// (KEY_WOW64_64KEY, which 32-bit Windows ignores): the 32-bit program, its
// 64-bit companion and the system's tools then see one registry, as the
// program's keys and the device keys it shares with them require.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/registry.h"
#include "platform/win32/windows_api.h"
#include "platform/win_errors.h"

namespace tav::platform {

// Owns one open HKEY, closed on destruction, together with its root and joined path, which
// sub-keys extend and Name falls back on.
struct RegistryKey::Impl {
  HKEY key = nullptr;
  RegRoot root = RegRoot::kCurrentUser;
  std::string path;  // below the root, as the caller spelt it
  // A key opened for reading refuses deletions below it too, which the
  // system would carry out on the sub-key's own rights.
  bool writable = true;
  ~Impl() {
    if (key)
      ::RegCloseKey(key);
  }
};

RegistryKey::RegistryKey() = default;
RegistryKey::~RegistryKey() = default;
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;

namespace {

// A value not listed maps to HKEY_CURRENT_USER.
HKEY RootKey(RegRoot root) {
  switch (root) {
    case RegRoot::kClassesRoot:
      return HKEY_CLASSES_ROOT;
    case RegRoot::kCurrentUser:
      return HKEY_CURRENT_USER;
    case RegRoot::kLocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegRoot::kUsers:
      return HKEY_USERS;
  }
  return HKEY_CURRENT_USER;
}

// kRead gives KEY_READ, kWrite adds KEY_WRITE, and anything else gives full access; the 64-bit
// view flag is added to each.
REGSAM Sam(RegAccess access) {
  const REGSAM rights = access == RegAccess::kRead    ? KEY_READ
                        : access == RegAccess::kWrite ? KEY_READ | KEY_WRITE
                                                      : KEY_ALL_ACCESS;
  return rights | KEY_WOW64_64KEY;
}

std::string_view Trimmed(std::string_view path) {
  while (!path.empty() && path.front() == '\\')
    path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\')
    path.remove_suffix(1);
  return path;
}

// Software plus Tav gives Software\Tav; an empty base yields sub alone, and an empty sub yields
// base.
std::string Joined(const std::string& base, std::string_view sub) {
  if (base.empty())
    return std::string(sub);
  return sub.empty() ? base : base + "\\" + std::string(sub);
}

// Returns RegOpenKeyExW's own error code on failure and leaves *out untouched; on success the new
// Impl records the path joined onto the parent's.
int32_t OpenFrom(HKEY parent,
                 RegRoot root,
                 const std::string& parent_path,
                 std::string_view path,
                 RegAccess access,
                 std::unique_ptr<RegistryKey::Impl>* out) {
  path = Trimmed(path);
  HKEY key = nullptr;
  const LONG rc = ::RegOpenKeyExW(parent, win32::Wide(path).c_str(), 0, Sam(access), &key);
  if (rc != ERROR_SUCCESS)
    return rc;
  auto impl = std::make_unique<RegistryKey::Impl>();
  impl->key = key;
  impl->root = root;
  impl->path = Joined(parent_path, path);
  impl->writable = access != RegAccess::kRead;
  *out = std::move(impl);
  return win_error::kSuccess;
}

// Always asks for full access, so the key stays writable; disposition tells a new key from an
// existing one that was opened.
int32_t CreateFrom(HKEY parent,
                   RegRoot root,
                   const std::string& parent_path,
                   std::string_view path,
                   bool* created,
                   std::unique_ptr<RegistryKey::Impl>* out) {
  path = Trimmed(path);
  HKEY key = nullptr;
  DWORD disposition = 0;
  const LONG rc =
      ::RegCreateKeyExW(parent, win32::Wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        Sam(RegAccess::kAll), nullptr, &key, &disposition);
  if (rc != ERROR_SUCCESS)
    return rc;
  auto impl = std::make_unique<RegistryKey::Impl>();
  impl->key = key;
  impl->root = root;
  impl->path = Joined(parent_path, path);
  *out = std::move(impl);
  if (created)
    *created = disposition == REG_CREATED_NEW_KEY;
  return win_error::kSuccess;
}

// RegDeleteTree exists from Vista on; before it the tree is walked here.
int32_t DeleteTreeOf(HKEY key, const std::wstring& name) {
  using Function = LONG(WINAPI*)(HKEY, LPCWSTR);
  static const Function delete_tree =
      win32::SystemFunction<Function>(L"advapi32.dll", "RegDeleteTreeW");
  // A null sub-key makes RegDeleteTreeW delete the key's contents but keep the key, which matches
  // the walk below, where an empty name skips the final delete.
  if (delete_tree)
    return delete_tree(key, name.empty() ? nullptr : name.c_str());
  HKEY sub = nullptr;
  // An empty name opens the key itself.
  LONG rc = ::RegOpenKeyExW(key, name.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &sub);
  if (rc != ERROR_SUCCESS)
    return rc;
  wchar_t child[256];
  // Index 0 is read each time, since deleting a child shifts the rest down; the loop stops when
  // enumeration fails, normally at no more items, or when a child's deletion fails. 256 characters
  // hold the longest key name, 255, plus its terminator.
  for (;;) {
    DWORD size = 256;
    if (::RegEnumKeyExW(sub, 0, child, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    if ((rc = DeleteTreeOf(sub, child)) != ERROR_SUCCESS)
      break;
  }
  ::RegCloseKey(sub);
  // rc holds the result of the open or of the last child's deletion, so the key is deleted only
  // after every child was.
  return name.empty() || rc != ERROR_SUCCESS ? rc : ::RegDeleteKeyW(key, name.c_str());
}

}  // namespace

int32_t RegistryKey::Open(RegRoot root, std::string_view path, RegAccess access) {
  impl_.reset();
  // There is no parent path, so the stored path is the trimmed path alone.
  return OpenFrom(RootKey(root), root, {}, path, access, &impl_);
}

int32_t RegistryKey::Create(RegRoot root, std::string_view path, bool* created) {
  impl_.reset();
  return CreateFrom(RootKey(root), root, {}, path, created, &impl_);
}

int32_t RegistryKey::OpenSubKey(std::string_view path, RegAccess access, RegistryKey* out) const {
  if (!impl_)
    return win_error::kInvalidHandle;
  out->impl_.reset();
  // out was emptied first, so it stays closed when the open fails; the new key's path extends this
  // key's path.
  return OpenFrom(impl_->key, impl_->root, impl_->path, path, access, &out->impl_);
}

int32_t RegistryKey::CreateSubKey(std::string_view path, RegistryKey* out, bool* created) const {
  if (!impl_)
    return win_error::kInvalidHandle;
  out->impl_.reset();
  return CreateFrom(impl_->key, impl_->root, impl_->path, path, created, &out->impl_);
}

void RegistryKey::Close() {
  impl_.reset();
}

bool RegistryKey::IsOpen() const {
  return impl_ != nullptr;
}

int32_t RegistryKey::QueryValue(std::string_view name, RegValue* value) const {
  if (!impl_)
    return win_error::kInvalidHandle;
  const std::wstring wide = win32::Wide(name);
  // Two calls per try, one for the size and one to read; ERROR_MORE_DATA means the value grew
  // between them, and the loop starts over. An empty name reads the key's default value.
  for (;;) {
    DWORD type = 0, size = 0;
    LONG rc = ::RegQueryValueExW(impl_->key, wide.c_str(), nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS)
      return rc;
    value->data.resize(size);
    rc = ::RegQueryValueExW(impl_->key, wide.c_str(), nullptr, &type, value->data.data(), &size);
    if (rc == ERROR_MORE_DATA)
      continue;  // the value grew in between
    if (rc != ERROR_SUCCESS)
      return rc;
    // Shrinks to the bytes actually read, in case the value got smaller.
    value->data.resize(size);
    value->type = static_cast<RegType>(type);
    return win_error::kSuccess;
  }
}

int32_t RegistryKey::SetValue(std::string_view name, const RegValue& value) {
  if (!impl_)
    return win_error::kInvalidHandle;
  // Writes the bytes as given, with the type passed through unchanged; an empty vector writes a
  // zero-length value.
  return ::RegSetValueExW(impl_->key, win32::Wide(name).c_str(), 0, static_cast<DWORD>(value.type),
                          value.data.data(), static_cast<DWORD>(value.data.size()));
}

int32_t RegistryKey::DeleteValue(std::string_view name) {
  if (!impl_)
    return win_error::kInvalidHandle;
  return ::RegDeleteValueW(impl_->key, win32::Wide(name).c_str());
}

int32_t RegistryKey::EnumSubKeys(std::vector<std::string>* names) const {
  names->clear();
  if (!impl_)
    return win_error::kInvalidHandle;
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = 256;
    // size goes in as the buffer size in characters and comes back as the name's length without
    // the terminator.
    const LONG rc = ::RegEnumKeyExW(impl_->key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS)
      return win_error::kSuccess;
    if (rc != ERROR_SUCCESS)
      return rc;
    names->push_back(win32::Narrow(std::wstring_view(name, size)));
  }
}

int32_t RegistryKey::EnumValues(std::vector<std::string>* names) const {
  names->clear();
  if (!impl_)
    return win_error::kInvalidHandle;
  // 16384 characters hold the longest value name, 16383 characters, plus its terminator.
  std::vector<wchar_t> name(16384);
  for (DWORD i = 0;; ++i) {
    DWORD size = static_cast<DWORD>(name.size());
    const LONG rc =
        ::RegEnumValueW(impl_->key, i, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS)
      return win_error::kSuccess;
    if (rc != ERROR_SUCCESS)
      return rc;
    names->push_back(win32::Narrow(std::wstring_view(name.data(), size)));
  }
}

int32_t RegistryKey::DeleteSubKey(std::string_view name) {
  if (!impl_)
    return win_error::kInvalidHandle;
  if (!impl_->writable)
    return win_error::kAccessDenied;
  using Function = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
  // RegDeleteKeyExW deletes within the 64-bit view; where advapi32 lacks it, RegDeleteKeyW is used
  // instead. Either one fails for a key that still has sub-keys.
  static const Function delete_key_ex =
      win32::SystemFunction<Function>(L"advapi32.dll", "RegDeleteKeyExW");
  const std::wstring wide = win32::Wide(Trimmed(name));
  return delete_key_ex ? delete_key_ex(impl_->key, wide.c_str(), KEY_WOW64_64KEY, 0)
                       : ::RegDeleteKeyW(impl_->key, wide.c_str());
}

int32_t RegistryKey::DeleteTree(std::string_view name) {
  if (!impl_)
    return win_error::kInvalidHandle;
  if (!impl_->writable)
    return win_error::kAccessDenied;
  return DeleteTreeOf(impl_->key, win32::Wide(Trimmed(name)));
}

// The name as the registry stores it (its own letter case): the kernel's
// name of the key, less the root's part.
std::string RegistryKey::Name() const {
  if (!impl_)
    return {};
  using Function = LONG(WINAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
  static const Function nt_query_key = win32::SystemFunction<Function>(L"ntdll.dll", "NtQueryKey");
  constexpr int kKeyNameInformation = 3;
  // 4096 bytes hold the name; a longer name makes the call fail, and the caller's path is returned
  // instead.
  std::vector<uint8_t> buffer(4096);
  ULONG size = 0;
  if (!nt_query_key || nt_query_key(impl_->key, kKeyNameInformation, buffer.data(),
                                    static_cast<ULONG>(buffer.size()), &size) != 0)
    return impl_->path;
  // The reply starts with the name's length in bytes as a ULONG, followed by the UTF-16 name, for
  // example \REGISTRY\MACHINE\SOFTWARE\Tav\Sub.
  const ULONG bytes = *reinterpret_cast<const ULONG*>(buffer.data());
  const std::string full = win32::Narrow(std::wstring_view(
      reinterpret_cast<const wchar_t*>(buffer.data() + sizeof(ULONG)), bytes / sizeof(wchar_t)));
  // The stored spelling of the part the caller named: the same number of
  // components from the end.
  const size_t components =
      impl_->path.empty() ? 0 : std::count(impl_->path.begin(), impl_->path.end(), '\\') + 1;
  size_t start = full.size();
  // Walks back one backslash per component. For the path software\tav\sub, which has 3 components,
  // the third rfind lands on the backslash before SOFTWARE, and the result is SOFTWARE\Tav\Sub.
  // Too few backslashes give npos, and the caller's path is returned.
  for (size_t i = 0; i < components && start != std::string::npos; ++i)
    start = start == 0 ? std::string::npos : full.rfind('\\', start - 1);
  if (start == std::string::npos)
    return impl_->path;
  return full.substr(start + 1);
}

struct RegistryReadBatch::Impl {};

RegistryReadBatch::RegistryReadBatch() = default;
RegistryReadBatch::~RegistryReadBatch() = default;

}  // namespace tav::platform
