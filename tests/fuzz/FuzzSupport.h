#pragma once

// What the drawing fuzz targets share: an offscreen application for fonts and
// picture readers, a small page to play recordings onto, and a file for loaders
// that read from a path.

#include "platform/Metafile.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Starts the offscreen QGuiApplication with the program's font substitutions, once.
void StartFuzzApplication();

// Plays a metafile onto a small offscreen A4 page; a damaged metafile raises
// PlatformError.
void PlayOntoSmallPage(const TEnhMetaFile& metafile);

// A file of this process's own, removed at exit.
const std::string& ScratchFileName();

// Writes bytes to the scratch file and returns its name.
const std::string& WriteScratchFile(const uint8_t* data, size_t size);
