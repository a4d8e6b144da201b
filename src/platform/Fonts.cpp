#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>

const char* const kDefaultFaceName = "ＭＳ Ｐゴシック";

namespace {

QString familyOf(const LogFont& font)
{
    return QString::fromStdString(font.faceName.empty() ? std::string(kDefaultFaceName)
                                                        : font.faceName);
}

// What a measurement depends on: the size does not matter, as everything is
// measured at one em and scaled.
using FaceKey = std::tuple<std::string, int, bool>;

FaceKey FaceKeyOf(const LogFont& font)
{
    return {font.faceName, font.weight, font.italic};
}

// Measurements kept per face and character: measuring shapes text through the font
// database, and a page draws the same few characters thousands of times.
struct MeasureCache
{
    std::mutex mutex;
    std::map<FaceKey, FontShape> shapes;
    std::map<FaceKey, FontSynthesis> synthesis;
    std::map<FaceKey, std::unordered_map<char32_t, double>> advances;
};

MeasureCache& Measured()
{
    static MeasureCache cache;
    return cache;
}

std::atomic<unsigned> substitutionGeneration{0};

// The family a face is asked for by, as the font database would settle on it: the
// face itself when it is installed, else the first installed of its substitutes.
// Asked for a face that is not installed (the Windows faces), the font database
// has fontconfig sort every font as fallbacks for it on each script the text
// uses, before it tries the substitutes; named directly, the substitute loads at
// once. Kept with the substitutes it was chosen from, so that a change of them is
// seen at once.
QString InstalledFamilyFor(const QString& face)
{
    struct Choice
    {
        QStringList substitutes;
        QString family;
    };
    static std::mutex mutex;
    static std::map<QString, Choice> chosen;
    const QStringList substitutes = QFont::substitutes(face);
    if (substitutes.isEmpty())
        return face;
    const std::lock_guard lock(mutex);
    auto [it, added] = chosen.try_emplace(face);
    if (added || it->second.substitutes != substitutes) {
        // The installed family's own spelling: the substitutes are kept in lower case.
        const QStringList installed = QFontDatabase::families();
        const auto installedAs = [&](const QString& name) {
            for (const QString& family : installed)
                if (family.compare(name, Qt::CaseInsensitive) == 0)
                    return family;
            return QString();
        };
        QString family = face;
        for (const QString& candidate : QStringList{face} + substitutes)
            if (const QString found = installedAs(candidate); !found.isEmpty()) {
                family = candidate == face ? face : found;
                break;
            }
        it->second = Choice{substitutes, family};
    }
    return it->second.family;
}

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
    // Other fonts may now stand in for a face: measure again.
    MeasureCache& cache = Measured();
    const std::lock_guard lock(cache.mutex);
    cache.shapes.clear();
    cache.synthesis.clear();
    cache.advances.clear();
    ++substitutionGeneration;
}

unsigned FontSubstitutionGeneration()
{
    return substitutionGeneration;
}

QFont QFontFor(const LogFont& font, int pixelEm)
{
    QFont f(InstalledFamilyFor(familyOf(font)));
    f.setPixelSize(std::max(1, pixelEm));
    f.setWeight(font.weight >= 600 ? QFont::Bold : QFont::Normal);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

std::string FamilyDrawing(const std::string& faceName)
{
    LogFont font;
    font.faceName = faceName;
    return QFontInfo(QFontFor(font, kMeasureEm)).family().toStdString();
}

FontSynthesis SynthesisFor(const LogFont& font)
{
    const bool bold = font.weight >= 600;
    if (!bold && !font.italic)
        return {};
    MeasureCache& cache = Measured();
    const std::lock_guard lock(cache.mutex);
    auto [it, added] = cache.synthesis.try_emplace(FaceKeyOf(font));
    if (added) {
        // The faces of the family that stands in for the font's.
        const QString family = QFontInfo(QFontFor(font, kMeasureEm)).family();
        bool hasBold = false, hasItalic = false;
        for (const QString& style : QFontDatabase::styles(family)) {
            hasBold |= QFontDatabase::weight(family, style) >= QFont::DemiBold;
            hasItalic |= QFontDatabase::italic(family, style);
        }
        it->second = FontSynthesis{bold && !hasBold, font.italic && !hasItalic};
    }
    return it->second;
}

QFont DrawingFontFor(const LogFont& font, int pixelEm)
{
    QFont f = QFontFor(font, pixelEm);
    const FontSynthesis synthesis = SynthesisFor(font);
    if (synthesis.bold)
        f.setWeight(QFont::Normal);
    if (synthesis.italic)
        f.setItalic(false);
    return f;
}

FontShape MeasureFontShape(const LogFont& font)
{
    MeasureCache& cache = Measured();
    const std::lock_guard lock(cache.mutex);
    auto [it, added] = cache.shapes.try_emplace(FaceKeyOf(font));
    if (added) {
        const QFontMetricsF metrics(QFontFor(font, kMeasureEm));
        if (metrics.ascent() + metrics.descent() > 0) {
            it->second.ascent = metrics.ascent() / kMeasureEm;
            it->second.descent = metrics.descent() / kMeasureEm;
        }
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
    MeasureCache& cache = Measured();
    const std::lock_guard lock(cache.mutex);
    std::unordered_map<char32_t, double>& known = cache.advances[FaceKeyOf(font)];
    std::optional<QFontMetricsF> metrics; // made only when a character is new
    std::vector<double> advances(text.size(), 0.0);
    for (size_t i = 0; i < text.size(); ++i) {
        const bool pair = QChar::isHighSurrogate(text[i]) && i + 1 < text.size() &&
                          QChar::isLowSurrogate(text[i + 1]);
        const char32_t code = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i];
        auto [it, added] = known.try_emplace(code);
        if (added) {
            if (!metrics)
                metrics.emplace(QFontFor(font, kMeasureEm));
            const QString unit = QString::fromUtf16(text.data() + i, pair ? 2 : 1);
            it->second = metrics->horizontalAdvance(unit) / kMeasureEm;
        }
        advances[i] = it->second;
        if (pair)
            ++i; // the low surrogate keeps advance 0
    }
    return advances;
}

std::vector<int> LogicalAdvances(const LogFont& font, double em, double aspect,
                                 const std::u16string& text)
{
    const std::vector<double> perEm = AdvancesPerEm(font, text);
    std::vector<int> dx;
    dx.reserve(perEm.size());
    double total = 0;
    long placed = 0;
    for (double advance : perEm) {
        total += advance * em * aspect;
        const long next = std::lround(total);
        dx.push_back(static_cast<int>(next - placed));
        placed = next;
    }
    return dx;
}

QString JapaneseFamilyName(const QString& family)
{
    const auto release = [](auto destroy) {
        return [destroy](auto* object) {
            if (object)
                destroy(object);
        };
    };
    const std::unique_ptr<FcPattern, std::function<void(FcPattern*)>> pattern(
        FcPatternCreate(), release(FcPatternDestroy));
    const std::unique_ptr<FcObjectSet, std::function<void(FcObjectSet*)>> properties(
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr), release(FcObjectSetDestroy));
    if (!pattern || !properties)
        return family;
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(name.constData()));
    const std::unique_ptr<FcFontSet, std::function<void(FcFontSet*)>> fonts(
        FcFontList(nullptr, pattern.get(), properties.get()), release(FcFontSetDestroy));
    if (!fonts)
        return family;
    // A font lists its family names and their languages in the same order.
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* value = nullptr;
        FcChar8* lang = nullptr;
        for (int n = 0;
             FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &value) == FcResultMatch &&
             FcPatternGetString(fonts->fonts[i], FC_FAMILYLANG, n, &lang) == FcResultMatch;
             ++n)
            if (QByteArrayView(reinterpret_cast<const char*>(lang)) == "ja")
                return QString::fromUtf8(reinterpret_cast<const char*>(value));
    }
    return family;
}
