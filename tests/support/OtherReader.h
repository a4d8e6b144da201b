#pragma once

#include "platform/Metafile.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

// emf2svg-conv, a second EMF reader; empty when it is not installed.
QString SvgConverter();

// The SVG that converter makes of an EMF file; empty, with the calling test failed,
// when it cannot.
QString ConvertToSvg(const QString& converter, const QString& emf);

// An SVG page rendered by librsvg's rsvg-convert onto white at size pixels; a null
// image when rsvg-convert is missing or fails.
QImage RenderSvgPage(const QString& svgFile, QSize size);

// Whether an exported file's frame is the A4 page: 210 x 297 mm from the origin, in
// 0.01 mm, to within one unit.
testing::AssertionResult HasA4Frame(const TEnhMetaFile& metafile);
