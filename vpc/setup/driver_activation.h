// A device's new driver made active: the driver key's values, the Enum key's
// values and the device's properties, now, or at the next boot when the
// installation needs one (kept in the machine state meanwhile; the device
// node reports CM_PROB_NEED_RESTART until then).
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace tav::vpc {

class VirtualPc;

// state: "instance_id", "class_guid", "driver" (the driver key fields of a
// profile's device), "enum" (Enum key values), "properties". The driver key
// id, 0 when the device is gone.
int64_t ActivateDriver(VirtualPc& pc, const nlohmann::json& state);
void DeferActivation(VirtualPc& pc, const nlohmann::json& state);
// Activates every deferred driver (the boot); how many.
int ActivateDeferredDrivers(VirtualPc& pc);

}  // namespace tav::vpc
