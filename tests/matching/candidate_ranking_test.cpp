// The decisions about a device's candidates: vendor acceptance, ranks,
// newer-than-installed marks and the winner.
#include <gtest/gtest.h>

#include "core/core_params.h"
#include "core/folders.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "matching/candidate_ranking.h"
#include "matching/hid_vendor.h"
#include "matching/vendor_acceptance.h"
#include "matching/version_compare.h"
#include "tests/matching/test_database.h"
#include "tests/support/program_core.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

// Midnight of the given day; if the date cannot be encoded, 0 is returned.
DateTime Day(int y, int m, int d) {
  DateTime v = 0;
  TryEncodeDateTime({y, m, d, 0, 0, 0, 0}, &v);
  return v;
}

// An Intel network card with an Intel driver of version 11.15.16.0.
DeviceFacts IntelCard() {
  // Every manufacturer and provider field reads INTEL, and the regular IDs hold the complete ID
  // followed by its reduced form.
  DeviceFacts d;
  d.installed_version = "11.15.16.0";
  d.installed_date = Day(2011, 10, 21);
  d.installed_provider = "INTEL";
  d.reg_manufacturer = d.drv_manufacturer = d.dev_manufacturer = "INTEL";
  d.reg_provider = d.drv_provider = d.dev_provider = "INTEL";
  d.device_description = "Intel(R) 82579LM Gigabit Network Connection";
  d.class_name = "Net";
  d.regular_ids = "PCI\\VEN_8086&DEV_1502&SUBSYS_04AA1028&REV_04,PCI\\VEN_8086&DEV_1502";
  return d;
}

TDriverItem Candidate(const std::string& vendor, bool full, bool regular) {
  TDriverItem c;
  c.Vendor = vendor;
  c.IsFullHID = full;
  c.IsRegularHID = regular;
  c.query_id = "PCI\\VEN_8086&DEV_1502";
  c.Version = "12.0.0.0";
  c.Date = Day(2014, 5, 1);
  c.DeviceDescription = "Intel(R) 82579LM Gigabit Network Connection";
  return c;
}

// Each test builds vendors.db with no offers, the setting plain = 0, three vendors listed by VEN
// code and LOGITECH under the USB code 046D.
class RankingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::StartProgramCore();
    testing::MakeDriverDatabase(GetFolders().core_work + "vendors.db", {}, {{"plain", "0"}},
                                {{"8086", "INTEL"}, {"10EC", "REALTEK"}, {"06CB", "SYNAPTICS"}},
                                {{"046D", "LOGITECH"}});
    ASSERT_TRUE(db_.Open(GetFolders().core_work + "vendors.db", true, nullptr));
  }
  void TearDown() override { XLog::Stop(); }

  // Acceptance, ranking and the newer marks, as the scan runs them.
  TDriverList Decide(TDriverList candidates, const DeviceFacts& device) {
    AcceptVendors(db_, &candidates, device);
    RankCandidates(&candidates, device);
    MarkNewerCandidates(&candidates, device);
    return candidates;
  }

  testing::TempMachine pc_;
  SqliteDatabase db_;
};

TEST_F(RankingTest, TheBestCandidateRanksZero) {
  // A complete regular ID of a device that is INTEL everywhere, with the same description, gets
  // all three vendor marks and the best rank.
  const TDriverList c = Decide({Candidate("INTEL", true, true)}, IntelCard());
  EXPECT_TRUE(c[0].FoundByManufacturer);
  EXPECT_TRUE(c[0].FoundByHidVendor);
  EXPECT_TRUE(c[0].FoundByNameVendor);
  EXPECT_EQ(c[0].NameVendor, "INTEL");
  EXPECT_EQ(c[0].Rank, 0);
}

TEST_F(RankingTest, RankTable) {
  struct Row {
    const char* what;
    bool full, regular;
    int hid_index, inf_index;
    std::string vendor;
    std::string description;  // the candidate's device description
    DeviceFacts device;
    int rank;
    bool declined;
  };
  // Variants of the card: a generic description, no manufacturer in the registry or the driver
  // (provider and device manufacturer remain INTEL), a failed device, and an installed version of
  // only two parts.
  DeviceFacts no_names = IntelCard();
  no_names.device_description = "Network Controller";
  DeviceFacts by_provider = no_names;
  by_provider.reg_manufacturer = by_provider.drv_manufacturer = "";
  DeviceFacts failed = no_names;
  failed.failed = true;
  DeviceFacts short_version = IntelCard();
  short_version.installed_version = "6.2";
  const std::string exact = "Intel(R) 82579LM Gigabit Network Connection";
  // The base ranks: 0 for a complete regular ID, 2000 for a compatible one, 4000 for a reduced
  // one, and 6000 for both. Then the ID places are added, 2 + 3 = 5 in "ID places count". In "dots
  // from 2010" the total is 2000 + 5 + 5 + 2 for no description fit = 2012. In "dots but alike" it
  // is 2000 + 5 + 5 + 1 for the prefix fit = 2011.
  const Row rows[] = {
      {"complete regular", true, true, 0, 0, "INTEL", exact, IntelCard(), 0, false},
      {"complete compatible", true, false, 0, 0, "INTEL", exact, IntelCard(), 2000, false},
      {"reduced regular", false, true, 0, 0, "INTEL", exact, IntelCard(), 4000, false},
      {"reduced compatible", false, false, 0, 0, "INTEL", exact, IntelCard(), 6000, false},
      {"ID places count", true, true, 2, 3, "INTEL", exact, IntelCard(), 5, false},
      // Not named: +1 for the name vendor, +2 for no description fit.
      {"no name vendor", true, true, 0, 0, "INTEL", "Other", no_names, 3, false},
      // By the provider (+1), HID vendor still, no name, no description fit.
      {"provider", true, true, 0, 0, "INTEL", "Other", by_provider, 4, false},
      // A prefix of the device's name fits a little (+1).
      {"prefix description", true, true, 0, 0, "INTEL", "Intel(R) 82579LM", IntelCard(), 1, false},
      // A failed device is ranked without the description fit.
      {"failed device", true, true, 0, 0, "INTEL", "Other", failed, 1, false},
      // More dots than the installed version, far from the name: +1 below 2010.
      {"dots below 2010", true, true, 0, 0, "INTEL", "Other", short_version, 3, false},
      // The same at 2010 or more: declined for its dots.
      {"dots from 2010", true, false, 5, 5, "INTEL", "Completely different words", short_version,
       2012, true},
      // ... unless the descriptions are alike.
      {"dots but alike", true, false, 5, 5, "INTEL", "Intel(R) 82579LM Gigabit Network Connectio",
       short_version, 2011, false},
  };
  for (const Row& r : rows) {
    TDriverItem c = Candidate(r.vendor, r.full, r.regular);
    c.HIDindex = r.hid_index;
    c.HIDInfIndex = r.inf_index;
    c.DeviceDescription = r.description;
    c.Version = "6.2.0.1";
    const TDriverList out = Decide({c}, r.device);
    EXPECT_EQ(out[0].Rank, r.rank) << r.what;
    EXPECT_EQ(out[0].IsDecline, r.declined) << r.what;
    if (r.declined) {
      // A candidate declined for its dots carries "VerDots" as its reason.
      EXPECT_EQ(out[0].DeclineReason, "VerDots") << r.what;
    }
  }
}

TEST_F(RankingTest, AMicrosoftVendorCostsOne) {
  DeviceFacts inbox = IntelCard();
  inbox.installed_provider = "MICROSOFT";
  inbox.installed_version = "6.1.7601.17514";
  inbox.inbox = true;
  inbox.reg_manufacturer = inbox.drv_manufacturer = "MICROSOFT";
  // The candidate's vendor is MICROSOFT, the same as the inbox device's manufacturer.
  const TDriverList c = Decide({Candidate("MICROSOFT", true, true)}, inbox);
  EXPECT_TRUE(c[0].inbox_manufacturer_match);
  EXPECT_FALSE(c[0].FoundByManufacturer) << "an all-Microsoft inbox device";
  // Complete regular ID 0 + inbox manufacturer 4 + neither the HID vendor
  // (INTEL) nor the name vendor (INTEL) is its vendor 1 + 1 + Microsoft 1.
  EXPECT_EQ(c[0].Rank, 7);
}

TEST_F(RankingTest, VendorAcceptanceTable) {
  struct Row {
    const char* what;
    std::string vendor;
    DeviceFacts device;
    bool full, regular;
    bool accepted;
  };
  // An ELAN touchpad with no device-manufacturer or device-provider field set. A SYNAPTICS driver
  // is declined for it, while ELAN is accepted.
  DeviceFacts elan;
  elan.reg_manufacturer = elan.drv_manufacturer = elan.reg_provider = elan.drv_provider = "ELAN";
  elan.device_description = "ELAN PS/2 Port Smart-Pad";
  elan.class_name = "Mouse";
  elan.regular_ids = "ACPI\\ETD0108,*ETD0108";
  // With no vendor anywhere, only the kind of ID decides: a complete ID is accepted whether
  // regular or compatible, and a reduced one is declined.
  DeviceFacts unnamed;  // no vendor anywhere: the device list reads it as driverless
  unnamed.driverless = true;
  unnamed.device_description = "Standard device";
  unnamed.regular_ids = "ACPI\\ABC0001";
  // DELL throughout, with an ID that carries no vendor code: a REALTEK driver is declined even
  // through a complete regular ID.
  DeviceFacts strict = IntelCard();
  strict.reg_manufacturer = strict.drv_manufacturer = strict.dev_manufacturer = "DELL";
  strict.reg_provider = strict.drv_provider = strict.dev_provider = "DELL";
  strict.device_description = "Network Controller";
  strict.regular_ids = "ROOT\\NOVENDOR";
  // The manufacturer is ATI, and an AMD candidate is accepted for it.
  DeviceFacts ati = IntelCard();
  ati.reg_manufacturer = ati.drv_manufacturer = "ATI";
  ati.regular_ids = "ROOT\\X";
  ati.device_description = "Display";
  const Row rows[] = {
      {"manufacturer", "INTEL", IntelCard(), true, true, true},
      {"alias AMD for ATI", "AMD", ati, true, true, true},
      {"Synaptics for an ELAN pad", "SYNAPTICS", elan, true, true, false},
      {"ELAN for an ELAN pad", "ELAN", elan, true, true, true},
      {"complete regular ID of a vague device", "REALTEK", unnamed, true, true, true},
      {"complete compatible ID, no vendor at all", "REALTEK", unnamed, true, false, true},
      {"reduced ID of a vague device", "REALTEK", unnamed, false, true, false},
      {"a clearly other device", "REALTEK", strict, true, true, false},
  };
  for (const Row& r : rows) {
    TDriverItem c = Candidate(r.vendor, r.full, r.regular);
    // Every row queries the same vendor-less ID, so no candidate gets a vendor from a VEN code of
    // its query.
    c.query_id = "ROOT\\X";
    TDriverList list = {c};
    AcceptVendors(db_, &list, r.device);
    EXPECT_EQ(!list[0].IsDecline, r.accepted) << r.what;
    if (!r.accepted) {
      // A vendor refusal is recorded with the reason "Vendor".
      EXPECT_EQ(list[0].DeclineReason, "Vendor") << r.what;
    }
  }
}

TEST_F(RankingTest, TheHidVendorComesFromTheVendorTables) {
  // The VEN code 8086 maps to INTEL and the USB VID 046D to LOGITECH. Two known codes that differ
  // give "". An ID with no code is passed over, and an unknown code such as FFFF gives "".
  EXPECT_EQ(DeviceHidVendor(db_, "PCI\\VEN_8086&DEV_1502&SUBSYS_04AA1028,PCI\\VEN_8086&DEV_1502"),
            "INTEL");
  EXPECT_EQ(DeviceHidVendor(db_, "USB\\VID_046D&PID_C52B&REV_1200"), "LOGITECH");
  EXPECT_EQ(DeviceHidVendor(db_, "PCI\\VEN_8086&DEV_1,PCI\\VEN_10EC&DEV_2"), "") << "they disagree";
  EXPECT_EQ(DeviceHidVendor(db_, "PCI\\VEN_8086&DEV_1,ACPI\\PNP0A08"), "INTEL")
      << "one without a code";
  EXPECT_EQ(DeviceHidVendor(db_, "PCI\\VEN_FFFF&DEV_1"), "");
}

TEST_F(RankingTest, AnInboxDeviceIsNewerOnlyByDate) {
  DeviceFacts inbox = IntelCard();
  inbox.installed_provider = "MICROSOFT";
  inbox.installed_version = "6.1.7601.17514";
  // IsInboxDriver judges from the installed version and provider, and the test needs it to say yes
  // here.
  inbox.inbox = IsInboxDriver(inbox.installed_version, inbox.installed_provider);
  inbox.installed_date = Day(2010, 11, 20);
  ASSERT_TRUE(inbox.inbox);
  TDriverItem newer = Candidate("INTEL", true, true);
  newer.Date = Day(2010, 11, 22);
  newer.Version = "6.1.7601.17514";  // same version: only an inbox device may take it by date
  TDriverItem close = Candidate("INTEL", true, true);
  close.Date = Day(2010, 11, 21);
  TDriverItem microsoft = Candidate("MICROSOFT", true, true);
  microsoft.Date = Day(2014, 1, 1);
  microsoft.Version = "6.1.7601.17514";
  const TDriverList out = Decide({newer, close, microsoft}, inbox);
  EXPECT_TRUE(out[0].FoundByDate);
  EXPECT_FALSE(out[1].FoundByDate) << "one day is not newer";
  EXPECT_FALSE(out[2].FoundByDate) << "a Microsoft driver of the same version";
  for (const TDriverItem& c : out)
    EXPECT_FALSE(c.FoundByVersion);
}

TEST_F(RankingTest, SameVersionOlderDateIsNoUpdate) {
  DeviceFacts device = IntelCard();
  TDriverItem same = Candidate("INTEL", true, true);
  same.Version = device.installed_version;
  // Thirty days later but with the same version, so neither mark is set and ChooseWinner finds no
  // candidate (-1).
  same.Date = device.installed_date + 30;
  const TDriverList out = Decide({same}, device);
  EXPECT_FALSE(out[0].FoundByDate) << "the versions must differ";
  EXPECT_FALSE(out[0].FoundByVersion);
  EXPECT_EQ(ChooseWinner(out), -1);
}

TEST_F(RankingTest, WinnerChoice) {
  DeviceFacts device = IntelCard();
  TDriverItem a = Candidate("INTEL", true, true);
  a.Version = "9.2";
  TDriverItem b = a;
  b.Version = "9.1";
  TDriverList list = Decide({a, b}, device);
  // Both 2014-05-01 with equal rank: the lower version takes the place.
  ASSERT_EQ(list[0].Rank, list[1].Rank);
  EXPECT_EQ(ChooseWinner(list), 1);
  // A later date wins over a lower version.
  list[0].Date += 3;
  EXPECT_EQ(ChooseWinner(list), 0);
  // The best rank comes first.
  list[0].Rank = 5;
  EXPECT_EQ(ChooseWinner(list), 1);
  // Declined and not newer candidates never win; ranks above 10000 neither.
  list[1].IsDecline = true;
  // With candidate 1 declined, candidate 0 wins even with rank 5.
  EXPECT_EQ(ChooseWinner(list), 0);
  list[0].FoundByDate = list[0].FoundByVersion = false;
  EXPECT_EQ(ChooseWinner(list), -1);
  list[0].FoundByVersion = true;
  // Newer again, but a rank above 10000 rules it out.
  list[0].Rank = 10001;
  EXPECT_EQ(ChooseWinner(list), -1);
}

TEST(RankingRulesTest, DotFormatsAndSimilarity) {
  struct Dots {
    const char* installed;
    const char* candidate;
    bool same;
  };
  const Dots dots[] = {{"1.2.3.4", "5.6.7.8", true}, {"6.2", "6.2.0.1", false},
                       {"6.2.0.0", "6.2", true},     {"6.2.0.1", "6.2", false},
                       {"1.0", "1", true},           {"1.0.0", "2", true}};
  for (const Dots& d : dots) {
    EXPECT_EQ(SameDotFormat(d.installed, d.candidate), d.same)
        << d.installed << " vs " << d.candidate;
  }
  EXPECT_TRUE(SimilarDescriptions("realtek pcie gbe family controller",
                                  "realtek pcie gbe family controller"));
  EXPECT_TRUE(SimilarDescriptions("intel(r) hd graphics 4000", "intel(r) hd graphics 3000"));
  EXPECT_FALSE(SimilarDescriptions("intel(r) hd graphics", "amd radeon hd 7450"));
  // Two empty descriptions do not count as similar.
  EXPECT_FALSE(SimilarDescriptions("", ""));
}

}  // namespace
}  // namespace tav
