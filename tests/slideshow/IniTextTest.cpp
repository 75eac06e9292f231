// The settings reader against the profile API itself: each file of the table is written
// to disk and read both by the profile API and from memory, for the names the slideshow
// asks for and their near misses. Text values as the slideshow takes them: by
// GetPrivateProfileStringA into a buffer of bytes, turned into wide text with the calling
// thread's code page, on threads whose code page is not the system's; and the wide
// reading (GetPrivateProfileStringW / GetPrivateProfileIntW) the numbers follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "SlideTestSupport.h"
#include "slideshow/IniText.h"

namespace {

// The bytes of a settings file and the name used for both its file and its test.
struct IniCase {
    const char* name;
    std::string bytes;
};

std::ostream& operator<<(std::ostream& out, const IniCase& c) { return out << c.name; }

// A byte-order mark, then each 16-bit wchar_t as two bytes in the chosen order: '[' (0x005B)
// becomes 5B 00 little-endian.
std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
        const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// 600000 characters: longer than the 512000-character buffers below.
const std::string kX(600000, 'x');

std::string Repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// 600000 bytes but 300000 characters. It overflows a 512000-byte narrow buffer but not a
// 512000-character wide one.
const std::string kGbk300000 = Repeated("\xBB\xC3", 300000);  // 幻

// A literal with the NUL characters inside it.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
    // N - 1 drops only the literal's closing NUL and keeps the NULs inside it.
    return std::string(text, N - 1);
}

class IniOracle : public testing::TestWithParam<IniCase> {};

// For every section, key, buffer length and default, the profile API's answer is the expectation.
// It returns the number of characters it copied, without the closing NUL, so expected holds
// exactly those, at most length - 1.
TEST_P(IniOracle, ReadsAsTheProfileApi) {
    const IniCase& c = GetParam();
    const std::string folder = FreshFolder("ini");
    // One file name per case: the profile API keeps recently read files.
    const std::string pathA = folder + "\\" + c.name + ".ini";
    WriteBytes(pathA, c.bytes);
    const std::wstring path(pathA.begin(), pathA.end());
    // The reader parses the same bytes from memory.
    const IniText ini(c.bytes.data(), c.bytes.size());

    // The sections cover the exact name, its lower-case form, a padded form, an absent section and
    // an empty name.
    const wchar_t* const sections[] = {L"Images", L"images", L" Images\t", L"Other", L""};
    const wchar_t* const keys[] = {L"switchTime",   L"switchImages", L"buttonPosition", L"SWITCHIMAGES",
                                   L" switchImages ", L"; comment",  L"[Images",        L"switchimages2"};
    // Defaults with trailing spaces and with quotes, so that whatever the API makes of a default
    // must match in the reader.
    const wchar_t* const defaults[] = {L"", L"dflt  ", L"\"q\""};
    std::vector<wchar_t> buffer(512000);
    for (const wchar_t* section : sections) {
        for (const wchar_t* key : keys) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(section)) + " " +
                         testing::PrintToString(std::wstring(key)));
            // 512000 holds any value here. The shorter lengths cut values, and 2 leaves room for
            // one character.
            for (DWORD length : {512000u, 30u, 6u, 2u}) {
                for (const wchar_t* fallback : defaults) {
                    const DWORD got = GetPrivateProfileStringW(section, key, fallback, buffer.data(), length,
                                                               path.c_str());
                    const std::wstring expected(buffer.data(), got);
                    EXPECT_EQ(expected, ini.GetString(section, key, fallback, length))
                        << "buffer " << length << ", default " << testing::PrintToString(std::wstring(fallback));
                }
            }
            // Numbers are compared for two defaults, one of them negative.
            for (INT fallback : {3, -5}) {
                EXPECT_EQ(GetPrivateProfileIntW(section, key, fallback, path.c_str()),
                          ini.GetInt(section, key, fallback));
            }
        }
    }
}

// What the slideshow makes of the narrow profile API's text: the bytes up to the first
// NUL, in the calling thread's code page.
std::wstring ThreadText(const char* narrow) {
    // strlen stops at the first NUL, so only the text before it is converted. For an empty string,
    // the sizing call gets zero bytes and returns 0, giving empty text.
    const int bytes = static_cast<int>(std::strlen(narrow));
    const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, narrow, bytes, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_THREAD_ACP, 0, narrow, bytes, &text[0], length);
    return text;
}

// Each byte becomes one wchar_t, which is right for the ASCII section and key names used here.
std::wstring Wide(const char* ascii) { return std::wstring(ascii, ascii + std::strlen(ascii)); }

// The reader as the slideshow's settings take a text value.
std::wstring ReaderText(const IniText& ini, const char* section, const char* key, const char* fallback,
                        size_t length) {
    // The section and key are widened, while the fallback stays narrow, as the slideshow's
    // settings pass it.
    return ini.GetText(Wide(section).c_str(), Wide(key).c_str(), fallback, length);
}

// Long values are not printed whole: their lengths and where they part.
testing::AssertionResult SameText(const std::wstring& expected, const std::wstring& actual) {
    if (expected == actual) return testing::AssertionSuccess();
    size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
    return testing::AssertionFailure() << "expected " << expected.size() << " characters, got " << actual.size()
                                       << "; they part at " << i << ": "
                                       << testing::PrintToString(expected.substr(i, 8)) << " against "
                                       << testing::PrintToString(actual.substr(i, 8));
}

TEST_P(IniOracle, ReadsAsTheNarrowProfileApiInTheThreadsCodePage) {
    const IniCase& c = GetParam();
    const std::string folder = FreshFolder("ini");
    const std::string path = folder + "\\" + c.name + ".ini";
    WriteBytes(path, c.bytes);
    const IniText ini(c.bytes.data(), c.bytes.size());
    const char* const sections[] = {"Images", "images", " Images\t", "Other"};
    const char* const keys[] = {"switchTime", "switchImages", "buttonPosition", " switchImages ", "[Images"};
    const char* const defaults[] = {"", "dflt  ", "\"q\""};
    // Japanese (932) and English (1252) threads on this Chinese (936) system, and one of
    // the system's own.
    const LCID locales[] = {MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), SORT_DEFAULT),
                            MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT),
                            MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT)};
    // The locales chosen assume a system code page of 936; on any other system the test stops
    // here.
    ASSERT_EQ(936u, GetACP());
    for (LCID locale : locales) {
        OnThreadWithLocale(locale, [&] {
            // The buffer is made inside the callback, so it belongs to the code running with that
            // locale.
            std::vector<char> buffer(512000);
            for (const char* section : sections) {
                for (const char* key : keys) {
                    SCOPED_TRACE(std::string(section) + " " + key + " locale " + std::to_string(locale));
                    for (DWORD length : {512000u, 30u, 6u, 2u}) {
                        for (const char* fallback : defaults) {
                            // Clears the part of the buffer this call may use, so nothing of an
                            // earlier, longer value can be read by ThreadText.
                            std::fill(buffer.begin(), buffer.begin() + length, '\0');
                            GetPrivateProfileStringA(section, key, fallback, buffer.data(), length, path.c_str());
                            // Converted with the thread's code page, as the slideshow converts it,
                            // so Japanese and English threads read the code-page-936 bytes
                            // differently.
                            const std::wstring expected = ThreadText(buffer.data());
                            EXPECT_TRUE(SameText(expected, ReaderText(ini, section, key, fallback, length)))
                                << "buffer " << length << ", default " << fallback;
                        }
                    }
                }
            }
        });
    }
}

const std::string kGbkNames = "\xBB\xC3\xB5\xC6\xC6\xAC.jpg|\xB5\xDA\xB6\xFE.png";  // 幻灯片.jpg|第二.png

// The quoted-value cases sit at the buffer's edge: with its two quotes, 511998 x's make a value of
// 512000 characters, the buffer's size, and 511999 make one more.
INSTANTIATE_TEST_SUITE_P(
    Table, IniOracle,
    testing::Values(
        IniCase{"plain", "[Images]\r\nswitchTime=5\r\nswitchImages=a.jpg|b.png\r\nbuttonPosition=1,2,3,4\r\n"},
        IniCase{"line_feeds_only", "[Images]\nswitchTime=5\nswitchImages=a.jpg\n"},
        IniCase{"carriage_returns_only", "[Images]\rswitchTime=5\rswitchImages=a.jpg\r"},
        IniCase{"no_last_line_end", "[Images]\r\nswitchImages=a.jpg"},
        IniCase{"white_space_everywhere",
                "  \t[Images]  \r\n\t switchTime \t=\t 7 \t\r\n  switchImages   =   a.jpg | b.png   \r\n\r\n\r\n"},
        IniCase{"vertical_tab_form_feed_and_ctrl_z", "[Images]\r\n\v\fswitchImages\v=\f a.jpg \x1a\r\n\x1a"},
        IniCase{"no_break_space_in_the_ansi_page", "[Images]\r\nswitchImages=\xA1\xA1" "a.jpg\xA1\xA1\r\n"},
        IniCase{"double_quotes", "[Images]\r\nswitchImages=\"a.jpg|b.png\"\r\nswitchTime=\"8\"\r\n"},
        IniCase{"single_quotes", "[Images]\r\nswitchImages='a.jpg'\r\nbuttonPosition=' 1,2,3,4 '\r\n"},
        IniCase{"unbalanced_and_mixed_quotes",
                "[Images]\r\nswitchImages=\"a.jpg\r\nbuttonPosition='1,2,3,4\"\r\nswitchTime=\"\r\n"},
        IniCase{"empty_quotes_and_inner_quotes", "[Images]\r\nswitchImages=\"\"\r\nbuttonPosition=\"a\"b\"\r\n"},
        IniCase{"quote_inside", "[Images]\r\nswitchImages=a \"b\" c\r\n"},
        IniCase{"comment_lines", "[Images]\r\n;switchImages=hidden.jpg\r\n# switchTime=9\r\nswitchImages=a.jpg\r\n"
                                 "; comment\r\n"},
        IniCase{"comment_after_value", "[Images]\r\nswitchImages=a.jpg ; not a comment\r\nswitchTime=4 ; four\r\n"},
        IniCase{"section_in_lower_case", "[images]\r\nSWITCHTIME=6\r\nSwitchImages=a.jpg\r\n"},
        IniCase{"section_with_spaces_inside", "[ Images ]\r\nswitchImages=a.jpg\r\n"},
        IniCase{"text_after_the_section", "[Images] trailing\r\nswitchImages=a.jpg\r\n"},
        IniCase{"bracket_inside_section", "[Im]ages]\r\nswitchImages=a.jpg\r\n[Images]]\r\nswitchTime=2\r\n"},
        IniCase{"unclosed_section", "[Other]\r\n[Images\r\nswitchImages=a.jpg\r\n"},
        IniCase{"second_section_of_the_name",
                "[Images]\r\nswitchTime=2\r\n[Other]\r\nswitchImages=o.jpg\r\n[Images]\r\nswitchImages=b.jpg\r\n"},
        IniCase{"keys_before_any_section", "switchImages=early.jpg\r\n[Images]\r\nswitchTime=2\r\n"},
        IniCase{"duplicate_keys", "[Images]\r\nswitchImages=first.jpg\r\nswitchImages=second.jpg\r\n"},
        IniCase{"key_without_equals_and_empty_values",
                "[Images]\r\nswitchImages\r\nswitchTime=\r\nbuttonPosition=   \r\n=orphan\r\n"},
        IniCase{"equals_inside_value", "[Images]\r\nswitchImages==a=b=\r\n"},
        IniCase{"numbers_in_bases", "[Images]\r\nswitchTime=0x1F\r\nswitchImages=0b101\r\nbuttonPosition=0o17\r\n"},
        IniCase{"number_with_upper_case_x", "[Images]\r\nswitchTime=0X1F\r\n"},
        IniCase{"negative_and_signed", "[Images]\r\nswitchTime=-7\r\nswitchImages=+12\r\nbuttonPosition=- 3\r\n"},
        IniCase{"number_then_letters", "[Images]\r\nswitchTime= 12abc\r\n"},
        IniCase{"letters_only", "[Images]\r\nswitchTime=abc\r\n"},
        IniCase{"number_past_32_bits", "[Images]\r\nswitchTime=4294967301\r\n"},
        IniCase{"long_number_cut_by_the_buffer", "[Images]\r\nswitchTime=000000000000000000000000000000000000042\r\n"},
        IniCase{"names_in_code_page_936", "[Images]\r\nswitchImages=" + kGbkNames + "\r\n"},
        IniCase{"utf8_with_byte_order_mark", "\xEF\xBB\xBF[Images]\r\nswitchImages=\xE5\xB9\xBB\xE7\x81\xAF.jpg\r\n"},
        IniCase{"utf8_ideographic_spaces", "\xEF\xBB\xBF[Images]\r\nswitchImages=\xE3\x80\x80" "a.jpg\xE3\x80\x80\r\n"},
        IniCase{"utf8_other_spaces", "\xEF\xBB\xBF[\xC2\xA0Images]\r\n\xC2\x85switchImages=\xC2\xA0" "a.jpg\xC2\x85\r\n"
                                     "[Images]\r\nswitchImages=\xE2\x80\x83" "b.jpg\r\n"},
        IniCase{"utf16_little_endian", Utf16(L"[Images]\r\nswitchTime=9\r\nswitchImages=幻灯.jpg\r\n", false)},
        IniCase{"utf16_big_endian", Utf16(L"[Images]\r\nswitchImages=第二.png\r\n", true)},
        IniCase{"letters_that_fold_into_ascii",
                "\xEF\xBB\xBF[\xC4\xB0mages]\r\n\xC5\xBFwitchImages=long-s.jpg\r\n[Images]\r\n"
                "\xC5\xBFwitchTime=4\r\n"},
        IniCase{"nul_inside", Bytes("[Images]\r\nswitchImages=a.jpg\0b.jpg\r\nswitch\0Time=4\r\n")},
        IniCase{"empty_file", ""},
        IniCase{"byte_order_mark_only", "\xEF\xBB\xBF"},
        IniCase{"section_only", "[Images]"},
        IniCase{"value_past_the_buffer", "[Images]\r\nswitchImages=" + kX + "\r\n"},
        IniCase{"quoted_value_filling_the_buffer", "[Images]\r\nswitchImages=\"" + std::string(511998, 'x') + "\"\r\n"},
        IniCase{"quoted_value_one_past_the_buffer",
                "[Images]\r\nswitchImages=\"" + std::string(511999, 'x') + "\"\r\n"},
        IniCase{"quoted_value_past_the_buffer", "[Images]\r\nswitchImages='" + kX + "'\r\n"},
        IniCase{"double_bytes_past_the_buffer", "[Images]\r\nswitchImages=" + kGbk300000 + "\r\n"},
        IniCase{"double_bytes_after_one_byte_past_the_buffer", "[Images]\r\nswitchImages=x" + kGbk300000 + "\r\n"},
        IniCase{"quoted_double_bytes_past_the_buffer", "[Images]\r\nswitchImages=\"" + kGbk300000 + "\"\r\n"}),
    [](const testing::TestParamInfo<IniCase>& param) { return std::string(param.param.name); });

}  // namespace
