// The portable licence package reader, in the native tree under AddressSanitizer and
// UBSan: the agreement's pieces from a well-formed package, and documents that end
// inside a UTF-8 character, which once made the XML reader read past its buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/LicencePackage.h"

namespace {

std::string WorkFile(const std::string& name) {
    const char* work = std::getenv("KESTRANE_TEST_WORK");
    return std::string(work ? work : "/tmp") + "/" + name;
}

std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = WorkFile(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string Fixture(const std::string& name) {
    const char* source = std::getenv("KESTRANE_SOURCE_DIR");
    return std::string(source ? source : ".") + "/tests/engine/fixtures/" + name;
}

TEST(LicencePackage, ReadsSizeTitleAndParagraphsInOrder) {
    // GB2312 bytes pass through untouched: "协议" is D0 AD D2 E9.
    const std::string path = Write("package.xml",
        "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?>\n"
        "<InstallInfo dataSize=\" 74.65MB\"><Agreement><Title>  \xD0\xAD  \xD2\xE9 </Title>"
        "<NewLine>a &amp; b</NewLine><NewLine /><Other>gone</Other><Section>s</Section>"
        "<Section /></Agreement></InstallInfo>");
    LicencePackage package;
    ASSERT_TRUE(ParseLicencePackage(path.c_str(), package));
    EXPECT_TRUE(package.bHasDataSize);
    EXPECT_DOUBLE_EQ(74.65, package.dDataSizeMB);
    EXPECT_EQ("\xD0\xAD \xD2\xE9", package.strTitle);
    ASSERT_EQ(4u, package.paragraphs.size());
    const LicenceParagraph expected[] = {{false, "a & b"}, {false, ""}, {true, "s"}, {true, ""}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i].bSection, package.paragraphs[i].bSection) << i;
        EXPECT_EQ(expected[i].strText, package.paragraphs[i].strText) << i;
    }
}

TEST(LicencePackage, RefusesPackagesWithoutTheAgreement) {
    const struct { const char* name; const char* xml; } cases[] = {
        {"other-root.xml", "<Other><Agreement><Title>t</Title></Agreement></Other>"},
        {"no-agreement.xml", "<InstallInfo dataSize=\"1\"/>"},
        {"no-title.xml", "<InstallInfo><Agreement><NewLine>n</NewLine></Agreement></InstallInfo>"},
        {"unclosed.xml", "<InstallInfo><Agreement><Title>t</Title></Agreement>"},
    };
    for (const auto& c : cases) {
        LicencePackage package;
        EXPECT_FALSE(ParseLicencePackage(Write(c.name, c.xml).c_str(), package)) << c.name;
    }
    LicencePackage package;
    EXPECT_FALSE(ParseLicencePackage(WorkFile("missing.xml").c_str(), package));
    EXPECT_FALSE(ParseLicencePackage(nullptr, package));
}

// A document read as UTF-8 whose last byte starts a four-byte character, in element text
// and in an attribute value. The sanitizers stop the program on a read past the end.
TEST(LicencePackage, DocumentEndingInAUtf8LeadByteIsRefusedWithinItsBuffer) {
    for (const char* name : {"utf8-lead-byte-ends-text.xml", "utf8-lead-byte-ends-attribute.xml"}) {
        std::ifstream in(Fixture(name), std::ios::binary);
        ASSERT_TRUE(in) << name;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ('\xF0', bytes.back()) << name;
        LicencePackage package;
        EXPECT_FALSE(ParseLicencePackage(Fixture(name).c_str(), package)) << name;
    }
}

}  // namespace
