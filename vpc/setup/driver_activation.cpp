/*
 * Activates a driver for a device node of the virtual PC, either at once or after the next
 * restart. ActivateDriver reads a JSON state (instance_id, class_guid, driver, enum, properties),
 * writes the driver key, points the device's Driver value at it and clears a need-restart problem,
 * all in one transaction. DeferActivation instead appends the state to a JSON array held in the
 * machine state and marks the node as needing a restart. ActivateDeferredDrivers later replays
 * that list through ActivateDriver and then empties it.
 */
#include "vpc/setup/driver_activation.h"

#include "platform/text.h"
#include "vpc/devices/device_nodes.h"
#include "vpc/devices/device_properties.h"
#include "vpc/devices/device_registry.h"
#include "vpc/devices/device_status.h"
#include "vpc/devices/device_tree.h"
#include "vpc/devices/setup_classes.h"
#include "vpc/machine_transaction.h"
#include "vpc/registry/registry_store.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

using platform::RegValue;

namespace {

constexpr std::string_view kDeferredState = "deferred_driver_activations";
constexpr uint32_t kProblemNeedRestart = 14;  // CM_PROB_NEED_RESTART

// The device node's problem code, its status flags following it.
void SetNodeProblem(VirtualPc& pc, const std::string& instance_id, uint32_t problem) {
  DeviceNode node;
  if (!FindDeviceNode(&pc, instance_id, &node) || node.problem == problem)
    return;
  node.status = StatusForProblem(node.status, node.problem, problem);
  node.problem = problem;
  std::string error;
  SetDeviceNode(&pc, node, &error);
}

// The device's driver key when it is of the class, else a new one.
std::string DriverKeyFor(RegistryStore& store, int64_t device_key, const std::string& class_guid) {
  RegValue value;
  // A zero result means the device already has a Driver value. That value is reused when it starts
  // with class_guid, compared case-folded, and has more after it: with class "{C}", "{C}\0002" is
  // kept, while a value of another class gets a new key.
  if (store.GetValue(device_key, "Driver", &value) == 0) {
    const std::string key = value.AsString();
    if (key.size() > class_guid.size() &&
        EqualsFolded(key.substr(0, class_guid.size()), class_guid))
      return key;
  }
  return class_guid + "\\" + NextDriverKey(store, class_guid);
}

}  // namespace

// Returns the id of the driver's class key, or 0 when the device key is missing or WriteDriverKey
// fails; those early returns skip Commit.
int64_t ActivateDriver(VirtualPc& pc, const nlohmann::json& state) {
  MachineTransaction transaction(pc);
  RegistryStore store(pc);
  const std::string instance_id = state.value("instance_id", "");
  const int64_t device_key = FindPath(store, std::string(kEnumPath) + instance_id);
  if (device_key == 0)
    return 0;
  const std::string class_guid = state.value("class_guid", "");
  const std::string driver_key = DriverKeyFor(store, device_key, class_guid);
  std::string error;
  if (!WriteDriverKey(pc, store, driver_key, state["driver"], &error))
    return 0;
  // Only non-empty string entries of "enum" are copied onto the device key; entries of other types
  // are ignored.
  for (const auto& [name, value] : state["enum"].items()) {
    if (value.is_string() && !value.get<std::string>().empty())
      store.SetValue(device_key, name, RegValue::String(value.get<std::string>()));
  }
  store.SetValue(device_key, "Driver", RegValue::String(driver_key));
  // Properties are written only when the machine's major version is 6 or more, and their error is
  // not checked.
  if (pc.facts().major >= 6)
    WriteProperties(pc, store, device_key, state["properties"], &error);
  DeviceNode node;
  if (FindDeviceNode(&pc, instance_id, &node) && node.problem == kProblemNeedRestart)
    SetNodeProblem(pc, instance_id, 0);
  transaction.Commit();
  return FindPath(store, std::string(kClassPath) + driver_key);
}

void DeferActivation(VirtualPc& pc, const nlohmann::json& state) {
  MachineTransaction transaction(pc);
  // Parsing without exceptions gives a discarded value for empty or malformed text; that is not an
  // array, so the list starts over empty.
  nlohmann::json deferred = nlohmann::json::parse(pc.State(kDeferredState), nullptr, false);
  if (!deferred.is_array())
    deferred = nlohmann::json::array();
  deferred.push_back(state);
  pc.SetState(kDeferredState, deferred.dump());
  // Until the restart the device reports that it needs one.
  SetNodeProblem(pc, state.value("instance_id", ""), kProblemNeedRestart);
  transaction.Commit();
}

int ActivateDeferredDrivers(VirtualPc& pc) {
  MachineTransaction transaction(pc);
  const nlohmann::json deferred = nlohmann::json::parse(pc.State(kDeferredState), nullptr, false);
  int count = 0;
  if (deferred.is_array()) {
    for (const nlohmann::json& state : deferred)
      count += ActivateDriver(pc, state) != 0 ? 1 : 0;
  }
  // The list is emptied whatever each activation returned, so entries that gave 0 are not kept for
  // another try.
  pc.SetState(kDeferredState, "");
  transaction.Commit();
  return count;
}

}  // namespace tav::vpc
