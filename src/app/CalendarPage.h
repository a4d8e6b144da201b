#pragma once

#include "calendar/CalendarSettings.h"
#include "platform/Metafile.h"

#include <functional>
#include <optional>
#include <string>

class QPainter;

// Paints an A4 page into a box of width x height pixels: the page rectangle
// (FitA4Page) white, record's recording played into it, a focus frame along it.
// When recording or playing fails, the page is left white and the error's text
// comes back.
std::optional<std::string> PaintA4Page(QPainter& painter, int width, int height,
                                       const std::function<TEnhMetaFile()>& record);
