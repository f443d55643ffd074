/*
 * Finds a maker-and-model text for the computer by trying sources in a fixed order and keeping the
 * first non-empty answer. If every source fails, it falls back to the computer name. Registry
 * sources go through FromRegistry, which reads two values under one key and joins them with
 * CombineMakerAndModel. The OEM source falls back to an ini file in the system folder. The base
 * board source queries the management instrumentation and logs any exception rather than letting
 * it escape.
 */
#include "ui/pc_name.h"

#include <vector>

#include "core/folders.h"
#include "core/ini_file.h"
#include "core/log_engine.h"
#include "core/settings_access.h"
#include "core/text_utils.h"
#include "platform/system_info.h"
#include "platform/system_restore.h"

namespace tav {

namespace {

using platform::RegRoot;

// The result is empty only when both values trim to empty, which lets the caller move on to the
// next source.
std::string FromRegistry(std::string_view key,
                         std::string_view maker_value,
                         std::string_view model_value) {
  return CombineMakerAndModel(RegReadString(RegRoot::kLocalMachine, key, maker_value),
                              RegReadString(RegRoot::kLocalMachine, key, model_value));
}

std::string FromOemInformation() {
  std::string name = FromRegistry("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\OEMInformation",
                                  "Manufacturer", "Model");
  if (!name.empty())
    return name;
  // The ini file is read only when the registry pair gave nothing; its General section supplies
  // the same two fields.
  const TMemIniFile oem_info(IncludeTrailingBackslash(GetFolders().system) + "oeminfo.ini");
  return CombineMakerAndModel(oem_info.ReadString("General", "Manufacturer", ""),
                              oem_info.ReadString("General", "Model", ""));
}

// The base board counts only when the query answers without an error text
// and with exactly one instance.
std::string FromBaseBoard() {
  try {
    std::vector<platform::WmiInstance> instances;
    std::string error_text;
    const bool ok =
        platform::QueryWmi("root\\CIMV2", "SELECT Manufacturer, Product FROM Win32_BaseBoard",
                           &instances, &error_text);
    // An error text of two or more characters counts as failure even when the query itself reports
    // success.
    if (!ok || error_text.size() >= 2 || instances.size() != 1)
      return {};
    std::string maker, product;
    // Property names match in any letter case; a repeated name keeps its last value.
    for (const auto& [name, value] : instances[0]) {
      if (EqualsIgnoreCase(name, "Manufacturer"))
        maker = value;
      else if (EqualsIgnoreCase(name, "Product"))
        product = value;
    }
    return CombineMakerAndModel(maker, product);
  } catch (const std::exception& e) {
    XLog::Error("GetPCName", std::string("Common error: ") + e.what());
    return {};
  }
}

}  // namespace

std::string CombineMakerAndModel(std::string_view maker, std::string_view model) {
  const std::string m = Trim(maker);
  const std::string p = Trim(model);
  if (m.empty())
    return p;
  if (p.empty())
    return m;
  // Example: maker "Dell" with model "DELL Latitude" gives "DELL Latitude", because the folded
  // model contains the folded maker; maker "HP" with model "Pavilion" gives "HP - Pavilion".
  if (FoldCase(p).find(FoldCase(m)) != std::string::npos)
    return p;
  return m + " - " + p;
}

std::string GetPCName() {
  // The unary plus turns each capture-less lambda into a plain function pointer, so all four share
  // one type in the list; list order sets the priority.
  for (auto source : {+[] { return FromOemInformation(); },
                      +[] {
                        return FromRegistry("HARDWARE\\DESCRIPTION\\System\\BIOS",
                                            "SystemManufacturer", "SystemProductName");
                      },
                      +[] {
                        return FromRegistry("SYSTEM\\ControlSet001\\Control\\SystemInformation",
                                            "SystemManufacturer", "SystemProductName");
                      },
                      +[] { return FromBaseBoard(); }}) {
    std::string name = source();
    if (!name.empty())
      return name;
  }
  return platform::GetComputerName();
}

}  // namespace tav
