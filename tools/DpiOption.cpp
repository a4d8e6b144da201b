/*
 * Removes the resolution from the arguments, so that a command's own parsing need not know it;
 * only the first "--dpi" is taken.
 */
#include "DpiOption.h"

#include "Commands.h"

#include "output/PageFiles.h"

#include <algorithm>
#include <charconv>

int TakeDpiOption(std::vector<std::string>& args)
{
    const auto option = std::find(args.begin(), args.end(), "--dpi");
    if (option == args.end())
        return kDefaultPngDpi;
    if (std::next(option) == args.end())
        throw UsageError("--dpi needs a number");
    const std::string& text = *std::next(option);
    int dpi = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), dpi);
    // Stopping early counts as failure, so "150x" is refused although 150 was read.
    if (error != std::errc() || end != text.data() + text.size())
        throw UsageError("--dpi needs a whole number, not \"" + text + "\"");
    // Comes last, since text refers to an element erased here.
    args.erase(option, std::next(option, 2));
    return dpi;
}
