// The lockwren command-line tool (native tree): passphrase sources, results, messages.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "my_aes.h"
#include "test_support.h"

using namespace crypto_test;

namespace {

// The result of one tool run. The status is -1 when the tool could not be started or did not exit
// normally.
struct ToolRun {
    int status;
    std::string output;  // stdout and stderr together
};

ToolRun Tool(const std::string& arguments, const std::string& environment = "") {
    const char* binary = std::getenv("KESTRANE_BINARY_DIR");
    // env -u drops any inherited LOCKWREN_PASSPHRASE before the caller's assignments apply, so a
    // test can set the passphrase only through `environment`. 2>&1 puts error messages into the
    // captured output. The binary comes from KESTRANE_BINARY_DIR, or from the current folder when
    // that variable is unset.
    const std::string command = "env -u LOCKWREN_PASSPHRASE " + environment + " '" +
                                std::string(binary != nullptr ? binary : ".") + "/bin/lockwren' " +
                                arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{-1, ""};
    if (pipe == nullptr) return run;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Single quotes keep a path with spaces as one shell word.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

TEST(Tool, PassphraseFromFileOrEnvironmentMatchesTheLibrary) {
    const std::string folder = FreshFolder();
    const std::string plain = Join(folder, "plain.bin"), enc = Join(folder, "enc.bin"),
                      back = Join(folder, "back.bin"), passFile = Join(folder, "pass.txt");
    const Bytes data = Pattern(200000, 4);
    WriteFile(plain, data);
    const std::string line = "tool secret";
    // The first line of the file is followed by CR LF and more text. The checks below require the
    // tool to use exactly "tool secret".
    WriteFile(passFile, Bytes{'t', 'o', 'o', 'l', ' ', 's', 'e', 'c', 'r', 'e', 't', '\r', '\n', 'x'});

    ToolRun r = Tool("encrypt " + Quoted(plain) + " " + Quoted(enc) + " --passphrase-file " + Quoted(passFile));
    ASSERT_EQ(0, r.status) << r.output;
    EXPECT_EQ("", r.output);
    MyAES aes;
    // The library accepts the header with the bare line, which shows that the CR, the LF and the
    // text after them were not part of the key.
    EXPECT_EQ(0, aes.CheckHeader(line.c_str(), enc.c_str()));

    r = Tool("decrypt " + Quoted(enc) + " " + Quoted(back), "LOCKWREN_PASSPHRASE='" + line + "'");
    ASSERT_EQ(0, r.status) << r.output;
    EXPECT_TRUE(ReadFile(back) == data);
}

TEST(Tool, FailuresNameTheCodeOnOneLine) {
    const std::string folder = FreshFolder();
    const std::string plain = Join(folder, "plain.txt"), out = Join(folder, "out.bin");
    WriteFile(plain, Bytes{'h', 'i', '\n'});
    const std::string secret = "never-shown-42";

    ToolRun r = Tool("decrypt " + Quoted(plain) + " " + Quoted(out), "LOCKWREN_PASSPHRASE=" + secret);
    EXPECT_NE(0, r.status);
    EXPECT_NE(std::string::npos, r.output.find("code 6")) << r.output;
    EXPECT_NE(std::string::npos, r.output.find("not an encrypted file")) << r.output;
    // The only newline must be the last character, so the whole message is one line.
    EXPECT_EQ(r.output.size() - 1, r.output.find('\n')) << "one line: " << r.output;
    EXPECT_EQ(std::string::npos, r.output.find(secret));
    // A failed decrypt must leave no output file behind.
    EXPECT_FALSE(FileExists(out));

    // Input and output name the same file.
    r = Tool("encrypt " + Quoted(plain) + " " + Quoted(plain), "LOCKWREN_PASSPHRASE=" + secret);
    EXPECT_NE(0, r.status);
    EXPECT_NE(std::string::npos, r.output.find("code -1")) << r.output;
    EXPECT_EQ(std::string::npos, r.output.find(secret));
}

TEST(Tool, RefusesCommandLinesWithoutAUsablePassphrase) {
    const std::string folder = FreshFolder();
    const std::string plain = Join(folder, "plain.bin"), out = Join(folder, "out.bin");
    const std::string empty = Join(folder, "empty.txt");
    WriteFile(plain, Pattern(10, 1));
    WriteFile(empty, Bytes{'\n'});
    const std::string files = Quoted(plain) + " " + Quoted(out);
    // In order: no passphrase source, a passphrase given as an argument, a file holding only a
    // newline, a file that does not exist, an unknown command, and a missing output path.
    const std::string lines[] = {
        "encrypt " + files,                                        // no passphrase at all
        "encrypt " + files + " --passphrase secret",               // never on the command line
        "encrypt " + files + " --passphrase-file " + Quoted(empty),
        "encrypt " + files + " --passphrase-file " + Quoted(Join(folder, "none.txt")),
        "scramble " + files + " --passphrase-file " + Quoted(plain),
        "encrypt " + Quoted(plain),
    };
    for (const std::string& line : lines) {
        const ToolRun r = Tool(line);
        EXPECT_NE(0, r.status) << line;
        EXPECT_NE("", r.output) << line;
        // The check runs for each line, so a line that writes the output is reported on its own.
        EXPECT_FALSE(FileExists(out)) << line;
    }
}
