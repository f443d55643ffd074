// The INF reader on INF text as vendors write it: sections, comments,
// quotes, continuation lines, strings, DriverVer, manufacturers and their
// platform decorations, model lines, and the three encodings.
#include "inf/inf_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "inf/inf_target.h"

namespace tav {
namespace {

using ::testing::ElementsAre;

// Dereferences what InfTargetForOsCode returns, so every OS code the tests pass must be one it
// knows.
InfTarget Target(int os_code, bool is_64bit) {
  return *InfTargetForOsCode(os_code, is_64bit);
}

// One text exercises the reader: a line before any section, two spellings of one section name,
// inline comments, a continued model line, a quoted key holding doubled quotes and a semicolon,
// and a locale strings section.
constexpr const char* kRealtekInf = R"inf(; Realtek network adapter
; lines before the first section are not part of any section
Stray = 1

[Version]
Signature   = "$Windows NT$"
Class       = Net
ClassGUID   = {4d36e972-e325-11ce-bfc1-08002be10318}
Provider    = %Realtek%
CatalogFile = rt64win7.cat
DriverVer   = 03/21/2014,7.083.0321.2014

[Manufacturer]
%Realtek%   = Realtek, NTamd64.6.1, NTamd64.6.2, NTx86.6.1

[Realtek.NTamd64.6.1]
%RTL8168.DeviceDesc% = RTL8168.ndi, PCI\VEN_10EC&DEV_8168&SUBSYS_84321043, PCI\VEN_10EC&DEV_8168
%RTL8168.DeviceDesc% = RTL8168.ndi, \
                       PCI\VEN_10EC&DEV_8168   ; continued on the next line

[Realtek.NTamd64.6.2]
%RTL8168.DeviceDesc% = RTL8168.ndi.NT62, PCI\VEN_10EC&DEV_8168

[realtek.ntx86.6.1]
"Realtek ""PCIe"" GBE; x86" = RTL8168.ndi, PCI\VEN_10EC&DEV_8168

[RTL8168.ndi.NT]
CopyFiles = RTL8168.CopyFiles   ; the driver
AddReg    = RTL8168.reg, "param, list"

[rtl8168.ndi.nt]
Characteristics = 0x84

[Strings]
Realtek            = "Realtek"
RTL8168.DeviceDesc = "Realtek PCIe GBE Family Controller"
Percent            = "100%"

[Strings.0407]
RTL8168.DeviceDesc = "Realtek PCIe GBE Familien-Controller"
)inf";

TEST(InfFileTest, SectionsKeepFileOrderMergeRepeatsAndIgnoreLetterCase) {
  const InfFile inf = InfFile::FromText(kRealtekInf);
  // A repeated section keeps its first spelling and place, so "rtl8168.ndi.nt" adds no name, while
  // "realtek.ntx86.6.1" has no twin and keeps its own casing.
  EXPECT_THAT(inf.SectionNames(),
              ElementsAre("Version", "Manufacturer", "Realtek.NTamd64.6.1", "Realtek.NTamd64.6.2",
                          "realtek.ntx86.6.1", "RTL8168.ndi.NT", "Strings", "Strings.0407"));
  EXPECT_TRUE(inf.HasSection("VERSION"));
  EXPECT_FALSE(inf.HasSection("Stray"));
  // Lookup ignores case, and the repeat's Characteristics line is appended after CopyFiles and
  // AddReg, so it sits at index 2.
  const auto& ndi = inf.Lines("rtl8168.NDI.nt");
  ASSERT_EQ(ndi.size(), 3u);
  EXPECT_EQ(ndi[2].key, "Characteristics");
  EXPECT_TRUE(inf.Lines("Missing").empty());
}

TEST(InfFileTest, CommentsQuotesAndContinuationLines) {
  const InfFile inf = InfFile::FromText(kRealtekInf);
  const InfLine* copy = inf.FindLine("RTL8168.ndi.NT", "copyfiles");
  ASSERT_NE(copy, nullptr);
  EXPECT_THAT(copy->fields, ElementsAre("RTL8168.CopyFiles"));
  // A quoted field keeps its comma, so "param, list" stays one field with its quotes removed.
  EXPECT_THAT(inf.FindLine("RTL8168.ndi.NT", "AddReg")->fields,
              ElementsAre("RTL8168.reg", "param, list"));
  const auto& models = inf.Lines("Realtek.NTamd64.6.1");
  ASSERT_EQ(models.size(), 2u);
  // The continued line is joined to the one before it, and its trailing comment dropped.
  EXPECT_THAT(models[1].fields, ElementsAre("RTL8168.ndi", "PCI\\VEN_10EC&DEV_8168"));
  const auto& x86 = inf.Lines("Realtek.NTx86.6.1");
  ASSERT_EQ(x86.size(), 1u);
  // Inside quotes the semicolon is text, not a comment; key drops the outer quotes and halves
  // doubled ones, while raw_key keeps the source.
  EXPECT_EQ(x86[0].key, "Realtek \"PCIe\" GBE; x86");
  EXPECT_EQ(x86[0].raw_key, "\"Realtek \"\"PCIe\"\" GBE; x86\"");
}

TEST(InfFileTest, StringsReplaceTokensAndTheLocaleSectionWins) {
  const InfFile english = InfFile::FromText(kRealtekInf);
  EXPECT_EQ(english.Provider(), "Realtek");
  EXPECT_EQ(english.String("rtl8168.devicedesc"), "Realtek PCIe GBE Family Controller");
  EXPECT_EQ(english.Lines("Realtek.NTamd64.6.1")[0].key, "Realtek PCIe GBE Family Controller");
  // With locale "0407" that strings section overrides DeviceDesc, while Provider still resolves
  // from the plain [Strings], which the locale section lacks.
  const InfFile german = InfFile::FromText(kRealtekInf, "0407");
  EXPECT_EQ(german.String("RTL8168.DeviceDesc"), "Realtek PCIe GBE Familien-Controller");
  EXPECT_EQ(german.Provider(), "Realtek");

  struct Row {
    const char* raw;
    const char* resolved;
  };
  // Tokens match names in any case and "%%" gives one "%"; a token with no string, such as
  // %Unknown% or %12%, and a lone "%" stay as written; quoted text loses its quotes and doubled
  // quotes are halved.
  const Row rows[] = {
      {"%Realtek%", "Realtek"},
      {"%realtek% Inc.", "Realtek Inc."},
      {"100%%", "100%"},
      {"%Percent% done", "100% done"},
      {"%Unknown%", "%Unknown%"},
      {"\"%Realtek%, quoted\"", "Realtek, quoted"},
      {"\"say \"\"hi\"\"\"", "say \"hi\""},
      {"50% off", "50% off"},
      {"%12%\\rt64win7.sys", "%12%\\rt64win7.sys"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(english.Resolve(row.raw), row.resolved) << "raw: " << row.raw;
}

TEST(InfFileTest, DriverVerGivesTheDateAndVersion) {
  struct Row {
    const char* line;
    const char* date;
    const char* version;
  };
  // Dates come out as year-month-day with month and day padded ("6/1/2009" gives "2009-06-01");
  // tokens are resolved from Strings first; a month of 13 or a two-digit year leaves the date
  // empty but keeps the version.
  const Row rows[] = {
      {"DriverVer = 03/21/2014,7.083.0321.2014", "2014-03-21", "7.083.0321.2014"},
      {"DriverVer=6/1/2009, 6.1.7600.16385", "2009-06-01", "6.1.7600.16385"},
      {"DriverVer = 12/31/2015", "2015-12-31", ""},
      {"DriverVer = %Date%, %Ver%", "2016-02-29", "10.1"},
      {"DriverVer = 13/01/2014,1.0", "", "1.0"},
      {"DriverVer = 01/01/14,1.0", "", "1.0"},
      {"Provider = x", "", ""},
  };
  for (const Row& row : rows) {
    const InfFile inf = InfFile::FromText(std::string("[Version]\n") + row.line +
                                          "\n[Strings]\nDate=02/29/2016\nVer=10.1\n");
    EXPECT_EQ(inf.DriverVer().date, row.date) << row.line;
    EXPECT_EQ(inf.DriverVer().version, row.version) << row.line;
  }
}

TEST(InfFileTest, ModelsAreReadFromTheBestDecorationForTheTarget) {
  const InfFile inf = InfFile::FromText(kRealtekInf);
  // The manufacturer's name is resolved from %Realtek%, its models base is "Realtek" and its
  // decorations keep the order of the Manufacturer line.
  const auto manufacturers = inf.Manufacturers();
  ASSERT_EQ(manufacturers.size(), 1u);
  EXPECT_EQ(manufacturers[0].name, "Realtek");
  EXPECT_EQ(manufacturers[0].models, "Realtek");
  EXPECT_THAT(manufacturers[0].decorations, ElementsAre("NTamd64.6.1", "NTamd64.6.2", "NTx86.6.1"));

  struct Row {
    int os_code;
    bool is_64bit;
    const char* section;
  };
  // An empty section means no decoration fits. The returned name is the models base plus the
  // decoration as the Manufacturer line spells it, "Realtek.NTx86.6.1", not the header's
  // "realtek.ntx86.6.1".
  const Row rows[] = {
      {5, true, ""},
      {5, false, ""},
      {6, true, ""},
      {7, true, "Realtek.NTamd64.6.1"},
      {7, false, "Realtek.NTx86.6.1"},
      {8, true, "Realtek.NTamd64.6.2"},
      {81, true, "Realtek.NTamd64.6.2"},
      {10, true, "Realtek.NTamd64.6.2"},
      {10, false, "Realtek.NTx86.6.1"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(inf.ModelsSection(manufacturers[0], Target(row.os_code, row.is_64bit)), row.section)
        << "OS " << row.os_code << (row.is_64bit ? " 64-bit" : " 32-bit");
  }
  // Both lines of the chosen section become models, the first with its two ids in order; the code
  // 8 64-bit target takes the 6.2 section and its own install section.
  const auto models = inf.Models(manufacturers[0], Target(7, true));
  ASSERT_EQ(models.size(), 2u);
  EXPECT_EQ(models[0].description, "Realtek PCIe GBE Family Controller");
  EXPECT_EQ(models[0].install_section, "RTL8168.ndi");
  EXPECT_THAT(models[0].ids,
              ElementsAre("PCI\\VEN_10EC&DEV_8168&SUBSYS_84321043", "PCI\\VEN_10EC&DEV_8168"));
  EXPECT_EQ(inf.Models(manufacturers[0], Target(8, true))[0].install_section, "RTL8168.ndi.NT62");
}

TEST(InfFileTest, UndecoratedModelsServeX86Only) {
  // A Manufacturer line without "=" names its own models section, "Generic"; the undecorated "Std"
  // serves the 32-bit target but not the 64-bit one.
  const InfFile inf = InfFile::FromText(
      "[Manufacturer]\n%Mfg%=Std\nGeneric\n[Std]\n%Dev%=Inst,ACPI\\PNP0303\n"
      "[Generic]\nKeyboard=Inst,*PNP0303\n[Strings]\nMfg=\"(Standard keyboards)\"\nDev=\"PS/2 "
      "Keyboard\"\n");
  const auto manufacturers = inf.Manufacturers();
  ASSERT_EQ(manufacturers.size(), 2u);
  EXPECT_EQ(manufacturers[0].name, "(Standard keyboards)");
  EXPECT_EQ(manufacturers[1].name, "Generic");
  EXPECT_EQ(inf.ModelsSection(manufacturers[0], Target(7, false)), "Std");
  EXPECT_EQ(inf.ModelsSection(manufacturers[0], Target(7, true)), "");
  EXPECT_THAT(inf.Models(manufacturers[1], Target(5, false))[0].ids, ElementsAre("*PNP0303"));
}

TEST(InfFileTest, DecorationsApplyAsWindowsChoosesThem) {
  struct Row {
    std::vector<std::string> decorations;
    int os_code;
    bool is_64bit;
    int chosen;
  };
  // ChooseInfDecoration returns an index into the list or -1. The rows pin: the architecture must
  // match, in any letter case; NTx86 beats bare NT in either order; a fitting versioned decoration
  // beats the bare one, and of 6.0, 6.1 and 6.3 code 8 takes 6.1; a fourth field of 1 fits but 3
  // does not; a build suffix of 16299 fits at code 10 but 99999 does not; unknown architectures
  // and malformed names give -1.
  const Row rows[] = {
      {{"NTamd64"}, 7, true, 0},
      {{"NTamd64"}, 7, false, -1},
      {{"NT"}, 7, false, 0},
      {{"NT"}, 7, true, -1},
      {{"NTx86", "NT"}, 5, false, 0},
      {{"NT", "NTx86"}, 5, false, 1},
      {{"NTamd64", "NTamd64.6.1"}, 7, true, 1},
      {{"NTamd64.6.1", "NTamd64"}, 6, true, 1},
      {{"NTamd64.6.0", "NTamd64.6.1", "NTamd64.6.3"}, 8, true, 1},
      {{"NTamd64.10.0", "NTamd64.6.3"}, 10, true, 0},
      {{"ntAMD64.6.1"}, 7, true, 0},
      {{"NTamd64.6.1.1"}, 7, true, 0},
      {{"NTamd64.6.1.3"}, 7, true, -1},
      {{"NTamd64.10.0...16299", "NTamd64.10.0"}, 10, true, 0},
      {{"NTamd64.10.0...99999", "NTamd64.10.0"}, 10, true, 1},
      {{"NTarm64", "NTia64"}, 10, true, -1},
      {{"Win2000", "NTamd64.x"}, 7, true, -1},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    EXPECT_EQ(ChooseInfDecoration(row.decorations, Target(row.os_code, row.is_64bit)), row.chosen)
        << "row " << i << ": " << ::testing::PrintToString(row.decorations) << " for OS "
        << row.os_code;
  }
}

TEST(InfFileTest, IniValuesAreCutAtTheirFirstSemicolon) {
  const InfFile inf = InfFile::FromText(
      "[Install.NT]\nCopyFiles = Drv.Copy, \"Tool.Copy\" ; the tools\nInclude=machine.inf\n"
      "Needs = \"a;b\"\n[DestinationDirs]\nDefaultDestDir = 12\n");
  // ReadIniValue cuts at the first ";" even inside quotes, so the quoted a;b leaves only the
  // opening quote and a; the rest is trimmed, quotes are kept, and a missing key gives an empty
  // string.
  EXPECT_EQ(inf.ReadIniValue("install.nt", "copyfiles"), "Drv.Copy, \"Tool.Copy\"");
  EXPECT_EQ(inf.ReadIniValue("Install.NT", "Include"), "machine.inf");
  EXPECT_EQ(inf.ReadIniValue("Install.NT", "Needs"), "\"a");
  EXPECT_EQ(inf.ReadIniValue("Install.NT", "Missing"), "");
  // IniSectionExists sees only real sections, in any case; a name that only appears in a value,
  // such as Drv.Copy, does not count.
  EXPECT_TRUE(inf.IniSectionExists("destinationdirs"));
  EXPECT_FALSE(inf.IniSectionExists("Drv.Copy"));
}

TEST(InfFileTest, TheThreeEncodingsReadAlike) {
  const std::string text =
      "[Version]\r\nProvider=%P%\r\n[Strings]\r\nP=\"Caf\xC3\xA9 \xC2\xAE\"\r\n";
  // The UTF-16 copy starts with the FF FE byte-order mark and stores each unit low byte first, as
  // little-endian.
  std::string utf16 = "\xFF\xFE";
  for (char16_t c :
       std::u16string(u"[Version]\r\nProvider=%P%\r\n[Strings]\r\nP=\"Caf\u00e9 \u00ae\"\r\n")) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  const std::string ansi = "[Version]\r\nProvider=%P%\r\n[Strings]\r\nP=\"Caf\xE9 \xAE\"\r\n";
  // Plain UTF-8, UTF-16LE, UTF-8 with its EF BB BF mark and code page 1252 all give the Provider
  // in the same UTF-8 bytes.
  EXPECT_EQ(InfFile::FromText(text).Provider(), "Caf\xC3\xA9 \xC2\xAE");
  EXPECT_EQ(InfFile::FromBytes(utf16, 1252).Provider(), "Caf\xC3\xA9 \xC2\xAE");
  EXPECT_EQ(InfFile::FromBytes("\xEF\xBB\xBF" + text, 1252).Provider(), "Caf\xC3\xA9 \xC2\xAE");
  EXPECT_EQ(InfFile::FromBytes(ansi, 1252).Provider(), "Caf\xC3\xA9 \xC2\xAE");
  EXPECT_EQ(InfFile::FromBytes(ansi, 1252).TextLines().size(), 4u);
}

}  // namespace
}  // namespace tav
