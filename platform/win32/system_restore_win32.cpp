#include "platform/system_restore.h"

#include <cstdio>

#include "platform/win32/windows_api.h"
#include "platform/win_errors.h"

// Needs windows.h before it.
#include <wbemidl.h>

namespace tav::platform {

namespace {

// srrestoreptapi.h's structures, ANSI form (SRSetRestorePointA).
#pragma pack(push, 1)
struct RestorePointInfoA {
  DWORD event_type;
  DWORD restore_point_type;
  INT64 sequence_number;
  char description[64];
};
struct StateMgrStatus {
  DWORD status;
  INT64 sequence_number;
};
#pragma pack(pop)

using SetRestorePointA = BOOL(WINAPI*)(RestorePointInfoA*, StateMgrStatus*);

}  // namespace

// SRSetRestorePoint lives in srclient.dll, which systems without System
// Restore lack: then the call is not supported.
bool SetRestorePoint(const RestorePointRequest& request,
                     RestorePointStatus* status,
                     int32_t* error) {
  static const auto set_point =
      win32::SystemFunction<SetRestorePointA>(L"srclient.dll", "SRSetRestorePointA");
  if (!set_point) {
    win32::SetError(error, win_error::kNotSupported);
    return false;
  }
  RestorePointInfoA info{};
  info.event_type = request.event_type;
  info.restore_point_type = request.point_type;
  info.sequence_number = static_cast<INT64>(request.sequence);
  request.description.copy(info.description, sizeof info.description - 1);
  StateMgrStatus result{};
  const bool ok = set_point(&info, &result) != FALSE;
  status->status = result.status;
  status->sequence = static_cast<uint64_t>(result.sequence_number);
  if (!ok)
    win32::SetError(error, static_cast<int32_t>(result.status));
  return ok;
}

namespace {

// Releases a COM interface at the end of its scope.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (pointer_)
      pointer_->Release();
  }
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  Interface** out() { return &pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

// COM for the calling thread for one query. A thread that already chose
// another apartment keeps it: the query works in either.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (SUCCEEDED(result_))
      CoUninitialize();
  }

 private:
  HRESULT result_;
};

std::string HresultText(const char* step, HRESULT result) {
  char text[64];
  std::snprintf(text, sizeof text, "%s: 0x%08lX", step, static_cast<unsigned long>(result));
  return text;
}

// A property as text: strings as they are, numbers and dates through COM's
// own conversion, empty for null and for arrays.
std::string VariantText(VARIANT* value) {
  if (value->vt == VT_BSTR)
    return value->bstrVal ? win32::Narrow(value->bstrVal) : std::string();
  if (value->vt == VT_NULL || value->vt == VT_EMPTY || (value->vt & VT_ARRAY))
    return {};
  VARIANT text;
  VariantInit(&text);
  std::string result;
  if (SUCCEEDED(VariantChangeType(&text, value, 0, VT_BSTR)) && text.bstrVal)
    result = win32::Narrow(text.bstrVal);
  VariantClear(&text);
  return result;
}

WmiInstance ReadInstance(IWbemClassObject* object) {
  WmiInstance instance;
  if (FAILED(object->BeginEnumeration(WBEM_FLAG_NONSYSTEM_ONLY)))
    return instance;
  BSTR name = nullptr;
  VARIANT value;
  VariantInit(&value);
  while (object->Next(0, &name, &value, nullptr, nullptr) == WBEM_S_NO_ERROR) {
    instance.emplace_back(win32::Narrow(name), VariantText(&value));
    SysFreeString(name);
    VariantClear(&value);
  }
  object->EndEnumeration();
  return instance;
}

// The enumerator of a WQL query, or of a class's instances when the text
// is a class name.
HRESULT Enumerate(IWbemServices* services, std::string_view query, IEnumWbemClassObject** rows) {
  const long flags = WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY;
  const std::wstring text = win32::Wide(query);
  const bool wql = query.size() >= 7 && _wcsnicmp(text.c_str(), L"SELECT ", 7) == 0;
  BSTR query_text = SysAllocString(text.c_str());
  HRESULT result;
  if (wql) {
    BSTR language = SysAllocString(L"WQL");
    result = services->ExecQuery(language, query_text, flags, nullptr, rows);
    SysFreeString(language);
  } else {
    result = services->CreateInstanceEnum(query_text, flags, nullptr, rows);
  }
  SysFreeString(query_text);
  return result;
}

}  // namespace

// Through COM's WbemLocator on the local computer, with the caller's
// identity (impersonation), as the scripting WMI objects do.
bool QueryWmi(std::string_view name_space,
              std::string_view query,
              std::vector<WmiInstance>* instances,
              std::string* error_text) {
  instances->clear();
  ComScope com;
  ComPtr<IWbemLocator> locator;
  HRESULT result = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWbemLocator, reinterpret_cast<void**>(locator.out()));
  if (FAILED(result)) {
    *error_text = HresultText("CoCreateInstance(WbemLocator)", result);
    return false;
  }
  ComPtr<IWbemServices> services;
  BSTR path = SysAllocString(win32::Wide(name_space).c_str());
  result =
      locator->ConnectServer(path, nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.out());
  SysFreeString(path);
  if (FAILED(result)) {
    *error_text = HresultText("ConnectServer", result);
    return false;
  }
  CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                    RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  ComPtr<IEnumWbemClassObject> rows;
  result = Enumerate(services.get(), query, rows.out());
  if (FAILED(result)) {
    *error_text = HresultText("ExecQuery", result);
    return false;
  }
  for (;;) {
    ComPtr<IWbemClassObject> row;
    ULONG count = 0;
    result = rows->Next(static_cast<long>(WBEM_INFINITE), 1, row.out(), &count);
    if (FAILED(result)) {
      *error_text = HresultText("Next", result);
      return false;
    }
    if (count == 0)
      break;
    instances->push_back(ReadInstance(row.get()));
  }
  return true;
}

}  // namespace tav::platform
