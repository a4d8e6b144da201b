// cardcal-export: writes the program's A4 pages without its window, for scripts
// and tests. It needs no display.
//
// This front links the C++ library only: it answers help, version and usage errors
// by itself, and hands a command to run to cardcal-export-pages, which loads the
// libraries that read files and draw pages.

#include "ToolFront.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kPages[] = "cardcal-export-pages";

// The folder of this program's own file, with a closing slash; empty if unknown.
std::string OwnDirectory()
{
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size())
        return {};
    path.resize(static_cast<size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

// The page runner: beside the front in a build folder, in the package's libexec
// folder when installed.
std::string PagesProgram(const std::string& ownDirectory)
{
    for (const std::string& candidate :
         {ownDirectory + kPages, ownDirectory + CARDCAL_PAGES_FROM_BINDIR "/" + kPages})
        if (!ownDirectory.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    return std::string(CARDCAL_PAGES_DIR "/") + kPages;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (const std::optional<int> answered = AnswerWithoutPages(args))
        return *answered;

    const std::string ownDirectory = OwnDirectory();
    const std::string pages = PagesProgram(ownDirectory);
    args.insert(args.begin(), {pages, kProgramDirArgument,
                               ownDirectory.empty() ? std::string(".") : ownDirectory});
    std::vector<char*> pagesArgv;
    for (std::string& arg : args)
        pagesArgv.push_back(arg.data());
    pagesArgv.push_back(nullptr);
    execv(pages.c_str(), pagesArgv.data());
    std::fprintf(stderr, "%s: cannot start %s: %s\n", kTool, pages.c_str(), std::strerror(errno));
    return 1;
}
