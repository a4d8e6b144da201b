// The floor under every drawing job of the export tool: a process that loads the
// framework the page runner loads and, unless told "--load-only", starts it offscreen
// and measures one font, which makes fontconfig read its configuration and the font
// database fill. It draws nothing, so no job of the tool can end sooner.

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--load-only") == 0)
        return 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication app(argc, argv);
    const QFontMetricsF metrics{QFont(QStringLiteral("IPAPMincho"))};
    return metrics.height() > 0 ? 0 : 1;
}
