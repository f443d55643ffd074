// The sample catalog's INF files read back by the program's own INF reader:
// texts with ";", quotes, "%" and a trailing "\" come back as written.
#include <gtest/gtest.h>

#include <string>

#include "inf/inf_file.h"
#include "tools/dbtool/sample_package.h"

namespace tav::dbtool {
namespace {

TEST(SampleInfTest, SpecialCharactersAreQuotedAsInfSyntaxRequires) {
  SampleInf inf;
  inf.path = "x86/mouse.inf";
  inf.provider = "Contoso; \"Best\" 100% \\";
  inf.class_name = "Mouse";
  inf.class_guid = "{4d36e96f-e325-11ce-bfc1-08002be10318}";
  inf.date = "2014-03-21";
  inf.version = "1.2.3.4";
  inf.service = "tvmouse";
  inf.decoration = "NTx86";
  inf.manufacturers = {
      {"Fab;rikam \\", {{"Mouse \"X\" ; 50%\\", {"ACPI\\PNP0F13;2", "ACPI\\PNP0F03"}}}}};
  const InfFile read = InfFile::FromText(InfText(inf));
  EXPECT_EQ(read.Provider(), inf.provider);
  EXPECT_EQ(read.Value("Version", "Class"), "Mouse");
  EXPECT_EQ(read.String("Mfg0"), "Fab;rikam \\");
  EXPECT_EQ(read.String("Device0_0"), "Mouse \"X\" ; 50%\\");
  const InfLine* model = read.FindLine("Models0.NTx86", "Mouse \"X\" ; 50%\\");
  ASSERT_NE(model, nullptr) << InfText(inf);
  ASSERT_EQ(model->fields.size(), 3u);
  EXPECT_EQ(model->fields[1], "ACPI\\PNP0F13;2");
  EXPECT_EQ(model->fields[2], "ACPI\\PNP0F03");
}

}  // namespace
}  // namespace tav::dbtool
