// A sample driver package as the catalog generator plans it, and its files:
// INFs in real INF syntax (strings, quotes, comments, copy sections,
// services, decorated models), the small dummy files their CopyFiles name,
// and, for an installer package, a setup program.
#pragma once

#include <string>
#include <vector>

#include "tools/dbtool/package_archive.h"

namespace tav::dbtool {

struct SampleModel {
  std::string description;
  std::vector<std::string> ids;  // hardware ID first
};

struct SampleManufacturer {
  std::string name;
  std::vector<SampleModel> models;
};

struct SampleInf {
  std::string path;  // inside the package
  std::string provider;
  std::string class_name, class_guid;
  std::string date;  // "yyyy-mm-dd"
  std::string version;
  std::string service;     // names the .sys and .dll files
  std::string decoration;  // "NTamd64", "NTx86.6.1", ...
  std::vector<SampleManufacturer> manufacturers;
  bool utf16 = false;
  // Signed: "CatalogFile" names the package's catalogue. An unsigned INF
  // has neither.
  bool catalog = true;
  // Further driver files (service names) the install section copies beside
  // the service's own.
  std::vector<std::string> more_services;
  // A [DefaultInstall] section for the platform that copies the driver
  // files, as vendors add for installing by a right-click.
  bool default_install = false;
};

// A program of an installer package: a script of the scripted setup
// program (tools/fixture_setup), which the virtual PC runs.
struct SampleProgram {
  std::string path;  // inside the package
  std::string script;
};

struct SamplePackage {
  std::string file_name;
  std::string description;
  std::vector<SampleInf> infs;
  std::vector<SampleProgram> programs;
  std::string installer;  // the metadata's installer; empty: found by its name
};

// The files of an INF's folder that installing it needs (the INF, its
// catalogue, the service's files), "/" separators.
std::vector<std::string> InfFiles(const SampleInf& inf);

std::string InfText(const SampleInf& inf);
// Every file of the package, in a fixed order.
std::vector<ArchiveItem> PackageItems(const SamplePackage& package);

}  // namespace tav::dbtool
