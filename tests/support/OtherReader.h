#pragma once

#include "platform/Metafile.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

// An EMF as another reader shows it: libemf2svg's SVG of it (emf2svg-conv) and, where
// a page size is asked for, that SVG drawn by librsvg (rsvg-convert) onto white.
struct OtherReading
{
    // The program of the two that is not installed; empty when both are.
    QString missing;
    QString svg;
    QImage page; // RGB32
};

// The program reading needs (emf2svg-conv; rsvg-convert too for a page) that is not
// installed; empty when they are.
QString OtherReaderMissing(bool page);

// Reads an EMF file, or a recording written to a temporary file. A program that is
// there but fails fails the calling test and leaves svg or page empty.
OtherReading ReadInOtherReader(const QString& emfFile, QSize pageSize = {});
OtherReading ReadInOtherReader(const TEnhMetaFile& metafile, QSize pageSize = {});

// Skips the calling test when the reading lacks a program.
#define SKIP_WITHOUT_OTHER_READER(reading)                                                         \
    do {                                                                                           \
        if (!(reading).missing.isEmpty())                                                          \
            GTEST_SKIP() << (reading).missing.toStdString() << " is not installed";                \
    } while (false)

// An SVG page rendered by librsvg's rsvg-convert onto white at size pixels; a null
// image when rsvg-convert is missing or fails.
QImage RenderSvgPage(const QString& svgFile, QSize size);

// Whether an exported file's frame is the A4 page: 210 x 297 mm from the origin, in
// 0.01 mm, to within one unit.
testing::AssertionResult HasA4Frame(const TEnhMetaFile& metafile);
