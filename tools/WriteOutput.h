#pragma once

#include "platform/Metafile.h"

#include <functional>
#include <string>
#include <vector>

// Resolution of a .png page when none is asked for.
constexpr int kDefaultPngDpi = 150;
// Highest resolution of a .png page: an A4 page at 1200 dpi is already half a
// gigabyte of pixels.
constexpr int kMaxPngDpi = 1200;

// Writes a page's recording to out in the format its extension names (any case):
// .emf the recording itself, .pdf one page of the recording's frame at true size,
// .png that page on white at dpi pixels per inch. The file is replaced only once it is complete.
// Raises UsageError for another extension or, for .png, a dpi outside
// 1..kMaxPngDpi, and PlatformError for a file that cannot be written.
void WriteOutput(const TEnhMetaFile& metafile, const std::string& out, int dpi = kDefaultPngDpi);

// Writes count A4 pages, page k (from 0) made by page(k) when it is written:
// .pdf one file of count pages; .emf and .png one file a page, out with "-1",
// "-2", ... before its extension. progress(k) runs after page k is written.
// Raises as WriteOutput does.
void WritePages(int count, const std::function<TEnhMetaFile(int)>& page, const std::string& out,
                int dpi, const std::function<void(int)>& progress);

// Takes "--dpi N" out of args and returns N; kDefaultPngDpi when args has none.
// Raises UsageError when N is missing or not a whole number.
int TakeDpiOption(std::vector<std::string>& args);
