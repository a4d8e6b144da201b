#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

const char* const kDefaultFaceName = "ＭＳ Ｐゴシック";

namespace {

QString familyOf(const LogFont& font)
{
    return QString::fromStdString(font.faceName.empty() ? std::string(kDefaultFaceName)
                                                        : font.faceName);
}

using ShapeKey = std::tuple<std::string, int, bool>;

} // namespace

void InstallFontSubstitutions()
{
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    const auto withFallback = [&](const QString& preferred) {
        QStringList list{preferred};
        for (const QString& family : japanese)
            if (family != preferred)
                list << family;
        return list;
    };
    const struct
    {
        const char* windowsFace;
        const char* installed;
    } table[] = {
        {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"MS PMincho", "IPAPMincho"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
        {"ＭＳ 明朝", "IPAMincho"},        {"MS Mincho", "IPAMincho"},
        {"ＭＳ ゴシック", "IPAGothic"},    {"MS Gothic", "IPAGothic"},
        {"MS UI Gothic", "IPAPGothic"},
    };
    for (const auto& entry : table)
        QFont::insertSubstitutions(QString::fromUtf8(entry.windowsFace),
                                   withFallback(QString::fromUtf8(entry.installed)));
    // fontconfig maps Arial by itself; say it anyway so the result does not depend
    // on the fontconfig rules of the machine.
    QFont::insertSubstitutions("Arial", {"Liberation Sans", "Arimo"});
}

QFont QFontFor(const LogFont& font, int pixelEm)
{
    QFont f(familyOf(font));
    f.setPixelSize(std::max(1, pixelEm));
    f.setWeight(font.weight >= 600 ? QFont::Bold : QFont::Normal);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

FontShape MeasureFontShape(const LogFont& font)
{
    static std::mutex mutex;
    static std::map<ShapeKey, FontShape> cache;
    const ShapeKey key{font.faceName, font.weight, font.italic};
    std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it == cache.end()) {
        const QFontMetricsF metrics(QFontFor(font, kMeasureEm));
        FontShape shape;
        if (metrics.ascent() + metrics.descent() > 0) {
            shape.ascent = metrics.ascent() / kMeasureEm;
            shape.descent = metrics.descent() / kMeasureEm;
        }
        it = cache.emplace(key, shape).first;
    }
    return it->second;
}

double EmHeight(const LogFont& font, const FontShape& shape)
{
    if (font.height < 0)
        return -font.height;
    if (font.height > 0)
        return font.height / (shape.ascent + shape.descent);
    return -kDefaultFontHeight;
}

std::vector<double> AdvancesPerEm(const LogFont& font, const std::u16string& text)
{
    const QFontMetricsF metrics(QFontFor(font, kMeasureEm));
    std::vector<double> advances(text.size(), 0.0);
    for (size_t i = 0; i < text.size(); ++i) {
        const bool pair = QChar::isHighSurrogate(text[i]) && i + 1 < text.size() &&
                          QChar::isLowSurrogate(text[i + 1]);
        const QString unit = QString::fromUtf16(text.data() + i, pair ? 2 : 1);
        advances[i] = metrics.horizontalAdvance(unit) / kMeasureEm;
        if (pair)
            ++i; // the low surrogate keeps advance 0
    }
    return advances;
}
