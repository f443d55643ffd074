// tavrolin-vpc device list | show ID | add FILE|- | remove ID |
//                    set ID [--present 0|1] [--status N] [--problem N]
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/text.h"
#include "tools/vpc/commands.h"
#include "tools/vpc/console.h"
#include "tools/vpc/host_file.h"
#include "vpc/current_pc.h"
#include "vpc/devices/device_description.h"
#include "vpc/devices/device_nodes.h"
#include "vpc/devices/device_status.h"
#include "vpc/devices/device_tree.h"
#include "vpc/machine_transaction.h"
#include "vpc/registry/registry_store.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc_tool {

namespace {

// Reports a failed device subcommand on stderr and gives exit code 1, which differs from the usage
// exit code.
int Fail(const std::string& message) {
  PrintErrorLine("tavrolin-vpc: device " + message);
  return 1;
}

// Eight uppercase hex digits after 0x; for example, 22 becomes 0x00000016. The 16-byte buffer
// holds those ten characters plus the terminator.
std::string Hex8(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// An absent node shows only "absent"; a present one shows its status in hex and its problem in
// decimal, for example "present status=0x0180200A problem=0".
std::string StateText(const vpc::DeviceNode& node) {
  if (!node.present)
    return "absent";
  return "present status=" + Hex8(node.status) + " problem=" + std::to_string(node.problem);
}

// Any failed lookup, or a value that is not a plain string, gives an empty string, so callers can
// fall back to another value.
std::string EnumText(vpc::RegistryStore& store, int64_t key, std::string_view name) {
  platform::RegValue value;
  return store.GetValue(key, name, &value) == 0 && value.type == platform::RegType::kSz
             ? value.AsString()
             : std::string();
}

// One line per device the PC enumerates: instance ID, class, state and the
// name Device Manager shows, separated by tabs.
int List(const Args& args) {
  if (!args.empty())
    return UsageError("device list takes no arguments");
  vpc::VirtualPc& pc = vpc::CurrentPc::Get();
  vpc::RegistryStore store(pc);
  for (const vpc::DeviceNode& node : vpc::ListDeviceNodes(&pc)) {
    int64_t key = 0;
    // Nodes that have no key under the machine's Enum path are skipped and not listed.
    if (store.FindKey(vpc::RegistryStore::RootId(platform::RegRoot::kLocalMachine),
                      std::string(vpc::kEnumPath) + node.instance_id, &key) != 0) {
      continue;
    }
    std::string name = EnumText(store, key, "FriendlyName");
    // FriendlyName wins and DeviceDesc is the fallback; the name column may still end up empty.
    if (name.empty())
      name = EnumText(store, key, "DeviceDesc");
    std::string setup_class = EnumText(store, key, "Class");
    // A dash keeps the class column filled, so the columns between tabs stay in place.
    if (setup_class.empty())
      setup_class = "-";
    PrintLine(node.instance_id + "\t" + setup_class + "\t" + StateText(node) + "\t" + name);
  }
  return 0;
}

int Show(const Args& args) {
  if (args.size() != 1)
    return UsageError("device show takes one instance ID");
  const nlohmann::json device = vpc::DescribeDevice(&vpc::CurrentPc::Get(), args[0]);
  // DescribeDevice gives null for an unknown instance ID.
  if (device.is_null())
    return Fail("show: no device " + args[0]);
  PrintLine(device.dump(2));
  return 0;
}

int Add(const Args& args) {
  if (args.size() != 1)
    return UsageError("device add takes one JSON file, or - for standard input");
  std::string text;
  if (args[0] == "-") {
    // Reads all of standard input up to end of file.
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else if (!ReadHostFile(args[0], &text)) {
    return Fail("add: cannot read " + args[0]);
  }
  // Parsed with exceptions turned off, so malformed text gives a discarded value instead of
  // throwing.
  const nlohmann::json input = nlohmann::json::parse(text, nullptr, false);
  if (input.is_discarded())
    return Fail("add: " + (args[0] == "-" ? std::string("the input") : args[0]) +
                " is not valid JSON");
  if (!input.is_object() && !input.is_array())
    return Fail("add: give a device (a JSON object) or a list of devices");
  // A single object is wrapped in a one-element array, so both forms go through the same loop.
  const nlohmann::json devices = input.is_array() ? input : nlohmann::json::array({input});
  vpc::VirtualPc& pc = vpc::CurrentPc::Get();
  // A list goes in whole or not at all.
  vpc::MachineTransaction transaction(pc);
  for (const auto& device : devices) {
    std::string error;
    // Returning here skips Commit below, which is how the devices already added from the list are
    // dropped.
    if (!vpc::AddDevice(&pc, device, &error))
      return Fail("add: " + error);
  }
  transaction.Commit();
  // Counts the array's elements, for example "Added 1 device" or "Added 3 devices".
  PrintLine("Added " + std::to_string(devices.size()) +
            (devices.size() == 1 ? " device" : " devices"));
  return 0;
}

int Remove(const Args& args) {
  if (args.size() != 1)
    return UsageError("device remove takes one instance ID");
  std::string error;
  if (!vpc::RemoveDevice(&vpc::CurrentPc::Get(), args[0], &error))
    return Fail("remove: " + error);
  PrintLine("Removed " + args[0]);
  return 0;
}

// Accepts decimal with up to 10 digits, or 0x/0X hex with up to 8, and checks every character
// before stoull so that it cannot throw. "4294967296" passes the length check but exceeds
// 0xFFFFFFFF, so it is refused.
bool ParseNumber(const std::string& text, uint32_t* value) {
  // A bare "0x" is not taken as hex, and it then fails the decimal digit check.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  if (digits.empty() || digits.size() > (hex ? 8u : 10u) ||
      digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") !=
          std::string::npos) {
    return false;
  }
  const unsigned long long n = std::stoull(digits, nullptr, hex ? 16 : 10);
  if (n > 0xFFFFFFFFull)
    return false;
  *value = static_cast<uint32_t>(n);
  return true;
}

int Set(const Args& args) {
  // The instance ID must come first; an option in its place is a usage error.
  if (args.empty() || args[0].rfind("-", 0) == 0)
    return UsageError("device set needs an instance ID");
  bool has_present = false, has_status = false, has_problem = false;
  bool present = true;
  uint32_t status = 0, problem = 0;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option != "--present" && option != "--status" && option != "--problem")
      return UsageError("device set: unknown option \"" + option + "\"");
    // Each option takes the next argument as its value; a repeated option overwrites the earlier
    // value.
    if (++i >= args.size())
      return UsageError("device set: " + option + " needs a value");
    const std::string& value = args[i];
    if (option == "--present") {
      if (value != "0" && value != "1")
        return UsageError("device set: --present takes 0 or 1");
      has_present = true;
      present = value == "1";
    } else if (!ParseNumber(value, option == "--status" ? &status : &problem)) {
      return UsageError("device set: " + option + " takes a number such as 22 or 0x0180200A");
    } else {
      (option == "--status" ? has_status : has_problem) = true;
    }
  }
  if (!has_present && !has_status && !has_problem)
    return UsageError("device set needs --present, --status or --problem");
  vpc::VirtualPc& pc = vpc::CurrentPc::Get();
  // The node is read, changed and written back whole, so the fields not given keep their stored
  // values.
  vpc::DeviceNode node;
  if (!vpc::FindDeviceNode(&pc, args[0], &node))
    return Fail("set: no device " + args[0]);
  // Giving only --problem derives a matching status from the node's current status, its old
  // problem and the new problem. An explicit --status is assigned after that and always wins.
  if (has_problem && !has_status)
    node.status = vpc::StatusForProblem(node.status, node.problem, problem);
  if (has_status)
    node.status = status;
  if (has_problem)
    node.problem = problem;
  if (has_present)
    node.present = present;
  std::string error;
  if (!vpc::SetDeviceNode(&pc, node, &error))
    return Fail("set: " + error);
  PrintLine(node.instance_id + "\t" + StateText(node));
  return 0;
}

}  // namespace

// Dispatches on the first argument, which is case-sensitive, and passes the remaining arguments to
// the subcommand.
int RunDevice(const Args& args) {
  if (args.empty())
    return UsageError("device needs list, show, add, remove or set");
  const Args rest(args.begin() + 1, args.end());
  if (args[0] == "list")
    return List(rest);
  if (args[0] == "show")
    return Show(rest);
  if (args[0] == "add")
    return Add(rest);
  if (args[0] == "remove")
    return Remove(rest);
  if (args[0] == "set")
    return Set(rest);
  return UsageError("device: unknown subcommand \"" + args[0] + "\"");
}

}  // namespace tav::vpc_tool
