// The package key: the scan writes it into Scan.ini and the driver list
// model groups by it, so both must cut a name the same way.
#include "matching/package_key.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

TEST(PackageKeyTest, TheNameAfterItsFirstUnderscore) {
  std::string accented;
  for (int i = 0; i < 300; ++i)
    accented += "\xC3\xA9";  // é, two bytes in UTF-8
  const std::pair<std::string, std::string> rows[] = {
      {"1234_pkg.zip", "pkg.zip"},
      {"99_pkg.zip", "pkg.zip"},
      {"1_intel_lan_v2.zip", "intel_lan_v2.zip"},
      {"package.zip", "package.zip"},
      {"_x", "x"},
      {"7_", ""},
      {"1_" + std::string(300, 'k'), std::string(250, 'k')},
      // 250 characters, not 250 bytes: no character is cut in two.
      {"1_" + accented, accented.substr(0, 500)},
  };
  for (const auto& [name, key] : rows) {
    EXPECT_EQ(PackageKey(name), key) << name.substr(0, 40);
  }
}

}  // namespace
}  // namespace tav
