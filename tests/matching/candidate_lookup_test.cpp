// The lookups of one ID list: which IDs are asked for, and which rows become
// candidates (the rows of one ID that repeat an offer are one candidate).
#include "matching/candidate_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_engine.h"
#include "matching/driver_database.h"
#include "tests/matching/test_database.h"
#include "tests/support/program_core.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

constexpr const char* kFull = "PCI\\VEN_8086&DEV_1502&SUBSYS_04AA1028&REV_04";
constexpr const char* kReduced = "PCI\\VEN_8086&DEV_1502";

class CandidateLookupTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::StartProgramCore(); }
  void TearDown() override { XLog::Stop(); }

  TDriverList Find(const std::vector<testing::Offer>& offers,
                   const std::string& ids,
                   bool full,
                   std::vector<std::string>* seen) {
    testing::MakeDriverDatabase(DefaultDatabasePath(), offers);
    SqliteDatabase db;
    std::string error;
    EXPECT_TRUE(db.Open(DefaultDatabasePath(), true, &error)) << error;
    TDriverList found;
    FindDriversByHID(db, &found, ids, "7", seen, false, full, true);
    return found;
  }

  testing::TempMachine pc_;
};

testing::Offer OfferOf(const std::string& id, const std::string& version, int copy = 0) {
  testing::Offer o;
  o.id = id;
  o.version = version;
  o.index_in_line = copy;  // a repeated row differs only where identity does not count
  return o;
}

// Rows of one ID that repeat vendor, date, version, package, installer and
// MD5 are one candidate, however many there are.
TEST_F(CandidateLookupTest, RepeatedRowsOfAnIdAreOneCandidate) {
  struct Row {
    const char* what;
    int offers;  // distinct offers
    int copies;  // rows of each
  };
  const Row rows[] = {{"a few rows", 3, 2}, {"many rows", 12, 3}, {"one offer many times", 1, 40}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<testing::Offer> offers;
    for (int copy = 0; copy < r.copies; ++copy) {
      for (int i = 0; i < r.offers; ++i)
        offers.push_back(OfferOf(kFull, "1.0." + std::to_string(i), copy));
    }
    std::vector<std::string> seen;
    const TDriverList found = Find(offers, kFull, true, &seen);
    ASSERT_EQ(found.size(), static_cast<size_t>(r.offers));
    for (int i = 0; i < r.offers; ++i)
      EXPECT_EQ(found[static_cast<size_t>(i)].Version, "1.0." + std::to_string(i));
  }
}

// The same offer through two different IDs is two candidates; an offer that
// differs in one value only is its own candidate.
TEST_F(CandidateLookupTest, OffersDifferingInOneValueStayApart) {
  testing::Offer other_installer = OfferOf(kFull, "1.0");
  other_installer.installer = "setup/setup.exe";
  testing::Offer other_date = OfferOf(kFull, "1.0");
  other_date.date = "2015-01-02";
  std::vector<std::string> seen;
  const TDriverList found =
      Find({OfferOf(kFull, "1.0"), other_installer, other_date, OfferOf(kFull, "1.0", 1)},
           std::string(kFull) + "," + kFull, true, &seen);
  EXPECT_EQ(found.size(), 3u) << "the second ID is the first again: asked for once";
  EXPECT_EQ(seen, (std::vector<std::string>{kFull}));
}

TEST_F(CandidateLookupTest, AReducedLookupSkipsIdsThatHaveNothingToReduce) {
  std::vector<std::string> seen;
  const TDriverList found =
      Find({OfferOf(kFull, "1.0")}, std::string(kReduced) + "," + kFull, false, &seen);
  EXPECT_EQ(seen, (std::vector<std::string>{kReduced})) << "asked for once, as the second ID";
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].HIDindex, 1);
  EXPECT_FALSE(found[0].IsFullHID);
}

}  // namespace
}  // namespace tav
