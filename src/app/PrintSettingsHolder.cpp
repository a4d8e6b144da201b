/*
 * Holds two sets of print settings, the sheet's and the backs', in memory and mirrors them in the
 * settings store under one key prefix. Edit copies both into the modal dialog and, once that is
 * confirmed, passes the results to SetCurrent and SetBack, which replace the copy in memory before
 * writing it out. Values are checked on reading, not on writing, so a bad one is replaced at the
 * next load. Each Load and Store pair must agree on key names and value forms.
 */
#include "app/PrintSettingsHolder.h"

#include "app/Application.h"

#include "app/Printing.h"
#include "app/Prompts.h"
#include "app/Settings.h"
#include "card/SheetPainting.h"
#include "card/StockFile.h"
#include "dialogs/PrintSettingsDialog.h"

#include <QAction>
#include <QStringList>

#include <cstdlib>

namespace {

const QString kGroup = QStringLiteral("PrintSettings/");

// Key("Start") gives "PrintSettings/Start". Changing the prefix or a name cuts off what is already
// stored, and the defaults come back.
QString Key(const char* name)
{
    return kGroup + QLatin1String(name);
}

// A stock kept as the text of its stock file, so the settings and the files agree.
QString StockText(const TSheetLayout& layout)
{
    return QString::fromStdString(WriteStockText(layout));
}

std::optional<TSheetLayout> StockOf(const QVariant& value)
{
    // An invalid QVariant means no value at all; an empty text is still valid and goes to the
    // parser.
    if (!value.isValid())
        return std::nullopt;
    try {
        return ReadStockText(value.toString().toStdString(), TLanguage::English);
    } catch (const StockFileError&) {
        return std::nullopt; // edited by hand or by a later version: not ours to show
    }
}

int32_t IntOf(const char* name, int32_t fallback)
{
    // The ok flag tells a stored 0 from text that is no number: with fallback 1000, "0" gives 0
    // and "abc" gives 1000.
    bool ok = false;
    const int value = Settings::Value(Key(name)).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

// Load and LoadBack are static, so they can run in the initializer list before the object is
// complete. The window is the QObject parent and deletes the holder, which in turn deletes its
// action.
TPrintSettingsHolder::TPrintSettingsHolder(QWidget* window, std::function<QPrinter&()> printer)
    : QObject(window), window_(window), printer_(std::move(printer)), settings_(Load()),
      back_(LoadBack())
{
    Action_FilePageSetup = new QAction(QStringLiteral("用紙の設定(&U)..."), this);
    Action_FilePageSetup->setObjectName(QStringLiteral("Action_FilePageSetup"));
    connect(Action_FilePageSetup, &QAction::triggered, this,
            ReportingErrors([this] { Edit(window_); }));
}

TSheetPrint TPrintSettingsHolder::ExportedSheet() const
{
    // Changes a copy, so settings_ keeps its correction for the printer.
    TSheetPrint print = settings_.Print;
    print.Adjust = TPageAdjust{};
    return print;
}

bool TPrintSettingsHolder::Edit(QWidget* parent)
{
    TPrintSettingsDialog dialog(parent);
    dialog.SetSettings(settings_);
    dialog.SetBackPrint(back_);
    // The test page uses the values handed over by the dialog, confirmed or not, rather than
    // settings_. The printer is asked for only when a test page is wanted.
    dialog.OnTestPage = [this, &dialog](const TSheetPrint& print) {
        PrintStockPage(printer_(), MakeTestPage(print), print.Layout, &dialog);
    };
    if (Prompts::ShowModal(dialog) != QDialog::Accepted)
        return false;
    SetCurrent(dialog.Settings());
    SetBack(dialog.BackPrint());
    return true;
}

void TPrintSettingsHolder::SetCurrent(const TPrintSettings& settings)
{
    settings_ = settings;
    Store(settings_);
}

void TPrintSettingsHolder::SetBack(const TBackPrint& back)
{
    back_ = back;
    StoreBack(back_);
}

TBackPrint TPrintSettingsHolder::LoadBack()
{
    TBackPrint back;
    // Any number but ShortEdge's, a missing one included, reads as LongEdge.
    back.Duplex =
        IntOf("Duplex", 0) == int(TDuplex::ShortEdge) ? TDuplex::ShortEdge : TDuplex::LongEdge;
    // Each axis is judged alone, and a shift beyond the limit becomes 0 rather than being clamped
    // to it.
    const auto offset = [](const char* name) {
        const int32_t value = IntOf(name, 0);
        return std::abs(value) <= kMaxBackOffset01Mm ? value : 0;
    };
    back.OffsetX = offset("BackOffsetX");
    back.OffsetY = offset("BackOffsetY");
    // Empty when nothing is stored, which makes TPrintedBack use the card's own back.
    back.File = Settings::Value(Key("BackFile")).toString().toStdString();
    return back;
}

void TPrintSettingsHolder::StoreBack(const TBackPrint& back)
{
    // The enumerator's number is what gets stored, so renumbering TDuplex would change the meaning
    // of saved settings.
    Settings::SetValue(Key("Duplex"), int(back.Duplex));
    Settings::SetValue(Key("BackOffsetX"), back.OffsetX);
    Settings::SetValue(Key("BackOffsetY"), back.OffsetY);
    Settings::SetValue(Key("BackFile"), QString::fromStdString(back.File));
}

TPrintSettings TPrintSettingsHolder::Load()
{
    TPrintSettings settings;
    // Entries that cannot be parsed or have no name are skipped, the rest keep their order, and
    // the next Store writes back only those.
    for (const QString& text : Settings::Value(Key("UserStocks")).toStringList())
        if (const auto stock = StockOf(text); stock && !stock->Name.empty())
            settings.UserStocks.push_back(*stock);
    TSheetPrint& print = settings.Print;
    if (const auto stock = StockOf(Settings::Value(Key("Stock"))))
        print.Layout = *stock;
    print.Start = IntOf("Start", 1);
    print.Count = IntOf("Count", 0);
    print.Adjust = TPageAdjust{IntOf("OffsetX", 0), IntOf("OffsetY", 0), IntOf("ScaleX", 1000),
                               IntOf("ScaleY", 1000)};
    print.CutMarks = Settings::Value(Key("CutMarks"), false).toBool();
    print.Outlines = Settings::Value(Key("Outlines"), false).toBool();
    print.Turn = Settings::Value(Key("Turn")).toString() == QLatin1String("right")
                     ? TCardTurn::Right
                     : TCardTurn::Left;
    // A value that cannot be printed gives way to the default, one part at a time.
    if (!SheetPrintProblem(print, TLanguage::English).empty())
        print.Start = 1, print.Count = 0;
    // This check sees start and count already reset, so the correction is dropped only if a
    // problem remains without them.
    if (!SheetPrintProblem(print, TLanguage::English).empty())
        print.Adjust = TPageAdjust{};
    return settings;
}

void TPrintSettingsHolder::Store(const TPrintSettings& settings)
{
    QStringList stocks;
    for (const TSheetLayout& stock : settings.UserStocks)
        stocks.append(StockText(stock));
    Settings::SetValue(Key("UserStocks"), stocks);
    const TSheetPrint& print = settings.Print;
    // The chosen stock is stored whole, not by name, so it survives the removal of its entry from
    // the user stocks.
    Settings::SetValue(Key("Stock"), StockText(print.Layout));
    Settings::SetValue(Key("Start"), print.Start);
    Settings::SetValue(Key("Count"), print.Count);
    Settings::SetValue(Key("OffsetX"), print.Adjust.OffsetX);
    Settings::SetValue(Key("OffsetY"), print.Adjust.OffsetY);
    Settings::SetValue(Key("ScaleX"), print.Adjust.ScaleX);
    Settings::SetValue(Key("ScaleY"), print.Adjust.ScaleY);
    Settings::SetValue(Key("CutMarks"), print.CutMarks);
    Settings::SetValue(Key("Outlines"), print.Outlines);
    Settings::SetValue(Key("Turn"), print.Turn == TCardTurn::Right ? QStringLiteral("right")
                                                                   : QStringLiteral("left"));
}
