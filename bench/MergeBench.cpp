// Merging generated tables of 500, 1,000 and 5,000 members into the member card
// example and writing their sheets as one PDF, against writing as many sheets of a
// design without fields through the same path. Counters: cards a second and bytes
// a sheet. Peak memory and the side-by-side time with gLabels are measured in
// whole processes by merge.py (bash scripts/bench.sh --merge).

#include "card/CardFile.h"
#include "card/MergeSheets.h"
#include "output/PageFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kExamples = std::string(CARDCAL_SOURCE_DIR) + "/examples/";

// The members of the example table again and again, each row with its own number
// and e-mail address, so every QR code differs.
CsvTable Members(int rows)
{
    CsvTable table = LoadCsvFile(kExamples + "members.csv");
    const std::vector<std::vector<std::string>> first = table.Rows;
    table.Rows.clear();
    for (int i = 0; i < rows; ++i) {
        std::vector<std::string> row = first[i % first.size()];
        row[0] = std::to_string(i + 1);
        row[6] = "member" + std::to_string(i + 1) + "@example.jp";
        table.Rows.push_back(std::move(row));
    }
    return table;
}

void MergeToPdf(benchmark::State& state, const char* design)
{
    TMyCard card;
    if (!LoadCardFromFile(card, kExamples + design)) {
        state.SkipWithError("the example design does not open");
        return;
    }
    const CsvTable table = Members(int(state.range(0)));
    const QTemporaryDir dir;
    const QString file = dir.filePath("merged.pdf");
    int sheets = 0;
    for (auto _ : state) {
        MergedCards merged(card, table);
        const LayoutPlaces places(DefaultSheetLayout());
        sheets = merged.SheetCount(places);
        WritePages(
            sheets, [&](int k) { return merged.Sheet(k, places); }, file.toStdString());
    }
    state.counters["rows"] = double(table.Rows.size());
    state.counters["cards_per_second"] = benchmark::Counter(
        double(table.Rows.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes_a_sheet"] = double(QFileInfo(file).size()) / std::max(1, sheets);
}

void BM_MergeMembersToPdf(benchmark::State& state)
{
    MergeToPdf(state, "member-card.kcrd");
}
BENCHMARK(BM_MergeMembersToPdf)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_BaselineSheetsWithoutFieldsToPdf(benchmark::State& state)
{
    MergeToPdf(state, "qr-card.kcrd");
}
BENCHMARK(BM_BaselineSheetsWithoutFieldsToPdf)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
