// The device nodes of a virtual PC: what Windows keeps in the kernel for
// each device it knows (present or not, status flags, problem code, install
// state, device object name), in enumeration order. A node's device is
// described by its Enum key in the registry (device_tree.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tav::vpc {

class VirtualPc;

struct DeviceNode {
  std::string instance_id;
  uint32_t ordinal = 0;  // the device-node handle
  bool present = false;
  uint32_t status = 0;
  uint32_t problem = 0;
  uint32_t install_state = 0;
  std::string physical_name;
};

// Every device the PC knows, in enumeration order.
std::vector<DeviceNode> ListDeviceNodes(VirtualPc* pc);
bool FindDeviceNode(VirtualPc* pc, std::string_view instance_id, DeviceNode* node);
bool FindDeviceNodeByOrdinal(VirtualPc* pc, uint32_t ordinal, DeviceNode* node);
// Adds a node (at the end of the enumeration order) or changes the one of
// that instance ID; false with the database's reason.
bool SetDeviceNode(VirtualPc* pc, const DeviceNode& node, std::string* error);
void RemoveDeviceNode(VirtualPc* pc, std::string_view instance_id);

// The device object name Windows gives a new node of that ordinal.
std::string DefaultPhysicalName(VirtualPc* pc, const std::string& instance_id, uint32_t ordinal);

}  // namespace tav::vpc
