// Merging a table of 1,000 members into the member card example and writing the
// 100 sheets as one PDF, against writing 100 sheets of a design without fields
// through the same path.

#include "card/CardFile.h"
#include "card/MergeSheets.h"
#include "output/PageFiles.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kExamples = std::string(CARDCAL_SOURCE_DIR) + "/examples/";

// Builds the rows by cycling through those of the example file, so row i is a copy of example row
// i % first.size(). The file must hold at least one row, and its rows at least seven columns,
// since the modulo and the writes to row[0] and row[6] are unchecked. Those two columns are
// numbered from 1, which makes each row different.
CsvTable ThousandMembers()
{
    CsvTable table = LoadCsvFile(kExamples + "members.csv");
    // A copy, because clearing table.Rows below would destroy the rows being repeated.
    const std::vector<std::vector<std::string>> first = table.Rows;
    table.Rows.clear();
    for (int i = 0; i < 1000; ++i) {
        std::vector<std::string> row = first[i % first.size()];
        row[0] = std::to_string(i + 1);
        row[6] = "member" + std::to_string(i + 1) + "@example.jp";
        table.Rows.push_back(std::move(row));
    }
    return table;
}

void MergeToPdf(benchmark::State& state, const char* design)
{
    // Loading the design and building the table stay outside the timed loop. An iteration covers
    // the merge, the layout and the writing of the PDF, which replaces the previous iteration's
    // file.
    TMyCard card;
    if (!LoadCardFromFile(card, kExamples + design)) {
        state.SkipWithError("the example design does not open");
        return;
    }
    const CsvTable table = ThousandMembers();
    const QTemporaryDir dir;
    for (auto _ : state) {
        MergedCards merged(card, table);
        const LayoutPlaces places(DefaultSheetLayout());
        WritePages(
            merged.SheetCount(places), [&](int k) { return merged.Sheet(k, places); },
            dir.filePath("merged.pdf").toStdString());
    }
    state.counters["rows"] = double(table.Rows.size());
}

void BM_MergeThousandRowsToPdf(benchmark::State& state)
{
    MergeToPdf(state, "member-card.kcrd");
}
BENCHMARK(BM_MergeThousandRowsToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_BaselineHundredSheetsWithoutFieldsToPdf(benchmark::State& state)
{
    MergeToPdf(state, "qr-card.kcrd");
}
BENCHMARK(BM_BaselineHundredSheetsWithoutFieldsToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
