// The built setup programs (this tree's and the shipped i686 one) carry the three
// packages; the licence package reads, under code page 936, to the text that run.sh
// derived from the UTF-8 licence with Python. run.sh checks the payload listings.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestFiles.h"
#include "engine/ResourceFile.h"
#include "winutil/StringConv.h"
#include "engine/InstallState.h"
#include "framework/Module.h"

namespace {

// One build tree to examine; arch also names this tree's extracted files and expected size file in
// the work folder.
struct Tree {
    const char* arch;
    const char* variable;  // environment variable holding the build tree
};

// The file's bytes are taken as UTF-16 units in their stored order; dividing by sizeof(wchar_t)
// drops an odd last byte.
std::wstring ReadExpectedText() {
    const std::string bytes = ReadBytes(WorkFolder() + "\\expected_agreement.utf16");
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

TEST(SetupPackages, SetupCarriesTheThreePackages) {
    const std::wstring expectedText = ReadExpectedText();
    // The length check keeps an empty or cut-short expected file from making the text comparison
    // pass trivially.
    ASSERT_GT(expectedText.size(), 100u);
    int checked = 0;
    for (const Tree& tree : {Tree{"x86_64", "KESTRANE_BINARY_DIR"}, Tree{"i686", "KESTRANE_I686_DIR"}}) {
        SCOPED_TRACE(tree.arch);
        const char* dir = getenv(tree.variable);
        // An unset or empty variable skips that tree; checked then makes sure at least one tree
        // was examined.
        if (!dir || !*dir) continue;
        const std::string root = FromUnixPath(dir);
        const std::string program = root + "\\bin\\setup.exe";
        if (!PathExists(program)) {
            // A tree that is named but has no setup.exe fails the test, yet the loop still goes on
            // to the other tree.
            ADD_FAILURE_AT(__FILE__, __LINE__) << program << " is missing";
            continue;
        }
        // As a data file the image's resources can be read without running any of its code.
        HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, module);
        {
            ScopedResourceHandle use(module);
            const std::string packages = root + "\\resources\\setup";
            const std::string payload = WorkFolder() + "\\setup_" + tree.arch + "_payload.zip";
            const std::string runtime = WorkFolder() + "\\setup_" + tree.arch + "_runtime.exe";
            // Each embedded package is written out and compared byte for byte with the file it was
            // built from.
            EXPECT_TRUE(ExtractResourceToFile(payload.c_str(), IDR_INSTALLDATA, INSTALLDATA_TYPE));
            EXPECT_EQ(ReadBytes(packages + "\\payload.zip"), ReadBytes(payload));
            EXPECT_TRUE(ExtractResourceToFile(runtime.c_str(), IDR_RUNTIME, RUNTIME_TYPE));
            EXPECT_EQ(ReadBytes(packages + "\\runtime.exe"), ReadBytes(runtime));

            CInstallState state;
            ASSERT_TRUE(state.LoadInstallConf());
            EXPECT_EQ(expectedText, state.m_strAgreementText);
            const std::string size = ReadBytes(WorkFolder() + "\\expected_size_" + tree.arch + ".txt");
            // An empty file would make atof return 0 and the size comparison meaningless.
            ASSERT_FALSE(size.empty());
            EXPECT_DOUBLE_EQ(atof(size.c_str()), state.m_dRequiredMB);
        }
        FreeLibrary(module);
        ++checked;
    }
    EXPECT_GE(checked, 1);
}

}  // namespace
