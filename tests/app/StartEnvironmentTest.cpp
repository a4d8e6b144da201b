/*
 * Checks two decisions taken at start-up: whether the chosen Qt platform lacks a display, and
 * which private runtime directory may be used. The first runs from a table whose variables are
 * served by a lambda, so the process's real environment plays no part. The second works on real
 * files below a temporary folder, where each step leaves the state the next one starts from.
 */
#include "app/StartEnvironment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(StartEnvironment, MissingDisplayOnlyWhenThePlatformNeedsOne)
{
    using Variables = std::map<std::string, std::string>;
    // Each row gives the arguments, the variables and whether a display is missing. In a list, one
    // platform that needs no display is enough: "xcb;offscreen" can start, "wayland;xcb" cannot.
    // Text after a colon is options, so "vnc:size=800x600" counts as vnc.
    const struct
    {
        std::vector<std::string> arguments;
        Variables variables;
        bool missing;
    } cases[] = {
        {{}, {}, true}, // Qt's default is xcb
        {{}, {{"DISPLAY", ":0"}}, false},
        {{}, {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{}, {{"QT_QPA_PLATFORM", "offscreen"}}, false},
        {{}, {{"QT_QPA_PLATFORM", "xcb"}}, true},
        {{}, {{"QT_QPA_PLATFORM", "wayland;xcb"}}, true},
        {{}, {{"QT_QPA_PLATFORM", "wayland-egl"}}, true},
        {{}, {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, false},
        {{}, {{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, false},
        // The command line's -platform wins over the environment.
        {{"-platform", "offscreen"}, {{"QT_QPA_PLATFORM", "xcb"}}, false},
        {{"-platform", "xcb"}, {{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {{"-platform", "xcb:nograb"}, {}, true},
        {{"-display", ":1"}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments) + testing::PrintToString(c.variables));
        const auto reader = [&](const char* name) {
            const auto found = c.variables.find(name);
            // An unset variable reads as an empty string, so the code under test cannot tell unset
            // from empty.
            return found == c.variables.end() ? std::string() : found->second;
        };
        EXPECT_EQ(MissingDisplay(ParseCommandLine(c.arguments), reader).has_value(), c.missing);
    }
}

// The name the system's user database gives the user running the test.
std::string LoginName()
{
    // getpwuid gives null for a user id without an entry, as can happen in a container; the number
    // then serves as the name.
    const passwd* user = getpwuid(getuid());
    return user ? user->pw_name : std::to_string(getuid());
}

mode_t ModeOf(const std::string& path)
{
    struct stat status
    {
    };
    // lstat does not follow links, so a symbolic link shows up as a link and not as the directory
    // behind it. If the call fails, the zeroed status gives mode 0, which is no directory.
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode;
}

TEST(StartEnvironment, RuntimeDirectoryIsPrivate)
{
    QTemporaryDir base;
    const std::string root = base.path().toStdString();
    const std::string expected = root + "/runtime-" + LoginName();

    // Made when missing, private.
    EXPECT_EQ(PrivateRuntimeDirectory(root), expected);
    EXPECT_TRUE(S_ISDIR(ModeOf(expected)));
    // The mask drops the file type bits and leaves the permissions, here access for the owner
    // alone.
    EXPECT_EQ(ModeOf(expected) & 0777, 0700u);
    // Found again; opened up, it is made private again.
    ASSERT_EQ(chmod(expected.c_str(), 0755), 0);
    EXPECT_EQ(PrivateRuntimeDirectory(root), expected);
    EXPECT_EQ(ModeOf(expected) & 0777, 0700u);
}

TEST(StartEnvironment, RuntimeDirectoryRefusesAPlaceTakenByAnythingElse)
{
    QTemporaryDir base;
    const std::string root = base.path().toStdString();
    const std::string place = root + "/runtime-" + LoginName();
    const std::string elsewhere = root + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);

    // The target is a 0700 directory of the same user, so the link itself is the only ground for
    // refusal.
    ASSERT_EQ(symlink(elsewhere.c_str(), place.c_str()), 0); // a link, even to our own folder
    EXPECT_EQ(PrivateRuntimeDirectory(root), std::nullopt);
    // The link has to go first: opening the path for writing would otherwise follow it to a
    // directory and fail, and the next check would meet the link again.
    ASSERT_EQ(unlink(place.c_str()), 0);

    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next call.
    std::ofstream(place) << "a file";
    EXPECT_EQ(PrivateRuntimeDirectory(root), std::nullopt);

    // Missing parent folders are not created; the result is nullopt.
    EXPECT_EQ(PrivateRuntimeDirectory(root + "/no/such/folder"), std::nullopt);
}

} // namespace
