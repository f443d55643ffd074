// Changes to a virtual PC made all or nothing, and reads made as one
// snapshot. Both cover whatever the machine database keeps: the registry,
// the device nodes, the tasks, the machine state.
#pragma once

#include <cstdint>

namespace tav::vpc {

class MachineDatabase;
class VirtualPc;

// The changes made while the object lives stay only when Commit() is called;
// otherwise the destructor takes them back. A transaction begun inside
// another joins it: only the outermost commits or takes back, so a failure
// deep inside an import undoes the whole import. The process's other
// threads wait for the database meanwhile; other processes see the
// changes once committed.
class MachineTransaction {
 public:
  explicit MachineTransaction(VirtualPc& pc);
  ~MachineTransaction();
  MachineTransaction(const MachineTransaction&) = delete;
  MachineTransaction& operator=(const MachineTransaction&) = delete;

  void Commit();

 private:
  MachineDatabase& database_;
  bool done_ = false;
};

// Reads of several statements as one snapshot, under one lock of the machine
// database instead of one each (a registry path of seven keys is eight
// lookups). Only reads may run inside; within a transaction it adds none.
class MachineReadScope {
 public:
  explicit MachineReadScope(VirtualPc& pc);
  ~MachineReadScope();
  MachineReadScope(const MachineReadScope&) = delete;
  MachineReadScope& operator=(const MachineReadScope&) = delete;

 private:
  MachineDatabase& database_;
  bool began_ = false;
};

// The snapshot the calling thread reads in: a number that stays the same
// while one outermost MachineReadScope of this thread lives and nothing was
// changed through it, 0 otherwise (no scope, a transaction, a change; another
// thread's scope is waited for). What was read under a number may be answered
// again from memory while the number stays the same: nothing can have changed.
uint64_t CurrentReadSnapshot(VirtualPc& pc);

}  // namespace tav::vpc
