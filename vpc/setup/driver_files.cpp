/*
 * Builds the driver files a profile's devices imply, as a map from Windows path to content.
 * Collect walks the device tree and groups each device's driver fields by lower-cased INF name
 * into an Inf record. DriverFilesOf then renders each Inf with InfText and adds a generated .sys
 * for each section with a service, plus a catalogue and co-installer for third-party INF names.
 * Content comes from names alone, so the same profile yields the same bytes on every run.
 */
#include "vpc/setup/driver_files.h"

#include <algorithm>
#include <vector>

namespace tav::vpc {

namespace {

// The co-installer third-party driver packages of the time carried.
constexpr const char* kCoInstaller = "WdfCoInstaller01009.dll";
// Folder appended to the Windows directory; each third-party INF's .cat file is placed here.
constexpr const char* kCatRoot = "\\System32\\CatRoot\\{F750E6C3-38EE-11D1-85E5-00C04FC295EE}\\";

// A device an INF's model list names, and the install section it uses.
struct Model {
  std::string description;
  std::string device_id;
  std::string section;
};

struct InfSection {
  std::string name;
  std::string service;  // empty: no driver of its own
};

// The summary fields come from the first device naming this INF; later devices only add models and
// sections.
struct Inf {
  std::string class_name, provider, date, version;
  std::vector<Model> models;
  std::vector<InfSection> sections;  // each once, in the order first met
};

// Only an all-lower or all-upper "oem" prefix counts, and the name must be longer than it:
// "oem3.inf" is third-party, "oem" alone is not.
bool IsThirdParty(const std::string& inf) {
  return inf.size() > 3 && (inf.compare(0, 3, "oem") == 0 || inf.compare(0, 3, "OEM") == 0);
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// "2006-06-21" as an INF writes it: "06/21/2006".
std::string InfDate(const std::string& date) {
  // Text that is not exactly ten characters long is passed through unchanged.
  if (date.size() != 10)
    return date;
  return date.substr(5, 2) + "/" + date.substr(8, 2) + "/" + date.substr(0, 4);
}

// Recurses into "children"; a device with no driver or an empty "inf_path" adds nothing itself,
// but its children are still visited.
void Collect(const nlohmann::json& devices, std::map<std::string, Inf>* infs) {
  for (const nlohmann::json& device : devices) {
    if (const auto driver = device.find("driver"); driver != device.end()) {
      const std::string inf_name = Lower(driver->value("inf_path", ""));
      if (!inf_name.empty()) {
        Inf& inf = (*infs)[inf_name];
        // Sections stay empty only until the first device of this INF is handled, so the summary
        // is filled once.
        if (inf.sections.empty()) {
          inf.class_name = device.value("class", "");
          inf.provider = driver->value("provider", "");
          inf.date = driver->value("date", "");
          inf.version = driver->value("version", "");
        }
        std::string section = driver->value("inf_section", "");
        if (section.empty())
          section = "Install";
        const Model model{driver->value("description", device.value("description", "")),
                          driver->value("matching_device_id", ""), section};
        // A model is a duplicate only when both section and device ID match an earlier one.
        bool listed = false;
        for (const Model& m : inf.models)
          listed = listed || (m.section == model.section && m.device_id == model.device_id);
        if (!listed)
          inf.models.push_back(model);
        bool known = false;
        for (const InfSection& s : inf.sections)
          known = known || s.name == section;
        // A section keeps the lower-cased service of the first device that uses it.
        if (!known)
          inf.sections.push_back({section, Lower(device.value("service", ""))});
      }
    }
    if (const auto children = device.find("children"); children != device.end())
      Collect(*children, infs);
  }
}

std::string InfText(const std::string& name, const Inf& inf, bool is_64bit) {
  const bool third_party = IsThirdParty(name);
  // With no dot, rfind gives npos and the whole name becomes the stem.
  const std::string stem = name.substr(0, name.rfind('.'));
  const std::string models = is_64bit ? "Models.NTamd64" : "Models";
  std::string text =
      "; " + name + "\r\n\r\n[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=" + inf.class_name +
      "\r\nProvider=%Provider%\r\nDriverVer=" + InfDate(inf.date) + "," + inf.version + "\r\n";
  text += third_party ? "CatalogFile=" + stem + ".cat\r\n" : "LayoutFile=layout.inf\r\n";
  text += "\r\n[DestinationDirs]\r\nDefaultDestDir=12\r\n";
  if (third_party)
    text += "CoInstaller_CopyFiles=11\r\n";
  text += "\r\n[Manufacturer]\r\n%Provider%=Models" + std::string(is_64bit ? ",NTamd64" : "") +
          "\r\n\r\n[" + models + "]\r\n";
  // Tokens are numbered by model position, and the Strings section uses the same indices, so
  // %DeviceN% resolves to that model's description.
  for (size_t i = 0; i < inf.models.size(); ++i) {
    text += "%Device" + std::to_string(i) + "%=" + inf.models[i].section + "," +
            inf.models[i].device_id + "\r\n";
  }
  std::vector<std::string> files;
  for (const InfSection& s : inf.sections) {
    text += "\r\n[" + s.name + "]\r\n";
    if (!s.service.empty())
      text += "CopyFiles=" + s.name + ".CopyFiles\r\n";
    text += "\r\n[" + s.name + ".Services]\r\n";
    // A section without a service gets a bare AddService line and no copy, service or co-installer
    // sections.
    if (s.service.empty()) {
      text += "AddService=,2\r\n";
      continue;
    }
    text += "AddService=" + s.service + ",0x00000002," + s.name + ".Service\r\n\r\n[" + s.name +
            ".Service]\r\nServiceType=1\r\nStartType=3\r\nServiceBinary=%12%\\" + s.service +
            ".sys\r\n\r\n[" + s.name + ".CopyFiles]\r\n" + s.service + ".sys,,,0x00000100\r\n";
    if (third_party) {
      text += "\r\n[" + s.name +
              ".CoInstallers]\r\nAddReg=CoInstaller_AddReg\r\n"
              "CopyFiles=CoInstaller_CopyFiles\r\n";
    }
    // Several sections may share one service; its .sys is listed once in SourceDisksFiles.
    if (std::find(files.begin(), files.end(), s.service + ".sys") == files.end())
      files.push_back(s.service + ".sys");
  }
  if (third_party) {
    text += std::string("\r\n[CoInstaller_CopyFiles]\r\n") + kCoInstaller +
            "\r\n\r\n[CoInstaller_AddReg]\r\nHKR,,CoInstallers32,0x00010000,\"" + kCoInstaller +
            ",WdfCoInstaller\"\r\n";
    files.push_back(kCoInstaller);
  }
  text += "\r\n[SourceDisksFiles]\r\n";
  for (const std::string& file : files)
    text += file + "=1\r\n";
  text += "\r\n[Strings]\r\nProvider=\"" + inf.provider + "\"\r\n";
  for (size_t i = 0; i < inf.models.size(); ++i)
    text += "Device" + std::to_string(i) + "=\"" + inf.models[i].description + "\"\r\n";
  return text;
}

// A file's content: a program header and its name, 2 to 9 kilobytes long
// (the same for a name on every machine).
std::string FileContent(const std::string& name) {
  std::string content = "MZ driver file " + name + " of the virtual PC\r\n";
  size_t sum = 0;
  // Wrapping hash of the name: "a" gives 97, 97 % 8 is 1, so the content is 2048 + 1024 = 3072
  // bytes.
  for (unsigned char c : name)
    sum = sum * 31 + c;
  const size_t size = 2048 + (sum % 8) * 1024;
  while (content.size() < size)
    content += name;
  content.resize(size);
  return content;
}

}  // namespace

std::map<std::string, std::string> DriverFilesOf(const nlohmann::json& profile,
                                                 const std::string& windows_dir,
                                                 bool is_64bit) {
  std::map<std::string, Inf> infs;
  Collect(profile.value("devices", nlohmann::json::array()), &infs);
  std::map<std::string, std::string> files;
  // Paths are map keys, so a file named by several INFs is written once; its content depends only
  // on the file name, so the result is the same.
  for (const auto& [name, inf] : infs) {
    files[windows_dir + "\\inf\\" + name] = InfText(name, inf, is_64bit);
    for (const InfSection& s : inf.sections) {
      if (!s.service.empty()) {
        const std::string file = s.service + ".sys";
        files[windows_dir + "\\System32\\drivers\\" + file] = FileContent(file);
      }
    }
    if (IsThirdParty(name)) {
      const std::string cat = name.substr(0, name.rfind('.')) + ".cat";
      files[windows_dir + kCatRoot + cat] = FileContent(cat);
      files[windows_dir + "\\System32\\" + kCoInstaller] = FileContent(kCoInstaller);
    }
  }
  return files;
}

}  // namespace tav::vpc
