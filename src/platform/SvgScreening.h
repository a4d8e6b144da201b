#pragma once

#include <QByteArray>

#include <cstdint>

// The bounds an SVG file is held to before the renderer sees it.
struct SvgLimits
{
    int64_t mostFileBytes = 16 << 20;     // as stored (compressed for .svgz)
    int64_t mostDocumentBytes = 32 << 20; // after decompression
    int mostDepth = 100;                  // elements inside elements
    int64_t mostElements = 200'000;
    // Elements drawn, counting every element a <use> draws again.
    int64_t mostDrawn = 200'000;
    // Characters of text, each drawn as its outline.
    int64_t mostTextCharacters = 100'000;
};

// Whether bytes look like an SVG document, compressed or not: an XML document
// whose first element is <svg>.
bool LooksLikeSvg(const QByteArray& bytes);
// Whether bytes are gzip-compressed (.svgz).
bool IsGzip(const QByteArray& bytes);

// The document of an SVG or SVGZ file made safe to hand to the renderer: nothing
// in it reaches outside the file. References to other files or URLs (href and
// xlink:href other than to the document's own "#id", an image's "data:" URI) are
// dropped, and so are processing instructions and the document type; a document
// that declares entities is refused, since expanding them is how a few bytes
// become gigabytes. Raises PlatformError with a one-line reason for a document
// past the limits, one that is not well-formed XML, or one whose first element is
// not <svg>. The file's own bytes are kept by the caller unchanged.
QByteArray ScreenSvg(const QByteArray& fileBytes, const SvgLimits& limits = {});
