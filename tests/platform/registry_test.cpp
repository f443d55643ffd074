// The registry of the virtual PC through RegistryKey, as the program uses it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "tests/support/system_kind.h"
#include "tests/support/temp_machine.h"

namespace tav::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
namespace err = win_error;

// Every RegistryTest works below this key of the current user's hive; SetUp creates it, and the
// depth test removes its own "Deep" sub-tree after each depth.
constexpr const char* kBase = "Software\\Tavrolin\\Tests";

// pc_ is declared before base_, so it is built first and destroyed last: base_ is closed while the
// virtual PC still exists.
class RegistryTest : public ::testing::Test {
 protected:
  testing::TempMachine pc_;
  RegistryKey base_;

  // ASSERT in SetUp ends the test before its body runs, so no test body touches base_ unless
  // Create returned kSuccess.
  void SetUp() override { ASSERT_EQ(base_.Create(RegRoot::kCurrentUser, kBase), err::kSuccess); }

  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
  // void; on failure the error is recorded and whatever names were gathered are returned.
  std::vector<std::string> SubKeys(const RegistryKey& key) {
    std::vector<std::string> names;
    EXPECT_EQ(key.EnumSubKeys(&names), err::kSuccess);
    return names;
  }
  std::vector<std::string> Values(const RegistryKey& key) {
    std::vector<std::string> names;
    EXPECT_EQ(key.EnumValues(&names), err::kSuccess);
    return names;
  }
};

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheCaseTheyWereCreatedWith) {
  RegistryKey created;
  ASSERT_EQ(base_.CreateSubKey("MixedCase", &created), err::kSuccess);
  ASSERT_EQ(created.SetValue("InstallDir", RegValue::String("C:\\A")), err::kSuccess);

  RegistryKey opened;
  // The whole path is given in a different case from the one created, at every level, so each
  // component is matched without regard to case.
  ASSERT_EQ(
      opened.Open(RegRoot::kCurrentUser, "SOFTWARE\\tavrolin\\TESTS\\mixedcase", RegAccess::kAll),
      err::kSuccess);
  EXPECT_EQ(opened.Name(), "Software\\Tavrolin\\Tests\\MixedCase");
  // A write under another spelling replaces the value and keeps its name.
  ASSERT_EQ(opened.SetValue("INSTALLDIR", RegValue::String("C:\\B")), err::kSuccess);
  RegValue value;
  ASSERT_EQ(opened.QueryValue("installdir", &value), err::kSuccess);
  EXPECT_EQ(value.AsString(), "C:\\B");
  EXPECT_THAT(Values(opened), ElementsAre("InstallDir"));
  EXPECT_THAT(SubKeys(base_), ElementsAre("MixedCase"));
  // Creating it again under another spelling opens the same key.
  bool again_created = true;
  RegistryKey again;
  ASSERT_EQ(base_.CreateSubKey("MIXEDCASE", &again, &again_created), err::kSuccess);
  EXPECT_FALSE(again_created);
  EXPECT_THAT(SubKeys(base_), ElementsAre("MixedCase"));
}

TEST_F(RegistryTest, EnumerationKeepsCreationOrderAndAnUpdatedValueKeepsItsPlace) {
  for (const char* name : {"b", "A", "c"}) {
    RegistryKey sub;
    ASSERT_EQ(base_.CreateSubKey(name, &sub), err::kSuccess);
  }
  for (const char* name : {"z", "y", "x"}) {
    ASSERT_EQ(base_.SetValue(name, RegValue::Dword(1)), err::kSuccess);
  }
  // Traced: values are z, y, x; z gets new data, y goes and w is added, so an order-keeping store
  // gives z, x, w, with z still first despite its change of type.
  ASSERT_EQ(base_.SetValue("z", RegValue::String("now a text")), err::kSuccess);
  ASSERT_EQ(base_.DeleteValue("y"), err::kSuccess);
  ASSERT_EQ(base_.SetValue("w", RegValue::Dword(2)), err::kSuccess);

  // Only the virtual PC promises creation order; elsewhere the test checks just which names exist.
  if (testing::OnVirtualPc()) {
    EXPECT_THAT(SubKeys(base_), ElementsAre("b", "A", "c"));
    EXPECT_THAT(Values(base_), ElementsAre("z", "x", "w"));
  } else {
    // Windows keeps sub-keys sorted by name, and Wine its values too.
    EXPECT_THAT(SubKeys(base_), UnorderedElementsAre("b", "A", "c"));
    EXPECT_THAT(Values(base_), UnorderedElementsAre("z", "x", "w"));
  }
}

struct DataCase {
  const char* label;
  RegValue value;
};

// Each case's label doubles as its value name, so every case writes its own value; SCOPED_TRACE
// names the case in any failure message.
TEST_F(RegistryTest, EveryTypeOfDataReadsBackAsWritten) {
  const DataCase cases[] = {
      {"text", RegValue::String("Grüße ✓ C:\\Tavrolin")},
      {"empty text", RegValue::String("")},
      {"expandable", RegValue::String("%SystemRoot%\\inf", RegType::kExpandSz)},
      {"strings", RegValue::MultiString({"first", "second one", "ü"})},
      {"no strings", RegValue::MultiString({})},
      {"dword", RegValue::Dword(0xDEADBEEF)},
      {"qword", RegValue::Qword(0x0123456789ABCDEFull)},
      {"binary", RegValue::Binary({0x00, 0x01, 0xFE, 0xFF})},
      {"empty binary", RegValue::Binary({})},
      {"none", RegValue{RegType::kNone, {1, 2, 3}}},
      {"text without its NUL", RegValue{RegType::kSz, {'a', 0}}},
      {"unknown type", RegValue{static_cast<RegType>(0x1234), {9}}},
  };
  for (const DataCase& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(base_.SetValue(c.label, c.value), err::kSuccess);
    RegValue read;
    ASSERT_EQ(base_.QueryValue(c.label, &read), err::kSuccess);
    // Both the type and the raw data bytes must come back unchanged, including the hand-built
    // values whose bytes do not follow their type's usual layout.
    EXPECT_EQ(read.type, c.value.type);
    EXPECT_EQ(read.data, c.value.data);
  }
}

TEST_F(RegistryTest, TextIsStoredAsWindowsStoresIt) {
  ASSERT_EQ(base_.SetValue("", RegValue::String("Aé")), err::kSuccess);
  RegValue read;
  ASSERT_EQ(base_.QueryValue("", &read), err::kSuccess);
  // UTF-16LE with the terminating NUL, as a reader of raw bytes expects.
  EXPECT_EQ(read.data, (std::vector<uint8_t>{'A', 0, 0xE9, 0, 0, 0}));
  ASSERT_EQ(base_.SetValue("List", RegValue::MultiString({"a", "b"})), err::kSuccess);
  // Queried under a lower-case spelling, so value names also match without regard to case; the
  // data is each string with its two-byte NUL, then one more NUL: 10 bytes.
  ASSERT_EQ(base_.QueryValue("list", &read), err::kSuccess);
  EXPECT_EQ(read.data, (std::vector<uint8_t>{'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}));
}

TEST_F(RegistryTest, DeleteSubKeyRefusesAKeyWithSubKeysButDeleteTreeTakesAll) {
  RegistryKey deep;
  ASSERT_EQ(base_.CreateSubKey("Parent\\Child\\Grandchild", &deep), err::kSuccess);
  ASSERT_EQ(deep.SetValue("v", RegValue::Dword(1)), err::kSuccess);

  // Parent still has Child below it, so DeleteSubKey fails with kAccessDenied and Parent stays.
  EXPECT_EQ(base_.DeleteSubKey("Parent"), err::kAccessDenied);
  EXPECT_THAT(SubKeys(base_), ElementsAre("Parent"));

  // DeleteTree is given a lower-case spelling and removes Parent with every key and value below
  // it.
  EXPECT_EQ(base_.DeleteTree("parent"), err::kSuccess);
  EXPECT_TRUE(SubKeys(base_).empty());
  RegistryKey gone;
  EXPECT_EQ(
      gone.Open(RegRoot::kCurrentUser, std::string(kBase) + "\\Parent\\Child", RegAccess::kRead),
      err::kFileNotFound);
  // A second delete of a key already gone reports kFileNotFound.
  EXPECT_EQ(base_.DeleteSubKey("Parent"), err::kFileNotFound);
}

TEST_F(RegistryTest, DeleteSubKeyTakesALeafKey) {
  RegistryKey leaf;
  ASSERT_EQ(base_.CreateSubKey("Leaf", &leaf), err::kSuccess);
  ASSERT_EQ(leaf.SetValue("v", RegValue::Dword(1)), err::kSuccess);
  EXPECT_EQ(base_.DeleteSubKey("LEAF"), err::kSuccess);
  EXPECT_TRUE(SubKeys(base_).empty());
}

TEST_F(RegistryTest, DeleteTreeWithoutNameEmptiesTheKeyItself) {
  RegistryKey sub;
  ASSERT_EQ(base_.CreateSubKey("Sub\\Deeper", &sub), err::kSuccess);
  ASSERT_EQ(base_.SetValue("v", RegValue::Dword(1)), err::kSuccess);

  // Afterwards base_ has no sub-keys and no values but is still open and accepts a new value.
  EXPECT_EQ(base_.DeleteTree(""), err::kSuccess);
  EXPECT_TRUE(SubKeys(base_).empty());
  EXPECT_TRUE(Values(base_).empty());
  EXPECT_EQ(base_.SetValue("still usable", RegValue::Dword(2)), err::kSuccess);
}

TEST_F(RegistryTest, AKeyDeletedWhileOpenAnswersKeyDeleted) {
  RegistryKey doomed;
  ASSERT_EQ(base_.CreateSubKey("Doomed", &doomed), err::kSuccess);
  ASSERT_EQ(doomed.SetValue("v", RegValue::Dword(1)), err::kSuccess);
  ASSERT_EQ(base_.DeleteTree("Doomed"), err::kSuccess);
  // New keys after the deletion must not take the deleted key's place.
  for (const char* name : {"Doomed", "Newcomer", "Another"}) {
    RegistryKey fresh;
    ASSERT_EQ(base_.CreateSubKey(name, &fresh), err::kSuccess);
  }

  RegValue value;
  std::vector<std::string> names;
  RegistryKey child;
  // Every operation through the handle of the deleted key, reads as well as writes, answers
  // kKeyDeleted.
  EXPECT_EQ(doomed.QueryValue("v", &value), err::kKeyDeleted);
  EXPECT_EQ(doomed.SetValue("v", RegValue::Dword(2)), err::kKeyDeleted);
  EXPECT_EQ(doomed.EnumValues(&names), err::kKeyDeleted);
  EXPECT_EQ(doomed.EnumSubKeys(&names), err::kKeyDeleted);
  EXPECT_EQ(doomed.CreateSubKey("Child", &child), err::kKeyDeleted);
  EXPECT_EQ(doomed.OpenSubKey("", RegAccess::kRead, &child), err::kKeyDeleted);
}

TEST_F(RegistryTest, AReadHandleRefusesEveryChange) {
  RegistryKey sub;
  ASSERT_EQ(base_.CreateSubKey("Sub", &sub), err::kSuccess);
  ASSERT_EQ(base_.SetValue("v", RegValue::Dword(1)), err::kSuccess);
  RegistryKey reader;
  ASSERT_EQ(reader.Open(RegRoot::kCurrentUser, kBase, RegAccess::kRead), err::kSuccess);

  // Each change through a handle opened with kRead is refused with kAccessDenied, while reading
  // through it still works.
  EXPECT_EQ(reader.SetValue("v", RegValue::Dword(2)), err::kAccessDenied);
  EXPECT_EQ(reader.DeleteValue("v"), err::kAccessDenied);
  EXPECT_EQ(reader.DeleteSubKey("Sub"), err::kAccessDenied);
  EXPECT_EQ(reader.DeleteTree("Sub"), err::kAccessDenied);
  RegValue value;
  ASSERT_EQ(reader.QueryValue("v", &value), err::kSuccess);
  EXPECT_EQ(value.AsDword(), 1u);
  // Access belongs to a handle: a sub-key may still be opened for writing.
  RegistryKey writer;
  ASSERT_EQ(reader.OpenSubKey("Sub", RegAccess::kWrite, &writer), err::kSuccess);
  EXPECT_EQ(writer.SetValue("w", RegValue::Dword(3)), err::kSuccess);
}

TEST_F(RegistryTest, MissingKeysAndValuesAreFileNotFound) {
  RegistryKey key;
  // A failed Open leaves the key closed, so the later QueryValue on it answers kInvalidHandle
  // rather than kFileNotFound.
  EXPECT_EQ(key.Open(RegRoot::kCurrentUser, "Software\\No\\Such\\Key", RegAccess::kRead),
            err::kFileNotFound);
  EXPECT_FALSE(key.IsOpen());
  RegValue value;
  EXPECT_EQ(base_.QueryValue("missing", &value), err::kFileNotFound);
  // No value was written under the empty name here, so that query finds nothing.
  EXPECT_EQ(base_.QueryValue("", &value), err::kFileNotFound);
  EXPECT_EQ(base_.DeleteValue("missing"), err::kFileNotFound);
  EXPECT_EQ(key.QueryValue("x", &value), err::kInvalidHandle);
}

TEST_F(RegistryTest, PathsOfAnyLengthOpenAndAMissingPartAnywhereIsFileNotFound) {
  // Depths around 12 and 13 and one well beyond are included; the key must open at every one of
  // them.
  for (const int depth : {1, 3, 7, 12, 13, 20}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    std::vector<std::string> parts;
    for (int i = 0; i < depth; ++i)
      parts.push_back("Level" + std::to_string(i));
    // Puts a backslash only between names, none in front: {"Level0", "Level1"} gives
    // "Level0\Level1".
    auto joined = [&](const std::vector<std::string>& names) {
      std::string path;
      for (const std::string& name : names)
        path += (path.empty() ? "" : "\\") + name;
      return path;
    };
    RegistryKey created;
    ASSERT_EQ(base_.CreateSubKey("Deep\\" + joined(parts), &created), err::kSuccess);
    ASSERT_EQ(created.SetValue("end", RegValue::Dword(static_cast<uint32_t>(depth))),
              err::kSuccess);
    RegistryKey opened;
    // The path is opened in another case ("deep" and upper-case levels) than it was created in.
    ASSERT_EQ(base_.OpenSubKey("deep\\" + ToUpperAscii(joined(parts)), RegAccess::kRead, &opened),
              err::kSuccess);
    RegValue value;
    ASSERT_EQ(opened.QueryValue("end", &value), err::kSuccess);
    EXPECT_EQ(value.AsDword(), static_cast<uint32_t>(depth));
    // The replaced level is the first, the middle or the last: for depth 7 indices 0, 3 and 6; for
    // depth 1 all three are 0.
    for (const int missing : {0, depth / 2, depth - 1}) {
      std::vector<std::string> wrong = parts;
      wrong[missing] = "Missing";
      RegistryKey none;
      EXPECT_EQ(base_.OpenSubKey("Deep\\" + joined(wrong), RegAccess::kRead, &none),
                err::kFileNotFound)
          << "missing part " << missing;
    }
    // Removes the whole chain so the next depth starts with no "Deep" key.
    ASSERT_EQ(base_.DeleteTree("Deep"), err::kSuccess);
  }
}

TEST(RegistryRightsTest, AnOrdinaryUserMayReadButNotWriteTheMachineKeys) {
  // Skipped off the virtual PC, where there is no second account to run as.
  if (!testing::OnVirtualPc())
    GTEST_SKIP() << "an ordinary user's rights need a second account: a real system runs the "
                    "tests under one";
  // The machine is set up with admin false, so writes under the machine-wide roots must fail.
  testing::TempMachine pc({{"os", {{"admin", false}}}});
  RegistryKey key;
  EXPECT_EQ(key.Create(RegRoot::kLocalMachine, "SOFTWARE\\Tavrolin"), err::kAccessDenied);
  EXPECT_EQ(key.Open(RegRoot::kLocalMachine, "SOFTWARE", RegAccess::kWrite), err::kAccessDenied);
  EXPECT_EQ(key.Create(RegRoot::kClassesRoot, ".dul"), err::kAccessDenied);

  // Reading under HKLM is still allowed for this user.
  ASSERT_EQ(key.Open(RegRoot::kLocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                     RegAccess::kRead),
            err::kSuccess);
  RegValue name;
  EXPECT_EQ(key.QueryValue("ProductName", &name), err::kSuccess);
  // The user's own hive stays writable.
  RegistryKey own;
  EXPECT_EQ(own.Create(RegRoot::kCurrentUser, "Software\\Tavrolin"), err::kSuccess);
}

TEST(RegistryRightsTest, AnAdministratorWritesTheMachineKeys) {
  // The default TempMachine is used, and Create and SetValue under HKLM must succeed on it.
  testing::TempMachine pc;
  RegistryKey key;
  ASSERT_EQ(key.Create(RegRoot::kLocalMachine, "SOFTWARE\\Tavrolin"), err::kSuccess);
  EXPECT_EQ(key.SetValue("Path", RegValue::String("C:\\Program Files (x86)\\Tavrolin")),
            err::kSuccess);
}

}  // namespace
}  // namespace tav::platform
