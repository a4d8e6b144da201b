#pragma once

#include "platform/Metafile.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

// Resolution of a .png page when none is asked for.
constexpr int kDefaultPngDpi = 150;
// Highest resolution of a .png page: an A4 page at 1200 dpi is already half a
// gigabyte of pixels.
constexpr int kMaxPngDpi = 1200;

// A page file asked for in a way that cannot be written: an extension other than
// .emf, .pdf and .png, or a .png resolution out of 1..kMaxPngDpi. The text is English.
class PageFormatError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// A page file that could not be written. what() is one English line,
// "cannot write "FILE": REASON"; the window words it from FileName() and Reason().
class PageWriteError : public PlatformError
{
public:
    PageWriteError(std::string fileName, std::string reason);
    const std::string& FileName() const { return fileName_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string fileName_;
    std::string reason_;
};

// Writes bytes as fileName: into a temporary file beside it that is renamed over
// it, or, where the folder takes no new file but the file itself may be written,
// straight into it. A failure leaves an existing file as it was.
void WriteWholeFile(const std::string& fileName, const QByteArray& bytes);

// Writes a page's recording to out in the format its extension names (any case):
// .emf the recording itself, .pdf one page of the recording's frame at true size,
// .png that page on white at dpi pixels per inch. The file is replaced only once it
// is complete. Raises PageFormatError or PageWriteError.
void WriteOutput(const TEnhMetaFile& metafile, const std::string& out, int dpi = kDefaultPngDpi);

// Whether the pages written to out are played into it (a .pdf, a .png) rather than
// written as recorded (an .emf): what only a saved recording needs can then be left
// out of them (PlaybackOnlyRecordings). Raises PageFormatError for an extension
// WriteOutput does not write.
bool PlaysPages(const std::string& out);

// Writes pages one at a time as WritePages names their files, holding no more than
// the page being written: a PDF's pages go to its temporary file as they end, each
// .emf or .png page into a temporary folder beside out. finish() puts the files in
// place; a writer destroyed before that (cancelled, or after an error) leaves every
// file as it was. Raises as WriteOutput does.
class PageFileWriter
{
public:
    explicit PageFileWriter(const std::string& out, int dpi = kDefaultPngDpi);
    ~PageFileWriter();
    PageFileWriter(const PageFileWriter&) = delete;
    PageFileWriter& operator=(const PageFileWriter&) = delete;

    // Writes the next page.
    void write(const TEnhMetaFile& page);
    int written() const { return written_; }
    // Writes what the files still need and replaces them; the pages written are
    // all the files have.
    void finish();

private:
    class Pdf;
    class Pictures;
    std::unique_ptr<Pdf> pdf_;
    std::unique_ptr<Pictures> pictures_;
    int written_ = 0;
};

// Writes count pages, page k (from 0) made by page(k) when it is written: .pdf one
// file of count pages; .emf and .png one file a page, out with "-1", "-2", ...
// before its extension. progress(k) runs after page k is written. Raises as
// WriteOutput does.
void WritePages(int count, const std::function<TEnhMetaFile(int)>& page, const std::string& out,
                int dpi = kDefaultPngDpi, const std::function<void(int)>& progress = {});
