#pragma once

#include "platform/Gdi.h"

#include <QFont>
#include <QString>
#include <string>
#include <vector>

// Maps the Windows faces the card template and old card files use ("ＭＳ Ｐ明朝",
// "MS PGothic", ...) onto installed metric-compatible fonts. Call once at start,
// after the application object exists.
void InstallFontSubstitutions();

// Counts the changes of the font substitutions, so that what was measured or laid
// out under earlier ones can be told apart and made again.
unsigned FontSubstitutionGeneration();

// The installed family that draws text asked for in faceName (empty: the default
// face) once the substitutions and the system's fallback have had their say.
std::string FamilyDrawing(const std::string& faceName);
// The family's name in Japanese where the font has one (IPA明朝 for IPAMincho),
// else the family as given.
QString JapaneseFamilyName(const QString& family);

// The font's outline proportions, per unit of em height.
struct FontShape
{
    double ascent = 0.8;  // cell top above the baseline
    double descent = 0.2; // cell bottom below the baseline
};

FontShape MeasureFontShape(const LogFont& font);

// The em height in logical units that a LogFont height asks for: -height for a
// negative height, the em that gives that cell height for a positive one.
double EmHeight(const LogFont& font, const FontShape& shape);

// Advance of every UTF-16 unit of text per unit of em height, unhinted, so the
// numbers do not depend on any device's resolution.
std::vector<double> AdvancesPerEm(const LogFont& font, const std::u16string& text);

// Advance of every UTF-16 unit of text in logical x units for a font whose em is em
// logical y units, on a device whose y scale is aspect times its x scale; rounded
// so that the sum of the first n advances is the rounded width of the first n
// characters.
std::vector<int> LogicalAdvances(const LogFont& font, double em, double aspect,
                                 const std::u16string& text);

// A QFont for the LogFont at the given pixel em size (fractional sizes are kept
// by the caller through a painter scale); hinting off, as AdvancesPerEm measures.
QFont QFontFor(const LogFont& font, int pixelEm);

// What a painter draws itself because the family has no such face (the IPA fonts
// have neither bold nor italic): other programs embolden and slant such faces, and
// Qt does so only on some devices, so the screen, the PNG and the PDF differed.
struct FontSynthesis
{
    bool bold = false;
    bool italic = false;
};
FontSynthesis SynthesisFor(const LogFont& font);

// The QFont a painter draws the LogFont's glyphs with: QFontFor without the weight
// or slant it synthesises.
QFont DrawingFontFor(const LogFont& font, int pixelEm);

// How much a synthetic bold thickens the glyphs, per unit of em (what FreeType's
// emboldening adds), and how far a synthetic italic leans (12 degrees).
constexpr double kSyntheticBoldPerEm = 1.0 / 24;
constexpr double kSyntheticItalicSlant = 0.2126;

// The pixel em size QFontFor is measured at; painters scale from it.
constexpr int kMeasureEm = 1000;
