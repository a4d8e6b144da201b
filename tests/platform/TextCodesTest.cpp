#include "platform/TextCodes.h"

#include <gtest/gtest.h>

namespace {

// Code points from the Unicode and Microsoft code page 932 tables.
TEST(TextCodes, StrictUtf8DecodesExactlyTheWellFormedTexts)
{
    const struct
    {
        const char* bytes;
        std::optional<std::u16string> text;
    } cases[] = {
        {"", u""},
        {"Aa", u"Aa"},
        {"\xE3\x81\x82", u"\u3042"},         // あ
        {"\xF0\x9F\x98\x80", u"\U0001F600"}, // four bytes: a surrogate pair
        {"\xC0\xAF", std::nullopt},          // overlong '/'
        {"\xE0\x80\xAF", std::nullopt},      // overlong in three bytes
        {"\xED\xA0\x80", std::nullopt},      // a lone surrogate
        {"\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
        {"\xE3\x81", std::nullopt},          // cut at the end
        {"\xE3\x41\x82", std::nullopt},      // a lead byte then ASCII
        {"\x82\xA0", std::nullopt},          // Shift-JIS, not UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes), c.text) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(IsUtf8(c.bytes), c.text.has_value());
    }
}

TEST(TextCodes, CodePage932ReadsMicrosoftsMappingBothWays)
{
    const struct
    {
        const char* cp932;
        const char* utf8;
    } cases[] = {
        {"\x82\xA0", "\xE3\x81\x82"}, // あ
        {"\x81\x60", "\xEF\xBD\x9E"}, // U+FF5E, where plain Shift-JIS has U+301C
        {"\x87\x40", "\xE2\x91\xA0"}, // ① (NEC row 13)
        {"\xFB\xFC", "\xE9\xAB\x99"}, // 髙 (IBM extension)
        {"\xB1", "\xEF\xBD\xB1"},     // half-width ｱ: one byte becomes three
        {"a,b\r\n", "a,b\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
        EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
        EXPECT_EQ(DecodeCp932(c.cp932), DecodeUtf8(c.utf8)) << c.utf8;
    }
    // Long texts: every byte of a half-width text triples.
    const std::string katakana(100000, '\xB1');
    const std::optional<std::string> wide = Cp932ToUtf8(katakana);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->size(), 300000u);
    EXPECT_EQ(Utf8ToCp932(*wide), katakana);
}

TEST(TextCodes, CodePage932SaysWhereItStopped)
{
    const struct
    {
        const char* bytes;
        size_t stoppedAt;
    } cases[] = {
        {"ab\x82", 2},          // a lead byte cut at the end
        {"a\n\x81\n", 2},       // a lead byte before a line break
        {"\x82\xA0\x85\x40", 2} // row 0x85 holds no characters
    };
    for (const auto& c : cases) {
        size_t stoppedAt = 99;
        EXPECT_EQ(Cp932ToUtf8(c.bytes, &stoppedAt), std::nullopt) << c.stoppedAt;
        EXPECT_EQ(stoppedAt, c.stoppedAt);
        EXPECT_EQ(DecodeCp932(c.bytes), std::nullopt);
    }
    EXPECT_EQ(Utf8ToCp932("\xE2\x82\xAC"), std::nullopt); // € has no code
    EXPECT_EQ(Utf8ToCp932("\xE3\x81"), std::nullopt);     // cut UTF-8
}

} // namespace
