/*
 * Decides which SetupAPI and configuration manager calls of the current virtual PC fail, from its
 * profile's "faults" list. CheckFaultList checks that list's shape when a profile is imported.
 * InjectedFault reads the list again on every query and walks it in order. The first fault whose
 * fields all match the query and that still has strikes left gives the error code. FaultStrikes,
 * kept by the VirtualPc, counts the strikes of each fault by its place in the list, under a mutex.
 */
#include "vpc/devices/device_faults.h"

#include <string>

#include "platform/text.h"
#include "vpc/current_pc.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

namespace {

// A field the fault leaves out matches any value. An integer is compared as its decimal text, so
// "property": 1 matches the query text "1". A string is compared ignoring case, and a field of any
// other type never matches.
bool Matches(const nlohmann::json& fault, const char* field, std::string_view value) {
  const auto it = fault.find(field);
  if (it == fault.end())
    return true;
  if (it->is_number_integer())
    return std::to_string(it->get<int64_t>()) == value;
  return it->is_string() && EqualsIgnoreCase(it->get<std::string>(), value);
}

// The only calls a fault may name. CheckFaultList rejects every other one.
constexpr std::string_view kCalls[] = {
    "SetupDiGetClassDevs",
    "SetupDiDestroyDeviceInfoList",
    "SetupDiEnumDeviceInfo",
    "SetupDiGetDeviceInstanceId",
    "SetupDiGetDeviceRegistryProperty",
    "SetupDiGetDeviceProperty",
    "SetupDiGetDeviceInstallParams",
    "SetupDiSetDeviceInstallParams",
    "SetupDiBuildDriverInfoList",
    "SetupDiEnumDriverInfo",
    "CM_Get_DevNode_Status",
    "SetupDiGetClassDescription",
};

}  // namespace

// operator[] starts an unseen index at 0. Without times a fault strikes on every call, and times 0
// never strikes. With times 1, the first call counts 0 to 1 and strikes, and every later call sees
// 1 >= 1 and does not.
bool FaultStrikes::Take(size_t index, std::optional<int64_t> times) {
  std::lock_guard<std::mutex> lock(mutex_);
  int64_t& strikes = strikes_[index];
  if (times && strikes >= *times)
    return false;
  ++strikes;
  return true;
}

bool CheckFaultList(const nlohmann::json& faults, std::string* error) {
  if (!faults.is_array()) {
    *error = "\"faults\" must be a list";
    return false;
  }
  for (const auto& f : faults) {
    if (!f.is_object()) {
      *error = "a fault must be an object";
      return false;
    }
    const auto it = f.find("call");
    // A missing or non-string "call" becomes "", which no entry of kCalls equals, so it is
    // reported as unknown call "".
    const std::string call = it != f.end() && it->is_string() ? it->get<std::string>() : "";
    bool known = false;
    for (std::string_view c : kCalls)
      known = known || c == call;
    if (!known) {
      *error = "fault: unknown call \"" + call + "\"";
      return false;
    }
    // Every field is checked, including "call" again, and the first unknown name or wrong type
    // ends the check.
    for (const auto& [name, value] : f.items()) {
      bool ok = false;
      if (name == "call" || name == "comment" || name == "device" || name == "class") {
        ok = value.is_string();
      } else if (name == "property") {
        ok = value.is_string() || value.is_number_integer();
      } else if (name == "index" || name == "times" || name == "error" || name == "cr") {
        ok = value.is_number_integer();
      } else {
        *error = "fault: unknown field \"" + name + "\"";
        return false;
      }
      if (!ok) {
        *error = "fault: \"" + name + "\" has the wrong type";
        return false;
      }
    }
  }
  return true;
}

std::optional<int64_t> InjectedFault(const FaultQuery& q) {
  VirtualPc& pc = CurrentPc::Get();
  const auto list = pc.profile().find("faults");
  if (list == pc.profile().end() || !list->is_array())
    return std::nullopt;
  for (size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& f = (*list)[i];
    // Faults are tried in list order, so an earlier match shadows later ones for the same query.
    if (!f.is_object() || f.value("call", "") != q.call)
      continue;
    if (!Matches(f, "device", q.device) || !Matches(f, "property", q.property) ||
        !Matches(f, "class", q.class_guid)) {
      continue;
    }
    // With "index", a fault only matches that exact element index. Without it, it matches any
    // index, including the -1 of queries that have none.
    if (f.contains("index") && f.value("index", int64_t{-2}) != q.index)
      continue;
    const std::optional<int64_t> times =
        f.contains("times") ? std::optional<int64_t>(f.value("times", int64_t{0})) : std::nullopt;
    // The strike is taken only after every narrowing field matched, so a query the fault does not
    // fit never uses up its times.
    if (!pc.fault_strikes().Take(i, times))
      continue;
    // "cr" takes precedence over "error", and "error" falls back to 1.
    if (f.contains("cr"))
      return f.value("cr", int64_t{0});
    return f.value("error", int64_t{1});
  }
  return std::nullopt;
}

}  // namespace tav::vpc
