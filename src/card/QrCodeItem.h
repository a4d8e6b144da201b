#pragma once

#include "card/CardUnit.h"
#include "card/QrCode.h"

#include <optional>
#include <string>

// A QR code on the card: its text, error correction, module colour and whether
// the light margin the readers need is drawn around it. The symbol is drawn as a
// square, as large as fits and centred in the item, on white, its dark modules as
// filled rectangles merged along each row, so it stays sharp in every recording.
class TMyCardQrCode : public TMyCardItem
{
public:
    TMyCardQrCode();
    const char* ClassName() const override { return "TMyCardQrCode"; }
    // A mirrored code does not scan.
    bool CanFlip() const override { return false; }

    const std::string& Text() const { return text_; }
    QrLevel Level() const { return level_; }
    TColor Color() const { return color_; }
    bool QuietZone() const { return quietZone_; }

    // Stores text and level when the text fits a symbol at that level and notifies
    // when either differs. False, with text and level kept, when it does not fit
    // (or is empty).
    bool SetCode(const std::string& text, QrLevel level);
    bool SetText(const std::string& text) { return SetCode(text, level_); }
    // These notify only when the value differs.
    void SetColor(TColor value);
    void SetQuietZone(bool value);

    // The symbol of the present text; nullptr while the text is empty.
    const QrSymbol* Symbol() const { return symbol_ ? &*symbol_ : nullptr; }
    // The square the code covers, quiet zone included, in item-local card units.
    TRect CodeRect() const;

    // Kept square: the side is the larger of the two, and the corner opposite
    // the edges that moved stays put.
    TRect AdjustedBounds(const TRect& proposed) const override;

    void Draw(TCanvas& canvas) override;

private:
    std::string text_;
    QrLevel level_ = QrLevel::M;
    TColor color_ = clBlack;
    bool quietZone_ = true;
    std::optional<QrSymbol> symbol_;
};

// The side of a new QR code: 15 mm.
constexpr int32_t kNewQrCodeSide = 1500;

// Below this, in millimetres, phone cameras often fail to read a printed module.
constexpr double kQrMinReadableModuleMm = 0.25;

// The printed width of one module, in millimetres, of a symbol of symbolSize
// modules drawn into a square of side card units (0.01 mm), its quiet zone
// included when drawn; 0 for an empty symbol or side.
double QrModuleMm(int32_t side, int symbolSize, bool quietZone);

// The module width of the item's present code as it prints; 0 without a code.
double QrModuleMm(const TMyCardQrCode& code);

// True when the item's code prints with modules too small for phones to read
// reliably.
bool QrTooDense(const TMyCardQrCode& code);

// Draws a symbol, with a quiet zone of kQrQuietZone modules when asked, on white
// into the square rect.
void DrawQrSymbol(TCanvas& canvas, const QrSymbol& symbol, const TRect& rect, TColor color,
                  bool quietZone);
