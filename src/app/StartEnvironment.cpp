/*
 * Settles, before the application object exists, whether a start can reach a display, and readies
 * a runtime directory. MissingDisplay reduces the command line and environment to one platform
 * string and then looks for any named display. ProvideRuntimeDirectory points XDG_RUNTIME_DIR at a
 * directory that PrivateRuntimeDirectory has made or checked. Nothing is printed here; callers act
 * on the returned optionals.
 */
#include "app/StartEnvironment.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the platform (a list such as "wayland;xcb", each with optional
// ":arguments") can only show windows through a display server.
bool NeedsDisplayServer(const std::string& platforms)
{
    for (size_t start = 0; start <= platforms.size();) {
        const size_t end = std::min(platforms.find(';', start), platforms.size());
        const std::string entry = platforms.substr(start, end - start);
        const std::string name = entry.substr(0, entry.find(':'));
        // One entry of another kind is enough to start without a display: "xcb;offscreen" gives
        // false at its second entry, while "wayland-egl;xcb" runs through to true.
        if (name != "xcb" && name.rfind("wayland", 0) != 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

std::string UserName()
{
    const passwd* user = getpwuid(getuid());
    return user && user->pw_name && *user->pw_name ? user->pw_name : std::to_string(getuid());
}

std::string ProcessEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::optional<std::string> MissingDisplay(const CommandLine& line,
                                          const EnvironmentReader& environment)
{
    // A platform given on the command line wins even when it is empty, and then becomes xcb rather
    // than QT_QPA_PLATFORM.
    std::string platform = line.platform.value_or(environment("QT_QPA_PLATFORM"));
    if (platform.empty())
        platform = "xcb";
    if (!NeedsDisplayServer(platform) || line.display || !environment("DISPLAY").empty() ||
        !environment("WAYLAND_DISPLAY").empty())
        return std::nullopt;
    return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set (cardcal-export writes the "
           "pages without one)";
}

std::optional<std::string> PrivateRuntimeDirectory(const std::string& base)
{
    const std::string path = base + "/runtime-" + UserName();
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    struct stat status
    {
    };
    // lstat looks at a link itself, so a link to a directory fails S_ISDIR.
    if (lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid())
        return std::nullopt;
    // Ours, but opened up by someone: private again, as Qt requires.
    if ((status.st_mode & 0777) != 0700 && chmod(path.c_str(), 0700) != 0)
        return std::nullopt;
    return path;
}

void ProvideRuntimeDirectory()
{
    if (!ProcessEnvironment("XDG_RUNTIME_DIR").empty())
        return;
    std::string base = ProcessEnvironment("TMPDIR");
    if (base.empty())
        base = "/tmp";
    // The overwrite flag matters: the variable may exist with an empty value, which the test above
    // treats as unset.
    if (const auto directory = PrivateRuntimeDirectory(base))
        setenv("XDG_RUNTIME_DIR", directory->c_str(), 1);
}
