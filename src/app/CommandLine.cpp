/*
 * Turns the arguments into a CommandLine value and composes the help and version texts. The parser
 * makes one pass from left to right: the program's own answers end it at once, recovery options
 * set fields, Qt's options are looked up in a table and collected for the application object, and
 * the rest are file names. An error ends the pass too, so of a bad option and --help the one that
 * stands first decides. The number of files is checked only after the pass.
 */
#include "app/CommandLine.h"

#include <algorithm>

namespace {

constexpr char kProgram[] = "cardcal";
constexpr char kRecoverOption[] = "--recover";
constexpr char kNoRecoveryOption[] = "--no-recovery";

struct OwnOption
{
    const char* shortName; // or none
    const char* longName;
    const char* text;
    CommandLine::Action action;

    // The whole argument must match, so "--help=x" is not this option. A null shortName is tested
    // first because a std::string must not be compared with a null pointer.
    bool Names(const std::string& argument) const
    {
        return argument == longName || (shortName && argument == shortName);
    }
    std::string Shown() const
    {
        return shortName ? std::string(shortName) + ", " + longName : std::string(longName);
    }
};
// The parser and the help text both read this table, so a new row is accepted and listed without
// further code.
const OwnOption kOwnOptions[] = {
    {"-h", "--help", "show this help and exit", CommandLine::Action::Help},
    {nullptr, "--version", "show the version and exit", CommandLine::Action::Version},
};

// Qt's own options (QGuiApplication and QApplication) that the application object
// takes out of the command line itself; Qt accepts them with one dash or two.
struct QtOption
{
    const char* name; // without the dashes
    enum
    {
        Flag,
        Value,       // -name VALUE
        ValueOrEqual // -name VALUE or -name=VALUE
    } form;
};
const QtOption kQtOptions[] = {
    {"platform", QtOption::Value},
    {"platformpluginpath", QtOption::Value},
    {"platformtheme", QtOption::Value},
    {"plugin", QtOption::Value},
    {"qwindowgeometry", QtOption::Value},
    {"qwindowicon", QtOption::Value},
    {"qwindowtitle", QtOption::Value},
    {"session", QtOption::Value},
    {"display", QtOption::Value},
    {"geometry", QtOption::Value},
    {"name", QtOption::Value},
    {"title", QtOption::Value},
    {"visual", QtOption::Value},
    {"style", QtOption::ValueOrEqual},
    {"stylesheet", QtOption::ValueOrEqual},
    {"reverse", QtOption::Flag},
    {"nograb", QtOption::Flag},
    {"dograb", QtOption::Flag},
    {"sync", QtOption::Flag},
    {"widgetcount", QtOption::Flag},
};

// Gives a pointer into the static table, or null for a name it does not hold. The name comes
// without dashes and without "=VALUE".
const QtOption* FindQtOption(const std::string& name)
{
    const auto* found = std::find_if(std::begin(kQtOptions), std::end(kQtOptions),
                                     [&](const QtOption& o) { return name == o.name; });
    return found == std::end(kQtOptions) ? nullptr : found;
}

// Starts from a fresh CommandLine, so nothing parsed before the error travels with it.
CommandLine Failure(std::string error)
{
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    line.error = std::move(error);
    return line;
}

} // namespace

CommandLine ParseCommandLine(std::span<const std::string> arguments)
{
    CommandLine line;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty argument counts as a file name, and testing for it first keeps argument[0]
        // meaningful. A lone "-" does not: it ends as an unknown option.
        if (optionsEnded || argument.empty() || argument[0] != '-') {
            files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const auto own = std::find_if(std::begin(kOwnOptions), std::end(kOwnOptions),
                                      [&](const OwnOption& o) { return o.Names(argument); });
        if (own != std::end(kOwnOptions)) {
            // The first answer wins over everything after it, as a user typing
            // "cardcal --help whatever" expects.
            CommandLine answer;
            answer.action = own->action;
            return answer;
        }
        // Takes the next argument whatever it looks like, even one starting with "-"; given twice,
        // the last file stays. "--recover=FILE" does not match here and is refused below as
        // unknown.
        if (argument == kRecoverOption) {
            if (i + 1 == arguments.size())
                return Failure("option \"" + argument + "\" needs a value");
            line.recoverFile = arguments[++i];
            continue;
        }
        if (argument == kNoRecoveryOption) {
            line.offerRecovery = false;
            continue;
        }
        // Looks for a dash at index 1 or, failing that, 0, and drops everything up to it: "-style"
        // and "--style" both leave "style". "---style" leaves "-style", which no table entry
        // matches.
        const std::string bare = argument.substr(argument.rfind('-', 1) + 1);
        const size_t equals = bare.find('=');
        const QtOption* qt = FindQtOption(bare.substr(0, equals));
        // Only ValueOrEqual options may carry "=": "-style=fusion" passes, while "-platform=xcb"
        // and "-reverse=1" are unknown options.
        if (!qt || (equals != std::string::npos && qt->form != QtOption::ValueOrEqual))
            return Failure("unknown option \"" + argument + "\"");
        line.qtOptions.push_back(argument);
        if (qt->form == QtOption::Flag)
            continue;
        std::string value;
        if (equals != std::string::npos) {
            value = bare.substr(equals + 1);
        } else {
            // The value goes into qtOptions as an entry of its own right after its option, whereas
            // "-style=fusion" was already stored whole.
            if (i + 1 == arguments.size())
                return Failure("option \"" + argument + "\" needs a value");
            value = arguments[++i];
            line.qtOptions.push_back(value);
        }
        // The name is made a std::string because == on two char pointers would compare addresses.
        if (std::string(qt->name) == "platform")
            line.platform = value;
        else if (std::string(qt->name) == "display")
            line.display = value;
    }
    if (files.size() > 1)
        return Failure("only one card file can be opened at a time");
    if (!files.empty())
        line.cardFile = files.front();
    return line;
}

std::string CommandLineHelp()
{
    std::string help =
        std::string("Usage: ") + kProgram + " [OPTION]... [FILE.kcrd]\n\n" +
        "Lays out and prints business cards, ten to an A4 sheet, and a yearly A4\n"
        "calendar with Japanese holidays. FILE.kcrd, when given, is opened at start;\n"
        "after \"--\" a file name may start with \"-\". The window needs a display;\n"
        "cardcal-export writes the same pages without one.\n\nOptions:\n";
    for (const OwnOption& option : kOwnOptions) {
        // Pads the names to 14 characters, so the texts start in column 16 like the fixed lines
        // below: "-h, --help" has 10 and gets 4 spaces. Names must not exceed 14 characters, or
        // the unsigned difference wraps to a huge count.
        const std::string names = option.Shown();
        help += "  " + names + std::string(14 - names.size(), ' ') + option.text + "\n";
    }
    help += "  --recover FILE\n"
            "                open the unsaved work kept in the recovery file FILE\n"
            "  --no-recovery do not offer the unsaved work of windows that ended\n"
            "                without saving (it is offered at the next start)\n"
            "  --            end of the options: what follows is a file name\n"
            "\nQt's own options, such as -platform NAME, -style NAME and -reverse, are passed\n"
            "on to Qt.\n\nExit codes:\n"
            "  0  the window was closed, or the help or the version was shown\n"
            "  1  the window cannot start, for instance without a display\n"
            "  2  the command line was not understood\n";
    return help;
}

std::string VersionText()
{
    return std::string(kProgram) + " " + CARDCAL_VERSION + "\n";
}
