// The backup's rules as tables: the file names an INF line gives, the files
// the system index takes, the class icons, the names a backup and its
// drivers may have, the clock and the bar, the catalogue's text, and the
// keys a driver's registry exports may name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/backup_catalogue.h"
#include "backup/backup_names.h"
#include "backup/backup_pages.h"
#include "backup/backup_run.h"
#include "backup/device_class_icons.h"
#include "backup/driver_log.h"
#include "backup/driver_reg_files.h"
#include "backup/inf_line_files.h"
#include "backup/regedit.h"

namespace tav {
namespace {

using Names = std::vector<std::string>;

// Gathers every name VisitInfLineFileNames hands over. Returning true from the callback asks it to
// keep looking further along the line.
Names LineNames(const std::string& line) {
  Names names;
  VisitInfLineFileNames(line, [&](const std::string& name) {
    names.push_back(name);
    return true;
  });
  return names;
}

TEST(InfLineFilesTest, EachLineGivesTheNamesOfItsRules) {
  // Each row pairs one INF line with the names it must give, in order. An empty list means the
  // callback is never called for that line.
  const struct {
    const char* line;
    Names names;
  } kCases[] = {
      {"", {}},
      {"[Version]", {}},
      {"CatalogFile=usbport.cat", {"usbport.cat"}},
      // A copy-section line: the commas after the name hold no further names.
      {"usbport.sys,,,0x00000010", {"usbport.sys"}},
      // Two ".SYS" files, the second last on the line: only the first.
      {"a.sys,b.sys", {"a.sys"}},
      {"a.sys,b.sys,c.sys", {"a.sys", "b.sys"}},
      // ".DLL" comes after ".SYS" in the list: it wins although it stands right.
      {"ServiceBinary = %12%\\a.sys, b.dll", {"b.dll"}},
      {"x.drv,y.sys", {"x.drv"}},
      {"%12%\\i8042prt.sys", {"i8042prt.sys"}},
      {"@foo.inf,%desc%", {"foo.inf"}},
      {"HKR,,CoInstallers32,0x00010000,\"wdfcoinst.dll,WdfCoInstaller\"", {"wdfcoinst.dll"}},
      // ".AX" followed by a comma keeps the comma; by a blank or the end not.
      {"ksproxy.ax,,,2", {"ksproxy.ax,"}},
      {"ksproxy.ax ; proxy", {"ksproxy.ax"}},
      {"ksproxy.ax", {"ksproxy.ax"}},
      // A further dot before the extension: cut three characters after the first.
      {"usb.hub.sys", {"usb.hub"}},
      {"USBPORT.SYS", {"USBPORT.SYS"}},
      // RUNDLL32.EXE and LAYOUT.INF end the line, in any letter case.
      {"HKR,,Run,,\"rundll32.exe foo.dll,Entry\"", {}},
      {"LayoutFile=LayOut.Inf", {}},
      {"no driver files here", {}},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(LineNames(c.line), c.names) << "line: " << c.line;
}

TEST(InfLineFilesTest, ANameTheDriverFolderHoldsEndsTheLine) {
  Names asked;
  // Returning false reports that the driver folder already holds the name. The visitor then stops
  // at "a.sys", although the same line gives two names when the callback returns true.
  VisitInfLineFileNames("a.sys,b.sys,c.sys", [&](const std::string& name) {
    asked.push_back(name);
    return false;
  });
  EXPECT_EQ(asked, Names{"a.sys"});
}

// Letter case is ignored. As the rows show, an extension that is the start of a listed one (".S",
// ".c", ".in", ".DL") is taken, while ".x", ".txt", ".sysx", a final ".bak" and a name with no dot
// are not.
TEST(InfLineFilesTest, TheIndexTakesExtensionsFoundInItsList) {
  const struct {
    const char* name;
    bool indexed;
  } kCases[] = {
      {"usbport.sys", true}, {"USBPORT.SYS", true}, {"x.dll", true},   {"x.inf", true},
      {"x.cat", true},       {"x.nfo", true},       {"x.exe", true},   {"x.reg", true},
      {"ksproxy.ax", true},  {"x.drv", true},       {"x.cpl", true},   {"x.S", true},
      {"x.c", true},         {"x.in", true},        {"x.DL", true},    {"x.x", false},
      {"x.txt", false},      {"x.sys.bak", false},  {"README", false}, {"x.sysx", false},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(IsIndexedFileName(c.name), c.indexed) << c.name;
}

// Matching is exact and case-sensitive. "usb" and "system" get 17 while "USB" and "System" do not,
// and the empty name also gets 17. Several classes share one index, such as Printer and Image at
// 0.
TEST(DeviceClassIconsTest, ClassNamesMatchExactly) {
  const struct {
    const char* class_name;
    int index;
  } kCases[] = {
      {"Printer", 0},    {"Image", 0},      {"CDROM", 1},   {"hdc", 2},
      {"Monitor", 3},    {"FloppyDisk", 4}, {"Volume", 5},  {"MEDIA", 6},
      {"Keyboard", 7},   {"System", 8},     {"Unknown", 8}, {"USB", 9},
      {"1394", 9},       {"Modem", 11},     {"Mouse", 13},  {"Ports", 14},
      {"Processor", 15}, {"Net", 16},       {"PCMCIA", 16}, {"Bluetooth", 17},
      {"HIDClass", 17},  {"usb", 17},       {"system", 17}, {"System devices", 17},
      {"", 17},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(DeviceClassImageIndex(c.class_name), c.index) << c.class_name;
}

// Every character Windows refuses in a file name is refused, "/" too: a
// name with "/" used to pass and made nested folders.
TEST(BackupNamesTest, ABackupNameMustBeTheNameOfOneFolder) {
  // Reserved device names are refused as the whole name or before an extension, but not inside a
  // longer word: "CONSOLE" passes while "CON" and "nul.txt" fail. "%", ";", "+", "{" and "}" are
  // refused too. So are a leading or trailing blank and a trailing dot.
  const struct {
    const char* name;
    bool valid;
  } kCases[] = {
      {"Backup 03-14-2024", true},
      {"Before update (2)", true},
      {"Überblick", true},
      {"a.b", true},
      {"CONSOLE", true},
      {"COM0", false},  // reserved like COM1
      {"NUL .txt", false},
      {"a\xEF\xBC\x8F"
       "b",
       false},  // fullwidth "/" becomes "/" in the ANSI code page
      {"a/b", false},
      {"a\\b", false},
      {"a:b", false},
      {"a*b", false},
      {"a?b", false},
      {"a\"b", false},
      {"a<b", false},
      {"a>b", false},
      {"a|b", false},
      {"a\tb", false},
      {"a%b", false},
      {"a;b", false},
      {"a+b", false},
      {"a{b", false},
      {"a}b", false},
      {".", false},
      {"..", false},
      {"CON", false},
      {"nul.txt", false},
      {"COM1", false},
      {"lpt9", false},
      {"Backup.", false},
      {" Backup", false},
      {"Backup ", false},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(IsValidBackupName(c.name), c.valid) << "\"" << c.name << "\"";
}

TEST(BackupNamesTest, ADriverFolderIsNamedAfterItsDevice) {
  // The caption is trimmed, and each character refused in a file name becomes "_". Trailing dots
  // are dropped, and a name left empty becomes "_": ".." loses both dots and ends as "_". A
  // reserved base name gets "_" before its extension, so "nul.txt" becomes "nul_.txt".
  const struct {
    const char* caption;
    const char* folder;
  } kCases[] = {
      {"High Definition Audio Controller", "High Definition Audio Controller"},
      {"  PCI bus  ", "PCI bus"},
      {"PS/2 Compatible Mouse", "PS_2 Compatible Mouse"},
      {"Intel(R) 6 Series/C200 Series SMBus", "Intel(R) 6 Series_C200 Series SMBus"},
      {"a:b*c?d\"e<f>g|h\\i", "a_b_c_d_e_f_g_h_i"},
      {"Device...", "Device"},
      {"..", "_"},
      {"", "_"},
      {"CON", "CON_"},
      {"nul.txt", "nul_.txt"},
      {"NUL .txt", "NUL _.txt"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(DriverFolderName(c.caption), c.folder) << "\"" << c.caption << "\"";
}

TEST(BackupNamesTest, StoredNamesStayBelowTheirFolder) {
  // "/" is allowed within a component, as "PS/2 Mouse" shows, yet "a/../b" and "a/NUL" are
  // refused, so "/" also splits the name into checked parts. Parts made only of dots and blanks,
  // drive prefixes, rooted names, colons and reserved device names are refused. Dots inside a
  // part, as in "a..b" or ".hidden", are allowed.
  const struct {
    const char* name;
    bool safe;
  } kCases[] = {
      {"Backup", true}, {"PS/2 Mouse", true}, {"a..b", true},    {".hidden", true},
      {"", false},      {"..", false},        {"...", false},    {". .", false},
      {"..\\x", false}, {"a\\..\\b", false},  {"a/../b", false}, {"C:\\x", false},
      {"C:x", false},   {"\\x", false},       {"/x", false},     {"a/.. /b", false},
      {"a/NUL", false}, {"a:b", false},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(IsSafeStoredName(c.name), c.safe) << "\"" << c.name << "\"";
}

TEST(BackupRunTest, ClockAndBar) {
  // Minutes do not wrap at 60: 3600 seconds give "60:00" and 6001 give 100 minutes and 1 second.
  EXPECT_EQ(BackupClockText(0), "00:00");
  EXPECT_EQ(BackupClockText(59), "00:59");
  EXPECT_EQ(BackupClockText(61), "01:01");
  EXPECT_EQ(BackupClockText(3600), "60:00");
  EXPECT_EQ(BackupClockText(6001), "100:01");
  // Halves round to even, as the product's Round does.
  const struct {
    // Percent is row*100/rows rounded half to even: 1 of 8 is 12.5, which rounds to 12, while 3 of
    // 8 is 37.5, which rounds to 38. 1 of 3 is 33.3, which gives 33, and 0 rows give 0 with no
    // division.
    int row, rows, percent, width;
  } kCases[] = {{0, 8, 0, 0},      {1, 8, 12, 60},  {3, 8, 38, 189}, {5, 20, 25, 125},
                {19, 20, 95, 473}, {1, 3, 33, 164}, {2, 3, 67, 334}, {0, 0, 0, 0}};
  for (const auto& c : kCases) {
    EXPECT_EQ(ProgressPercent(c.row, c.rows), c.percent) << c.row << " of " << c.rows;
    EXPECT_EQ(ProgressBarWidth(c.percent), c.width) << c.percent << "%";
  }
  EXPECT_EQ(ProgressBarWidth(100), kProgressBarFullWidth);
}

TEST(BackupCatalogueTest, TheTextIsUtf8CutShortOrNotText) {
  using State = BackupCatalogue::State;
  // Each row gives the raw bytes, the state DecodeCatalogueText must report, and the text it must
  // still produce. Empty input counts as text. A cut inside a character gives kCutShort with the
  // partial character dropped. A byte sequence that is not UTF-8 gives kNotText, but the text is
  // still decoded, and the last row shows zero bytes left out of it.
  const struct {
    std::string bytes;
    State state;
    std::string text;
  } kCases[] = {
      {"\xEF\xBB\xBF[A-b]\r\nBackupName=A\r\n", State::kText, "[A-b]\r\nBackupName=A\r\n"},
      {"[A-Überblick]\r\n", State::kText, "[A-Überblick]\r\n"},
      {"", State::kText, ""},
      {"[A-b]\r\nBackupDa", State::kCutShort, "[A-b]\r\nBackupDa"},
      // Cut inside "Ü": the half character is dropped.
      {"[A-b]\r\nDriverName=\xC3", State::kCutShort, "[A-b]\r\nDriverName="},
      {"[A-b]\r\nDriverName=Caf\xE9\r\n", State::kNotText, "[A-b]\r\nDriverName=Café\r\n"},
      {std::string("[\0A\0]\0", 6), State::kNotText, "[A]"},
  };
  for (const auto& c : kCases) {
    std::string text;
    EXPECT_EQ(DecodeCatalogueText(c.bytes, &text), c.state) << c.text;
    EXPECT_EQ(text, c.text);
  }
}

TEST(DriverLogTest, HeaderLinesAndTheWindowsVersion) {
  // The header is eight lines: the section line, six key=value lines in a fixed order, then
  // "[Files]".
  const std::vector<std::string> header = DriverLogHeaderLines(
      {"PCI bus", "06-21-2006", "6.1.7601.17514", "MICROSOFT", 7, "03-14-2024"});
  EXPECT_EQ(header, (std::vector<std::string>{
                        "[General Info]", "DriverName=PCI bus", "DriverDate=06-21-2006",
                        "DriverVersion=6.1.7601.17514", "DriverProducer=MICROSOFT", "WinVersion=7",
                        "BackupDate=03-14-2024", "[Files]"}));
  // The version is read from the sixth line, whatever its key. It takes the text after the first
  // "=", or the whole line if there is none, as "10 (edited)" shows. A header with fewer lines
  // gives "".
  EXPECT_EQ(DriverLogWinVersion(header), "7");
  EXPECT_EQ(DriverLogWinVersion({"a", "b", "c", "d", "e", "10 (edited)", "g", "h"}), "10 (edited)");
  EXPECT_EQ(DriverLogWinVersion({"a", "b", "c", "d", "e", "WinVersion=8=x"}), "8=x");
  EXPECT_EQ(DriverLogWinVersion({"[General Info]"}), "");
  // CRLF, LF and CR each end a line, and the final CRLF adds no empty line.
  EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(RegeditTest, CommandLinesAsTheRunsGiveThem) {
  // The export carries "/s /e", then the quoted file, then the key with HKEY_LOCAL_MACHINE written
  // out in full. The import command starts with a space.
  EXPECT_EQ(RegeditExportCommand("C:\\B\\N\\D\\Enum.reg", "SYSTEM\\CurrentControlSet\\Enum\\X"),
            "/s /e \"C:\\B\\N\\D\\Enum.reg\" "
            "\"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\X\"");
  EXPECT_EQ(RegeditImportCommand("C:\\B\\N\\D\\Classes.reg"), " /s \"C:\\B\\N\\D\\Classes.reg\"");
}

TEST(DriverRegFilesTest, ExportsMayNameOnlyTheDevicesOwnKeys) {
  const std::string kEnum =
      "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_1\\3&1&0";
  const std::string kClass =
      "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-"
      "08002BE10318}\\0001";
  // Every key must be the device's own key or lie below it. Hive and key names match in any letter
  // case, and ControlSet001 is accepted alongside CurrentControlSet. An empty list passes. A
  // sibling, a name that only starts like the key, a parent, another hive, the other kind's tree,
  // a class key without its instance, and an empty path part are all refused.
  const struct {
    std::vector<std::string> keys;
    DriverKeyKind kind;
    bool safe;
  } kCases[] = {
      {{}, DriverKeyKind::kEnum, true},
      {{kEnum, kEnum + "\\Device Parameters", kEnum + "\\Properties\\{x}\\0002"},
       DriverKeyKind::kEnum,
       true},
      {{"hkey_local_machine\\system\\ControlSet001\\enum\\PCI\\VEN_1\\3&1&0"},
       DriverKeyKind::kEnum,
       true},
      {{kClass, kClass + "\\Ndi"}, DriverKeyKind::kClass, true},
      // A key beside the device's, below or above it, in another hive.
      {{kEnum, "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_1\\3&1&1"},
       DriverKeyKind::kEnum,
       false},
      {{kEnum, kEnum + "x"}, DriverKeyKind::kEnum, false},
      {{"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_1"},
       DriverKeyKind::kEnum,
       false},
      {{kEnum, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"},
       DriverKeyKind::kEnum,
       false},
      {{"HKEY_CURRENT_USER\\SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_1\\3&1&0"},
       DriverKeyKind::kEnum,
       false},
      {{kClass}, DriverKeyKind::kEnum, false},
      {{kEnum}, DriverKeyKind::kClass, false},
      {{"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-"
        "08002BE10318}"},
       DriverKeyKind::kClass,
       false},
      {{"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\PCI\\\\3&1&0"},
       DriverKeyKind::kEnum,
       false},
  };
  for (const auto& c : kCases) {
    std::string keys;
    for (const std::string& key : c.keys)
      keys += "\n  " + key;
    EXPECT_EQ(KeysStayInDriverKey(c.keys, c.kind), c.safe) << "keys:" << keys;
  }
}

TEST(DriverRegFilesTest, KeyLinesAndTheDriverValueOfAnExport) {
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\ACPI\\PNP0A08\\0]\r\n"
      "\"HardwareID\"=hex(7):41,00,\\\r\n  00,00\r\n"
      "\"Driver\"=\"{4D36E97D-E325-11CE-BFC1-08002BE10318}\\\\0000\"\r\n\r\n"
      "  [-HKEY_LOCAL_MACHINE\\SYSTEM\\Other]\r\n"
      "[HKEY_LOCAL_MACHINE\\SYSTEM\\X]\r\n\"Driver\"=\"not this one\"\r\n";
  // Every bracket line gives a key, with leading blanks and a "[-" deletion mark removed. The hex
  // value's continuation line is not a key line.
  EXPECT_EQ(RegFileKeys(text),
            (std::vector<std::string>{
                "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\ACPI\\PNP0A08\\0",
                "HKEY_LOCAL_MACHINE\\SYSTEM\\Other", "HKEY_LOCAL_MACHINE\\SYSTEM\\X"}));
  // Only the first key's "Driver" value counts, with its doubled backslash made single. An export
  // with no such value gives "".
  EXPECT_EQ(RegFileDriverValue(text), "{4D36E97D-E325-11CE-BFC1-08002BE10318}\\0000");
  EXPECT_EQ(RegFileDriverValue("[HKEY_LOCAL_MACHINE\\A]\r\n\"Service\"=\"pci\"\r\n"), "");
}

TEST(BackupPagesTest, MessagesFillTheirPlaceholdersInOrder) {
  // Placeholders are filled left to right, and a "%s" left without an argument stays in the text
  // as it is.
  EXPECT_EQ(
      FormatText("\"%s\" could not be saved: %s", {"C:\\B\\Backups.ini", "Access is denied."}),
      "\"C:\\B\\Backups.ini\" could not be saved: Access is denied.");
  EXPECT_EQ(FormatText("%s and %s", {"one"}), "one and %s");
}

}  // namespace
}  // namespace tav
