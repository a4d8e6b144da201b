#pragma once

#include "card/CardUnit.h"
#include "card/QrCodeItem.h"

// New items with their defaults, appended on top of the card.
TMyCardLabel* AddNewLabel(TMyCard& card);
TMyCardImage* AddNewImage(TMyCard& card);
TMyCardShape* AddNewShape(TMyCard& card);
TMyCardQrCode* AddNewQrCode(TMyCard& card);

// The sample card was designed on a panel of 728 x 440 pixels (8 pixels per
// millimetre) at 96 pixels per inch.
constexpr int kTemplateWidth = 728;
constexpr int kTemplateHeight = 440;
constexpr int kTemplateDpi = 96;

struct CardBounds
{
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const CardBounds&, const CardBounds&) = default;
};

// Card bounds of a control at (x, y) sized w x h on a panel of panelWidth x
// panelHeight pixels; each of the four values is converted and truncated alone.
CardBounds TemplateToCard(int x, int y, int w, int h, int panelWidth, int panelHeight);
// A template font of the given points as a label font size in half-points:
// round(points x 55 / (panel height in mm x 0.5)), halves to even.
int TemplateFontSize(int points, int panelHeight, int dpiY);

// Adds the ten items of the sample card, bottom to top.
void BuildSampleCard(TMyCard& card);
