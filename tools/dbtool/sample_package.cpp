/*
 * Builds the files of a planned sample driver package. InfText writes a SampleInf as INF text with
 * CRLF line ends, InfFiles lists the files its folder needs, and PackageItems emits the setup
 * programs, then each INF followed by dummy content for the other files of its folder. Display
 * texts are gathered into a [Strings] section while the body is built and appended at its end,
 * with tokens numbered by manufacturer and model. Each INF is written as UTF-16LE with a BOM when
 * asked, as plain bytes when all ASCII, and otherwise as UTF-8 with a BOM.
 */
#include "tools/dbtool/sample_package.h"

#include <algorithm>

#include "core/text_utils.h"

namespace tav::dbtool {

namespace {

// A text as an INF string value: in double quotes (so that ";" starts no
// comment and a trailing "\" continues no line), its quotes doubled.
std::string Quoted(const std::string& text) {
  // Example: the text say "x" becomes "say ""x""" with the outer quotes added.
  return "\"" + ReplaceAll(text, "\"", "\"\"") + "\"";
}

// A field written bare when INF syntax lets it stand so, else quoted.
std::string Field(const std::string& text) {
  // An empty text is always quoted, giving "". A text starting or ending with a space, ending with
  // a backslash, or containing any of ; " % , = is quoted too.
  const bool bare = !text.empty() && text.find_first_of(";\"%,=") == std::string::npos &&
                    text.back() != '\\' && text.front() != ' ' && text.back() != ' ';
  return bare ? text : Quoted(text);
}

// "2014-03-21" as DriverVer writes it: "03/21/2014".
std::string InfDate(const std::string& date) {
  // Picks fixed positions, so the date must be exactly "yyyy-mm-dd". The positions are 5 for the
  // month, 8 for the day and 0 for the year.
  return date.substr(5, 2) + "/" + date.substr(8, 2) + "/" + date.substr(0, 4);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Unlike a plain file name, the extension is dropped: "drv/net.inf" gives "net". A name without
  // a dot stays whole, since substr takes npos as "to the end".
  return name.substr(0, name.rfind('.'));
}

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  // The trailing slash is kept so callers can append a file name directly. A path at the root
  // gives "".
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string Utf16File(const std::string& text) {
  // The FF FE byte-order mark comes first, then each UTF-16 code unit with its low byte first
  // (little-endian).
  std::string bytes = "\xFF\xFE";
  for (char16_t c : Utf8ToUtf16(text)) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

std::string ManufacturerLines(const SampleInf& inf, std::string* strings) {
  std::string manufacturer = "[Manufacturer]\r\n";
  std::string models;
  for (size_t m = 0; m < inf.manufacturers.size(); ++m) {
    const SampleManufacturer& maker = inf.manufacturers[m];
    const std::string token = "Mfg" + std::to_string(m);
    const std::string section = "Models" + std::to_string(m);
    // Manufacturer m gets token Mfg<m> and section Models<m>. The same decoration appears on the
    // manufacturer line and in the model section header, so the section is found for that
    // platform.
    manufacturer += "%" + token + "% = " + section + ", " + inf.decoration + "\r\n";
    *strings += token + " = " + Quoted(maker.name) + "\r\n";
    models += "\r\n[" + section + "." + inf.decoration + "]\r\n";
    for (size_t k = 0; k < maker.models.size(); ++k) {
      // Model k of manufacturer m gets token Device<m>_<k>, whose description goes into [Strings].
      const std::string device = "Device" + std::to_string(m) + "_" + std::to_string(k);
      models += "%" + device + "% = Install";
      for (size_t i = 0; i < maker.models[k].ids.size(); ++i) {
        // Long lines go on with a continuation, as vendors write them.
        models += i == 1 ? ", \\\r\n    " : ", ";
        models += Field(maker.models[k].ids[i]);
      }
      models += "\r\n";
      *strings += device + " = " + Quoted(maker.models[k].description) + "\r\n";
    }
  }
  return manufacturer + models;
}

}  // namespace

std::string InfText(const SampleInf& inf) {
  const std::string base = BaseName(inf.path);
  // Provider comes first in [Strings]. ManufacturerLines adds the device and manufacturer texts,
  // DiskName and ServiceName are added last, and the section is appended after the whole body.
  std::string strings = "\r\n[Strings]\r\nProvider = " + Quoted(inf.provider) + "\r\n";
  std::string text = "; " + base +
                     ".inf: sample driver package of the test catalog\r\n"
                     "; Installs the " +
                     inf.service +
                     " driver service.\r\n\r\n"
                     "[Version]\r\n"
                     "Signature   = \"$Windows NT$\"\r\n"
                     "Class       = " +
                     Field(inf.class_name) +
                     "\r\n"
                     "ClassGuid   = " +
                     inf.class_guid +
                     "\r\n"
                     "Provider    = %Provider%\r\n";
  if (inf.catalog)
    text += "CatalogFile = " + base + ".cat\r\n";
  text += "DriverVer   = " + InfDate(inf.date) + "," + inf.version +
          "   ; mm/dd/yyyy,version\r\n\r\n"
          "[SourceDisksNames]\r\n1 = %DiskName%,,,\"\"\r\n\r\n"
          "[SourceDisksFiles]\r\n" +
          inf.service + ".sys = 1\r\n" + inf.service + ".dll = 1\r\n";
  for (const std::string& more : inf.more_services)
    text += more + ".sys = 1\r\n";
  text += "\r\n[DestinationDirs]\r\nDefaultDestDir = 12\r\nTools.Copy     = 11\r\n\r\n" +
          ManufacturerLines(inf, &strings) +
          "\r\n[Install.NT]\r\nCopyFiles = Driver.Copy, Tools.Copy\r\n\r\n"
          "[Install.NT.Services]\r\nAddService = " +
          inf.service +
          ", 0x00000002, Service.Install\r\n\r\n"
          "[Service.Install]\r\n"
          "DisplayName   = %ServiceName%\r\n"
          "ServiceType   = 1   ; SERVICE_KERNEL_DRIVER\r\n"
          "StartType     = 3   ; SERVICE_DEMAND_START\r\n"
          "ErrorControl  = 1\r\n"
          "ServiceBinary = %12%\\" +
          inf.service +
          ".sys\r\n\r\n"
          "[Driver.Copy]\r\n" +
          inf.service + ".sys,,,0x00000004\r\n";
  for (const std::string& more : inf.more_services)
    text += more + ".sys,,,0x00000004\r\n";
  text += "\r\n[Tools.Copy]\r\n" + inf.service + ".dll\r\n";
  if (inf.default_install) {
    // The section for this platform only, as Windows chooses it.
    const std::string platform = StartsWith(inf.decoration, "NTamd64") ? "NTamd64" : "NTx86";
    text +=
        "\r\n; Right-click install: puts the driver files in place.\r\n"
        "[DefaultInstall." +
        platform + "]\r\nCopyFiles = Driver.Copy\r\n";
  }
  strings += "DiskName = " + Quoted(inf.provider + " Installation Disk") + "\r\n";
  strings += "ServiceName = " + Quoted(inf.provider + " " + inf.service + " service") + "\r\n";
  return text + strings;
}

std::vector<std::string> InfFiles(const SampleInf& inf) {
  const std::string folder = Folder(inf.path);
  // The order is the INF, its .cat when signed, the service's .sys and .dll, then each further
  // .sys. This matches the files that [SourceDisksFiles] names.
  std::vector<std::string> files = {inf.path};
  if (inf.catalog)
    files.push_back(folder + BaseName(inf.path) + ".cat");
  files.push_back(folder + inf.service + ".sys");
  files.push_back(folder + inf.service + ".dll");
  for (const std::string& more : inf.more_services)
    files.push_back(folder + more + ".sys");
  return files;
}

std::vector<ArchiveItem> PackageItems(const SamplePackage& package) {
  std::vector<ArchiveItem> items;
  auto dummy = [&](const std::string& path) {
    // The content names both the path and the package, so no two dummy files have the same bytes.
    items.push_back({path, "dummy file " + path + " of " + package.file_name + "\r\n"});
  };
  for (const SampleProgram& program : package.programs) {
    items.push_back(
        {program.path, "#!tavrolin-program tavrolin-fixture-setup\r\n" + program.script});
  }
  for (const SampleInf& inf : package.infs) {
    const std::string text = InfText(inf);
    // Text beyond ASCII is not left to a code page.
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    // UTF-16 takes precedence over the ASCII check. Text beyond ASCII that is not meant as UTF-16
    // gets the UTF-8 mark EF BB BF.
    items.push_back({inf.path, inf.utf16 ? Utf16File(text) : ascii ? text : "\xEF\xBB\xBF" + text});
    for (const std::string& file : InfFiles(inf)) {
      // The INF was already added with its real text, so only its companion files get dummy
      // content.
      if (file != inf.path)
        dummy(file);
    }
  }
  return items;
}

}  // namespace tav::dbtool
