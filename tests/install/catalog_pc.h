// The default PC with its sample catalog, as the installation tests run it:
// the catalog built into the PC's database, tavrolin-cli scan once, the
// packages put where a download leaves them, and tavrolin-cli install as
// real processes (with the real stub64 companion on the 64-bit PC).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/temp_machine.h"
#include "tests/tools/dbtool_run.h"

namespace tav::testing {

class CatalogPcTest : public ::testing::Test {
 protected:
  // profile: the name of a profile in data/machines.
  explicit CatalogPcTest(std::string profile = "win7-x64") : profile_(std::move(profile)) {}

  void SetUp() override;

  std::string Profile() const;
  bool Is64Bit() const { return expected_["database"]["arch"] == 64; }

  // The PC's service address answers nothing, so the scan's update fails
  // and the scan runs on the database in place, which its exit code says.
  void Scan();

  // The packages the scan offers, by file name, with a device's instance ID.
  std::map<std::string, std::string> Offered() const;

  // A package as its download leaves it: the file under its key.
  void Download(const std::string& file_name);

  // tavrolin-cli install with its questions answered by `answer`.
  ToolResult Install(const std::vector<std::string>& args, const char* answer = "--no");

  std::string Status(const std::string& file_name, const char* key) const;

  // The case of the catalog by name, and the one package it offers.
  const nlohmann::json& Case(const std::string& name) const;
  std::string PackageOf(const std::string& case_name) const;

  // The installation's own log lines from the package's record (".dul").
  std::string InstallLog(const std::string& file_name) const;
  // The program's log and the PC's setup log, whole.
  std::string ProgramLog() const;
  std::string SetupLog() const;

  // A device's per-device storage value and a value of its driver key.
  std::string Stored(const std::string& instance_id, const std::string& name) const;
  std::string DriverValue(const std::string& instance_id, const std::string& name) const;

  // A host path under the PC's native System32\drivers.
  std::string NativeDriverFile(const std::string& name) const;

  std::string profile_;
  TempFolder folder_;
  std::string catalog_, work_, work_windows_, downloads_;
  nlohmann::json expected_;
  std::unique_ptr<TempMachine> pc_;
};

// How often a text occurs in another.
size_t Occurrences(const std::string& text, const std::string& part);

}  // namespace tav::testing
