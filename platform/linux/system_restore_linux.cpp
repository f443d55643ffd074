/*
 * Serves restore-point creation and a narrow set of WMI queries from the current virtual PC.
 * SetRestorePoint forwards to the PC's restore points and copies the store's status code into both
 * the status and the error.
 */
#include "platform/system_restore.h"

#include "platform/system_info.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "vpc/current_pc.h"
#include "vpc/setup/restore_points.h"
#include "vpc/virtual_pc.h"

namespace tav::platform {

bool SetRestorePoint(const RestorePointRequest& request,
                     RestorePointStatus* status,
                     int32_t* error) {
  uint32_t code = 0;
  const bool ok =
      vpc::SetRestorePoint(vpc::CurrentPc::Get(), request.event_type, request.point_type,
                           request.sequence, request.description, &status->sequence, &code);
  status->status = code;
  *error = static_cast<int32_t>(code);
  return ok;
}

bool QueryWmi(std::string_view name_space,
              std::string_view query,
              std::vector<WmiInstance>* instances,
              std::string* error_text) {
  // The output is cleared first, so a failed query returns no instances.
  instances->clear();
  // The base board is the PC's maker and model as its profile names them.
  if (EqualsIgnoreCase(name_space, "root\\CIMV2") &&
      FoldCase(query).find(FoldCase("FROM Win32_BaseBoard")) != std::string::npos) {
    instances->push_back(
        {{"Manufacturer", GetSystemManufacturer()}, {"Product", GetSystemModel()}});
    return true;
  }
  // The restore class is accepted only as the exact query text or the bare class name, ignoring
  // case.
  const bool restore_class = EqualsIgnoreCase(query, "SELECT * FROM SystemRestore") ||
                             EqualsIgnoreCase(query, "SystemRestore");
  if (!EqualsIgnoreCase(name_space, "root\\default") || !restore_class) {
    *error_text = "0x80041010";  // WBEM_E_INVALID_CLASS
    return false;
  }
  for (const vpc::RestorePoint& p : vpc::ListRestorePoints(vpc::CurrentPc::Get())) {
    // EventType is reported as the fixed string "100" for every point.
    instances->push_back({{"CreationTime", vpc::WmiDateTime(p.creation_time)},
                          {"Description", p.description},
                          {"EventType", "100"},
                          {"RestorePointType", std::to_string(p.type)},
                          {"SequenceNumber", std::to_string(p.sequence)}});
  }
  return true;
}

}  // namespace tav::platform
