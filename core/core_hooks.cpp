#include "core/core_hooks.h"

namespace tav {

namespace {

// Never destroyed: a worker may start a report while the process ends.
CoreHooks& State() {
  static CoreHooks* hooks = new CoreHooks;
  return *hooks;
}

}  // namespace

void SetCoreHooks(CoreHooks hooks) {
  State() = std::move(hooks);
}

const CoreHooks& GetCoreHooks() {
  return State();
}

}  // namespace tav
