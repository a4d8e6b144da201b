#include "platform/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

struct ConfigRelease
{
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using Config = std::unique_ptr<FcConfig, ConfigRelease>;

// The machine's fontconfig set-up with the package's aliases read after it, as an
// installed package's link puts them in force.
Config ConfigWithAliases()
{
    Config config(FcConfigCreate());
    if (!config || !FcConfigParseAndLoad(config.get(), nullptr, FcTrue))
        return {};
    if (!FcConfigParseAndLoad(
            config.get(),
            reinterpret_cast<const FcChar8*>(CARDCAL_PACKAGING "/65-cardcal-japanese-faces.conf"),
            FcTrue))
        return {};
    if (!FcConfigBuildFonts(config.get()))
        return {};
    return config;
}

// The family fontconfig gives another program that asks for a face for Japanese text.
std::string MatchedFamily(FcConfig* config, const char* face)
{
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                          FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(
        FcFontMatch(config, pattern.get(), &result), FcPatternDestroy);
    FcChar8* family = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch)
        return {};
    return reinterpret_cast<const char*>(family);
}

// The Windows faces that cards name: other programs that read the package's aliases
// draw each in the family the program draws it in.
TEST(FontAliases, OtherProgramsDrawTheWindowsFacesAsTheProgramDoes)
{
    if (FamilyDrawing("IPAPGothic") != "IPAPGothic")
        GTEST_SKIP() << "the IPA fonts (fonts-ipafont) are not installed";
    const Config config = ConfigWithAliases();
    ASSERT_TRUE(config);
    const struct
    {
        const char* face;
        const char* family;
    } cases[] = {
        {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
        {"MS UI Gothic", "IPAPGothic"},    {"ＭＳ ゴシック", "IPAGothic"},
        {"MS Gothic", "IPAGothic"},        {"ＭＳ Ｐ明朝", "IPAPMincho"},
        {"MS PMincho", "IPAPMincho"},      {"ＭＳ 明朝", "IPAMincho"},
        {"MS Mincho", "IPAMincho"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(FamilyDrawing(c.face), c.family);
        EXPECT_EQ(MatchedFamily(config.get(), c.face), c.family);
    }
}

} // namespace
