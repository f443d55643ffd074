/*
 * Creates system restore points and decides whether one is due. The newest point's time comes from
 * WMI's SystemRestore instances, each CreationTime converted to local time. When WMI gives no
 * time, it falls back to the 8-byte registry value that CreateRestorePoint writes after every
 * successful creation. An automatic point is allowed only when that time is more than a day old,
 * and is made by a begin request followed by an end request carrying the sequence number the first
 * one returned. MagWmiGetInfoEx turns one WMI query into a text table headed by its column names.
 */
#include "install/restore_point.h"

#include <cstring>
#include <exception>

#include "core/format_settings.h"
#include "core/log_engine.h"
#include "core/text_utils.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/system_restore.h"
#include "platform/win_errors.h"

namespace tav {

namespace {

// The event and point type codes of a restore point request; a begin and an end request sharing
// one sequence number make one point.
constexpr uint32_t kBeginSystemChange = 100;
constexpr uint32_t kEndSystemChange = 101;
constexpr uint32_t kApplicationInstall = 0;

// Case-insensitive search of the header row; -1 when no column has the name.
int FindColumn(const std::vector<std::string>& header, std::string_view name) {
  for (size_t i = 0; i < header.size(); ++i) {
    if (EqualsIgnoreCase(header[i], name))
      return static_cast<int>(i);
  }
  return -1;
}

DateTime NewestFromWmi() {
  std::string error_text;
  int instances = 0;
  std::vector<std::vector<std::string>> table;
  const int properties = MagWmiGetInfoEx("root\\default", "SELECT * FROM SystemRestore",
                                         &error_text, &instances, &table);
  if (error_text.size() > 1)
    XLog::Error("LastRestorePointTime", "MagWmiGetInfoEx fail", 0, error_text);
  // 0 means no time was found, which makes LastRestorePointTime ask the registry instead.
  if (instances < 1 || properties < 1 || table.empty())
    return 0;
  const int time_column = FindColumn(table[0], "CreationTime");
  const int type_column = FindColumn(table[0], "RestorePointType");
  if (time_column < 0) {
    XLog::Error("LastRestorePointTime", "MagWmiSearchIdx fail", 0, "CreationTime not found");
    return 0;
  }
  const int bias = platform::TimeZoneBias();
  DateTime newest = 0;
  // Row 0 is the header, so instances start at row 1. Rows whose RestorePointType text is "13" are
  // skipped, and a row shorter than the time column gives an empty text.
  for (size_t row = 1; row < table.size(); ++row) {
    const auto& r = table[row];
    if (type_column >= 0 && static_cast<size_t>(type_column) < r.size() && r[type_column] == "13")
      continue;
    const std::string text = static_cast<size_t>(time_column) < r.size() ? r[time_column] : "";
    // Texts under 20 characters are rejected here, although WmiTextToLocal reads only the first
    // 14.
    if (text.size() < 20) {
      XLog::Error("LastRestorePointTime", "CreationTime incorrect", 0, text);
      continue;
    }
    DateTime local = 0;
    if (!WmiTextToLocal(text, bias, &local)) {
      XLog::Error("LastRestorePointTime", "CreationTime incorrect 2", 0, text);
      continue;
    }
    newest = std::max(newest, local);
  }
  return newest;
}

// Reads the value CreateRestorePoint stores, the 8 raw bytes of a double, copied back unchanged; a
// missing value or any size other than 8 gives 0.
DateTime FromRegistry() {
  platform::RegistryKey key;
  if (key.Open(platform::RegRoot::kLocalMachine, kLastRestorePointKey,
               platform::RegAccess::kRead) != 0) {
    XLog::Error("LastRestorePointTime", "OpenKey fail", 0, std::string(kLastRestorePointKey));
    return 0;
  }
  platform::RegValue value;
  if (key.QueryValue("LastRestorePoint", &value) != 0 || value.data.size() != 8)
    return 0;
  double time = 0;
  std::memcpy(&time, value.data.data(), 8);
  return time;
}

bool BeginEnd(std::string_view description) {
  platform::RestorePointRequest request;
  request.event_type = kBeginSystemChange;
  request.point_type = kApplicationInstall;
  request.description = std::string(description.substr(0, 63));
  platform::RestorePointStatus status;
  int32_t error = 0;
  if (!platform::SetRestorePoint(request, &status, &error)) {
    XLog::Error("CreateRestorePointReal", "SRSetRestorePoint 2 fail", error);
    return false;
  }
  // The end request reuses the begin request, adding the sequence number the begin call returned
  // in status.
  request.event_type = kEndSystemChange;
  request.sequence = status.sequence;
  if (!platform::SetRestorePoint(request, &status, &error)) {
    XLog::Error("CreateRestorePointReal", "SRSetRestorePoint 1 fail", error);
    return false;
  }
  return true;
}

}  // namespace

// Reads year, month, day, hour, minute and second from the first 14 characters as 4, 2, 2, 2, 2
// and 2 digits; the rest of the text is not looked at.
bool WmiTextToLocal(std::string_view text, int bias, DateTime* local) {
  int64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (text.size() < 14 || !TryStrToInt(text.substr(0, 4), &y) ||
      !TryStrToInt(text.substr(4, 2), &mo) || !TryStrToInt(text.substr(6, 2), &d) ||
      !TryStrToInt(text.substr(8, 2), &h) || !TryStrToInt(text.substr(10, 2), &mi) ||
      !TryStrToInt(text.substr(12, 2), &s)) {
    return false;
  }
  // The bias is in minutes and a DateTime in days, so bias / 1440.0 converts it: a bias of -120
  // adds 0.0833 days, two hours.
  DateTime value = 0;
  if (!TryEncodeDateTime({static_cast<int>(y), static_cast<int>(mo), static_cast<int>(d),
                          static_cast<int>(h), static_cast<int>(mi), static_cast<int>(s), 0},
                         &value)) {
    return false;
  }
  *local = value - bias / 1440.0;
  return true;
}

// All outputs are cleared first. The result is 0 on a failed query or no instances, -1 on an
// exception, and otherwise the property count.
int MagWmiGetInfoEx(std::string_view name_space,
                    std::string_view query,
                    std::string* error_text,
                    int* instance_count,
                    std::vector<std::vector<std::string>>* table) {
  error_text->clear();
  *instance_count = 0;
  table->clear();
  try {
    std::vector<platform::WmiInstance> instances;
    if (!platform::QueryWmi(name_space, query, &instances, error_text)) {
      XLog::Error("MagWmiGetInfoEx", "wmiObjectSet getting fail", 0, *error_text);
      return 0;
    }
    *instance_count = static_cast<int>(instances.size());
    if (instances.empty()) {
      XLog::Log("MagWmiGetInfoEx", "Instances count low: 0 " + std::string(query));
      return 0;
    }
    // Column names come from instance 0 only, while each row appends its values in its own
    // instance's order, so columns line up only while instances list their properties alike.
    std::vector<std::string> header = {"Instance"};
    for (const auto& [name, value] : instances[0])
      header.push_back(name);
    table->push_back(header);
    for (size_t i = 0; i < instances.size(); ++i) {
      std::vector<std::string> row = {std::to_string(i + 1)};
      for (const auto& [name, value] : instances[i])
        row.push_back(value);
      table->push_back(std::move(row));
    }
    const int properties = static_cast<int>(header.size()) - 1;
    if (properties <= 0)
      XLog::Error("MagWmiGetInfoEx", "Result count low");
    return properties;
  } catch (const std::exception& e) {
    XLog::Error("MagWmiGetInfoEx", std::string("Common error: ") + e.what());
    return -1;
  }
}

DateTime LastRestorePointTime() {
  DateTime newest = NewestFromWmi();
  if (newest == 0)
    newest = FromRegistry();
  return newest;
}

bool AllowCreateRestorePoint() {
  const DateTime last = LastRestorePointTime();
  // DateTime counts days, so more than 1.0 means over 24 hours; with no known point, last is 0 and
  // creation is allowed.
  const bool allow = Now() - last > 1.0;
  const std::string when = DateTimeToStr(last, UserFormatSettings());
  XLog::Log("AllowCreateRestorePoint",
            (allow ? "Allow, it was created: " : "Forbid, it was created recently: ") + when);
  return allow;
}

bool CreateRestorePointReal() {
  // While this file exists, no restore point is requested and success is reported.
  if (platform::FileExists("c:\\debug.pc"))
    return true;
  try {
    return BeginEnd("Restore point");
  } catch (const std::exception& e) {
    XLog::Error("CreateRestorePointReal", std::string("Common error: ") + e.what());
    return false;
  }
}

bool CreateRestorePoint() {
  if (!AllowCreateRestorePoint())
    return true;
  const bool created = CreateRestorePointReal();
  if (!created)
    return false;
  XLog::Log("CreateRestorePoint", "success");
  platform::RegistryKey key;
  // The time is recorded only after a successful creation; a failure to open the key is logged,
  // but the result stays true.
  if (key.Create(platform::RegRoot::kLocalMachine, kLastRestorePointKey) != 0) {
    XLog::Error("CreateRestorePoint", "OpenKey fail", 0, std::string(kLastRestorePointKey));
    return created;
  }
  const double now = Now();
  std::vector<uint8_t> bytes(8);
  std::memcpy(bytes.data(), &now, 8);
  key.SetValue("LastRestorePoint", platform::RegValue::Binary(bytes));
  return created;
}

bool CreateManualRestorePoint() {
  platform::RestorePointRequest request;
  request.description = "Tavrolin restore point";
  platform::RestorePointStatus status;
  int32_t error = 0;
  if (!platform::SetRestorePoint(request, &status, &error))
    return false;
  request.event_type = kEndSystemChange;
  request.sequence = status.sequence;
  return platform::SetRestorePoint(request, &status, &error);
}

bool RestorePointsDisabled() {
  platform::RegistryKey key;
  platform::RegValue value;
  // True only when the key opens, DisableSR reads, and its DWORD is non-zero; any failure reads as
  // enabled.
  return key.Open(platform::RegRoot::kLocalMachine, kSystemRestoreKey,
                  platform::RegAccess::kRead) == 0 &&
         key.QueryValue("DisableSR", &value) == 0 && value.AsDword() != 0;
}

}  // namespace tav
