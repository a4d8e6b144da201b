/*
 * Builds the help, usage and manual texts as strings from the commands handed in; nothing is
 * printed here. Terminal text goes through Wrapped, which breaks it at 80 columns, and Table,
 * which lines up names and texts. The manual page goes through Roff instead, which escapes text
 * and leaves line breaking to the formatter. Synopses feeds both, so a command's forms read alike
 * in each. No state is kept between calls, so their order does not matter.
 */
#include "Help.h"

#include "ToolFront.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Kept as one paragraph without line breaks: Wrapped splits at spaces only, and Roff guards only
// the first character of its text.
constexpr char kDescription[] =
    "Writes the pages of cardcal without its window, for scripts: the A4 sheet of ten "
    "business cards, or the calendar page with Japanese holidays and the office's own days off and "
    "events. It needs no display.";
constexpr char kOutputText[] =
    "OUT is written in the format its extension names: .emf the A4 recording that the "
    "program prints, .pdf one A4 page at true size, .png an A4 page on white. A file is "
    "replaced only once the new one is complete.";

const CommandOption kToolOptions[] = {
    {"-h, --help", "show this help; after a command, that command's help"},
    {"--version", "show the version"},
    {"--manual", "show the manual page cardcal-export(1), in roff"},
};

// Commands list this instead of the tool's options, because --version and --manual are recognised
// only as the first argument, while help is also looked for after a command.
const CommandOption kCommandHelpOption = {"-h, --help", "show this help"};

struct ExitCode
{
    int code;
    const char* meaning;
};
// These have to agree with what the programs return: UsageFailure gives 2, and the page runner's
// main gives 1 for exceptions that are not usage or page format errors.
const ExitCode kExitCodes[] = {
    {0, "the output was written"},
    {1, "a file could not be read or written; an error line names it and the reason"},
    {2, "the command line was not understood; nothing was written"},
};

// Compared with std::string sizes, so it counts bytes; a character beyond ASCII takes more than
// one.
constexpr size_t kWidth = 80;

// The words of text in lines of at most kWidth columns: the first goes on from
// firstColumn, the others start at indent.
std::string Wrapped(const std::string& text, size_t firstColumn = 0, size_t indent = 0)
{
    std::string lines;
    size_t column = firstColumn;
    bool lineEmpty = true;
    for (size_t start = 0; start < text.size();) {
        // With no space left, find gives npos and min takes the rest of the text; start then lies
        // past the end and the loop stops.
        const size_t end = std::min(text.find(' ', start), text.size());
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        // The 1 is the space before the word: from column 75 a word of 4 ends at 80 and stays, one
        // of 5 would reach 81 and moves down. The first word of a line is exempt, so a word too
        // long for a line overflows instead of leaving an empty line above it.
        if (!lineEmpty && column + 1 + word.size() > kWidth) {
            lines += "\n" + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            lines += ' ';
            ++column;
        }
        lines += word;
        column += word.size();
        lineEmpty = false;
    }
    return lines + "\n";
}

// Lines of "  NAME  TEXT" with the texts in one column.
template <class Rows, class Name, class Text>
std::string Table(const Rows& rows, Name name, Text text)
{
    // The widest name has to be known before the first row is laid out, so rows is walked twice.
    // Among the tool's options "-h, --help" is widest with 10, so texts start after 2 + 10 + 2 =
    // 14 columns, and "--version", 9 wide, is followed by 3 spaces.
    size_t width = 0;
    for (const auto& row : rows)
        width = std::max(width, std::string(name(row)).size());
    std::string lines;
    for (const auto& row : rows) {
        const std::string first = name(row);
        const std::string lead = "  " + first + std::string(width - first.size() + 2, ' ');
        lines += lead + Wrapped(text(row), lead.size(), lead.size());
    }
    return lines;
}

std::string OptionTable(std::span<const CommandOption> options)
{
    return Table(
        options, [](const CommandOption& o) { return std::string(o.name); },
        [](const CommandOption& o) { return std::string(o.text); });
}

std::string ExitCodeTable()
{
    return Table(
        kExitCodes, [](const ExitCode& e) { return std::to_string(e.code); },
        [](const ExitCode& e) { return std::string(e.meaning); });
}

// "card --sample OUT" for each form of the command.
std::vector<std::string> Synopses(const ExportCommand& command)
{
    std::vector<std::string> lines;
    for (const char* form : command.forms)
        lines.push_back(std::string(command.name) + " " + form);
    return lines;
}

// first has to be 7 wide, as "Usage: " is: Wrapped is told that the text starts at column 7, and
// later forms are led by 7 spaces to stand under the first. A wrapped form goes on at column 11,
// so its rest does not look like another form.
std::string UsageOf(const ExportCommand& command, const char* first)
{
    std::string lines;
    const char* lead = first;
    for (const std::string& synopsis : Synopses(command)) {
        lines += std::string(lead) + Wrapped(std::string(kTool) + " " + synopsis, 7, 11);
        lead = "       ";
    }
    return lines;
}

// Text safe to stand in a roff line: backslashes and hyphens escaped, and no
// control character at the start.
std::string Roff(const std::string& text)
{
    std::string out;
    for (size_t index = 0; index < text.size(); ++index) {
        const unsigned char c = static_cast<unsigned char>(text[index]);
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else if (c >= 0xC0) {
            // groff reads its input as Latin-1: other characters go by code point.
            const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            // The mask drops the length bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4
            // bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9, written \[u00E9]. The loop below
            // also ends with the text, so a sequence cut short reads nothing beyond it.
            uint32_t code = c & (0x3F >> (length - 1));
            for (int k = 1; k < length && index + 1 < text.size(); ++k)
                code = code << 6 | (static_cast<unsigned char>(text[++index]) & 0x3F);
            // A sequence yields at most 21 bits, six hex digits, so the longest escape is 10
            // characters and the closing null.
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, "\\[u%04X]", static_cast<unsigned>(code));
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    // Roff takes a line starting with a dot or an apostrophe for a request; \& prints nothing and
    // makes it plain text.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

// .TP takes the line after it, the bold name, as a tag and indents the text that follows.
void AddManualOptions(std::string& page, std::span<const CommandOption> options)
{
    for (const CommandOption& option : options)
        page += ".TP\n.B " + Roff(option.name) + "\n" + Roff(option.text) + "\n";
}

// The summary as a sentence of its own.
std::string Sentence(const char* summary)
{
    // A summary has to come without a full stop, since one is added here. Only a small ASCII
    // letter at the start is raised.
    std::string text = summary;
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - 'a' + 'A');
    return text + ".";
}

} // namespace

std::string ToolHelp(std::span<const ExportCommand> commands)
{
    // Wrapped and Table end their last line themselves, so one more "\n" before a heading makes
    // exactly one blank line.
    std::string help = "Usage: " + std::string(kTool) + " COMMAND ARGUMENTS... OUT\n";
    help += std::string("       ") + kTool + " COMMAND --help\n\n";
    help += Wrapped(kDescription) + "\nCommands:\n";
    // The margin already fills two columns, hence 2 as the first column; a wrapped form goes on at
    // 6.
    for (const ExportCommand& command : commands)
        for (const std::string& synopsis : Synopses(command))
            help += "  " + Wrapped(std::string(kTool) + " " + synopsis, 2, 6);
    help += "\n";
    help += Table(
        commands, [](const ExportCommand& c) { return std::string(c.name); },
        [](const ExportCommand& c) { return std::string(c.summary); });
    help += "\n" + Wrapped(kOutputText) + "\nOptions:\n" + OptionTable(kToolOptions);
    help += "\nExit codes:\n" + ExitCodeTable();
    return help;
}

std::string CommandHelp(const ExportCommand& command)
{
    std::string help = UsageOf(command, "Usage: ") + "\n";
    help += Wrapped(Sentence(command.summary) + " " + kOutputText) + "\nOptions:\n";
    // A copy, so the help option can be put last without changing the command's own list.
    std::vector<CommandOption> options = command.options;
    options.push_back(kCommandHelpOption);
    help += OptionTable(options) + "\nExit codes:\n" + ExitCodeTable();
    return help;
}

std::string UsageLines(std::span<const ExportCommand> commands)
{
    std::string lines;
    const char* first = "Usage: ";
    for (const ExportCommand& command : commands) {
        lines += UsageOf(command, first);
        first = "       ";
    }
    // A single command points to its own help, as in "cardcal-export card --help"; otherwise the
    // hint names the tool's.
    const std::string help =
        commands.size() == 1 ? std::string(commands[0].name) + " --help" : "--help";
    return lines + "Run \"" + kTool + " " + help + "\" for more.\n";
}

std::string ManualPage(std::span<const ExportCommand> commands, const std::string& version)
{
    std::string page =
        ".TH CARDCAL-EXPORT 1 \"\" \"cardcal " + Roff(version) + "\" \"User Commands\"\n";
    // These fixed lines do not pass through Roff, so their hyphens are escaped by hand.
    page +=
        ".SH NAME\ncardcal\\-export \\- write cardcal's card sheet or calendar page as EMF, PDF "
        "or PNG\n.SH SYNOPSIS\n";
    // Without .br roff would fill the forms into one paragraph.
    for (const ExportCommand& command : commands)
        for (const std::string& synopsis : Synopses(command))
            page += ".B " + Roff(kTool) + "\n" + Roff(synopsis) + "\n.br\n";
    page += ".SH DESCRIPTION\n" + Roff(kDescription) + "\n.PP\n" + Roff(kOutputText) + "\n";
    page += ".SH COMMANDS\n";
    // A command's own --help is not listed here; the tool's -h entry further down covers it.
    for (const ExportCommand& command : commands) {
        page += ".SS " + Roff(command.name) + "\n" + Roff(Sentence(command.summary)) + "\n";
        AddManualOptions(page, command.options);
    }
    page += ".SH OPTIONS\n";
    AddManualOptions(page, kToolOptions);
    page += ".SH EXIT STATUS\n";
    for (const ExitCode& exit : kExitCodes)
        page += ".TP\n.B " + std::to_string(exit.code) + "\n" + Roff(exit.meaning) + "\n";
    return page;
}
