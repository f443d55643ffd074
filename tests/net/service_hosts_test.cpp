// The maker's hosts from the settings key, with their built-in defaults, and
// the host fallback table.
#include "net/service_hosts.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "core/settings_access.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

// The host given to FallbackHost and what it must return, where an empty string means no fallback.
struct FallbackRow {
  std::string host;
  std::string fallback;
};

class ServiceHostsTest : public ::testing::Test {
 protected:
  // The value only takes effect once LoadProductValues has run.
  void Set(std::string_view name, std::string_view value) {
    RegWriteString(kSettingsRoot, kSettingsKey, name, value);
  }
  // Reloading first makes every Set done before this call count.
  void ExpectFallbacks(const std::vector<FallbackRow>& rows) {
    LoadProductValues();
    for (const FallbackRow& row : rows)
      EXPECT_EQ(FallbackHost(row.host), row.fallback) << row.host;
  }
  // The machine whose settings each test writes and reads, kept for the length of that test.
  testing::TempMachine pc_;
};

// With nothing set, the service host falls back to the first address, that address to the second,
// and the second to nothing. The upper-case row expects host names to match without regard to
// case, and a host outside the table has no fallback.
TEST_F(ServiceHostsTest, DefaultsWithoutSettings) {
  LoadProductValues();
  EXPECT_EQ(ServiceHost(), "service.tavrolin.com");
  EXPECT_EQ(DownloadHost(), "download.tavrolin.com");
  ExpectFallbacks({{"service.tavrolin.com", std::string(kFirstServiceAddress)},
                   {"SERVICE.Tavrolin.COM", std::string(kFirstServiceAddress)},
                   {std::string(kFirstServiceAddress), std::string(kSecondServiceAddress)},
                   {std::string(kSecondServiceAddress), ""},
                   {"download.tavrolin.com", std::string(kDownloadAddress)},
                   {"www.tavrolin.com", ""}});
}

// Configured hosts replace the default names in the table and keep their fallbacks. The default
// service name is then no longer a key, so it gets none.
TEST_F(ServiceHostsTest, ConfiguredHostsTakeTheirPlaceInTheBuiltInTable) {
  Set("ServiceHost", "127.0.0.1:8080");
  Set("DownloadHost", "files.example.test");
  LoadProductValues();
  EXPECT_EQ(ServiceHost(), "127.0.0.1:8080");
  EXPECT_EQ(DownloadHost(), "files.example.test");
  ExpectFallbacks({{"127.0.0.1:8080", std::string(kFirstServiceAddress)},
                   {"files.example.test", std::string(kDownloadAddress)},
                   {"service.tavrolin.com", ""}});
}

// Entries are split at ';' and spaces around names and values are trimmed. "B.test" is found as
// "b.test". An entry without '=', with an empty name, or with an empty value yields no fallback,
// and the built-in table no longer applies.
TEST_F(ServiceHostsTest, HostFallbacksReplaceTheTable) {
  Set("HostFallbacks", "a.test=127.0.0.1:5000; B.test = b2.test ;broken;=x;e.test=");
  ExpectFallbacks({{"a.test", "127.0.0.1:5000"},
                   {"b.test", "b2.test"},
                   {"broken", ""},
                   {"e.test", ""},
                   {"service.tavrolin.com", ""}});
}

// A value that is present but empty is not treated as absent: it leaves no host with a fallback.
TEST_F(ServiceHostsTest, AnEmptyHostFallbacksValueMeansNoFallback) {
  Set("HostFallbacks", "");
  ExpectFallbacks({{"service.tavrolin.com", ""}, {"download.tavrolin.com", ""}});
}

// A value of spaces only counts as empty, so the default host stays.
TEST_F(ServiceHostsTest, EmptyHostValuesKeepTheDefaults) {
  Set("ServiceHost", "  ");
  LoadProductValues();
  EXPECT_EQ(ServiceHost(), "service.tavrolin.com");
}

}  // namespace
}  // namespace tav
