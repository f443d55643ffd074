// The profile reader (machine.json) on any text: a clear refusal or a PC's
// facts, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "vpc/machine_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const nlohmann::json profile = nlohmann::json::parse(data, data + size, nullptr, false);
  tav::vpc::MachineFacts facts;
  std::string error;
  tav::vpc::ParseMachineFacts(profile, &facts, &error);
  return 0;
}
