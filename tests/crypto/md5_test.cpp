/*
 * Checks MyMd5 against fixed digests: the standard test strings, inputs on either side of the 56
 * and 64 byte padding limits, piecewise Update calls, and reuse of one object after Final.
 * HexDigest yields upper-case hex, while the raw digest from Final is compared in lower case
 * through ToHex.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "my_md5.h"
#include "test_support.h"

using crypto_test::Bytes;

namespace {

// Fills the buffer with 'x' first so the check on text[32] proves HexDigest writes its own
// terminator.
std::string Hex(const Bytes& input) {
    char text[33];
    std::memset(text, 'x', sizeof text);
    MyMd5 md5;
    md5.HexDigest(input.data(), static_cast<uint32_t>(input.size()), text);
    EXPECT_EQ('\0', text[32]);
    return text;
}

// Leaves out the terminating zero, so "" gives an empty input.
Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// Bytes (7i + 3) mod 256; the digests were computed with openssl md5.
Bytes Ramp(size_t n) {
    Bytes data(n);
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>((i * 7 + 3) % 256);
    return data;
}

}  // namespace

TEST(Md5, Rfc1321TestSuite) {
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.digest, Hex(Text(c.input))) << '"' << c.input << '"';
}

// 55 bytes fit one final block; 56-63 need a second; 64 and 65 cross a whole block.
TEST(Md5, PaddingBoundaries) {
    const struct {
        size_t length;
        const char* digest;
    } cases[] = {
        {55, "52C0E574E1198DE5FE3F8F11440DCB1B"}, {56, "46C9907FC908EE68B1E7B8E71286A518"},
        {63, "A62F6D59E837867693F042F5B8F5A236"}, {64, "7160B8FB5E9E4023D549C3971FBAEEAD"},
        {65, "70BD662E7AEFBDA85A0F7244167B7897"}, {1000, "10046F077F2082AC19676B8079F1CB1A"},
    };
    for (const auto& c : cases) {
        const std::string hex = Hex(Ramp(c.length));
        EXPECT_EQ(c.digest, hex) << c.length << " bytes";
        // Only upper-case hex digits may appear.
        EXPECT_EQ(std::string::npos, hex.find_first_not_of("0123456789ABCDEF"));
    }
}

TEST(Md5, PiecewiseUpdatesEqualOneUpdate) {
    const Bytes data = Ramp(1000);
    // Steps around 64, the MD5 block size, so pieces start and end mid-block; the last piece is
    // cut to what is left, e.g. 1000 = 15 × 63 + 55.
    for (size_t step : {1u, 3u, 63u, 64u, 65u, 200u}) {
        MyMd5 md5;
        for (size_t at = 0; at < data.size(); at += step) {
            md5.Update(data.data() + at, static_cast<uint32_t>(std::min(step, data.size() - at)));
        }
        uint8_t digest[16];
        md5.Final(digest);
        // Same digest as the 1000-byte case above, in lower case.
        EXPECT_EQ("10046f077f2082ac19676b8079f1cb1a", crypto_test::ToHex(Bytes(digest, digest + 16)))
            << "step " << step;
    }
}

// Final leaves the object ready for a new message, so the second "abc" hashes as if fresh.
TEST(Md5, FinalReinitialisesTheObject) {
    MyMd5 md5;
    uint8_t first[16], second[16];
    md5.Update(reinterpret_cast<const uint8_t*>("abc"), 3);
    md5.Final(first);
    md5.Update(reinterpret_cast<const uint8_t*>("abc"), 3);
    md5.Final(second);
    EXPECT_EQ(0, std::memcmp(first, second, 16));

    char text[33];
    md5.HexDigest(reinterpret_cast<const uint8_t*>("message digest"), 14, text);
    EXPECT_STREQ("F96B697D7CB7938D525A2F31AAF161D0", text);
    // A null pointer with length 0 gives the empty-input digest.
    md5.HexDigest(nullptr, 0, text);
    EXPECT_STREQ("D41D8CD98F00B204E9800998ECF8427E", text);
}
