// The main window from construction to the first paint of its calendar page,
// against an empty main window constructed, shown and painted, again and again in
// one warm process. The start figure itself comes from new processes (Process*.cpp);
// this shows what building the window costs once fonts and plugins are loaded.

#include "BenchSupport.h"

#include "app/Unit1.h"

#include <QMainWindow>
#include <benchmark/benchmark.h>

#include <optional>

namespace {

// Constructs, shows and waits for the first paint of Window in each iteration;
// destroying the window is left out of the time.
template <class Window, class Make, class Painted>
void ShowUntilPainted(benchmark::State& state, Make make, Painted painted)
{
    std::optional<Window> window;
    for (auto _ : state) {
        make(window);
        window->show();
        if (!WaitForPaint(painted(*window))) {
            state.SkipWithError("the window was not painted");
            break;
        }
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

void StartToFirstPaint(benchmark::State& state)
{
    const TForm1Environment environment{[] { return QDate(2025, 6, 1); }, 96, 96, {}, {}, {}};
    ShowUntilPainted<TForm1>(
        state, [&](std::optional<TForm1>& w) { w.emplace(environment); },
        [](TForm1& w) -> QWidget& { return *w.Calendar->PaintBox_Calendar; });
}
BENCHMARK(StartToFirstPaint)->Unit(benchmark::kMillisecond);

void EmptyMainWindow(benchmark::State& state)
{
    ShowUntilPainted<QMainWindow>(
        state, [](std::optional<QMainWindow>& w) { w.emplace(); },
        [](QMainWindow& w) -> QWidget& { return w; });
}
BENCHMARK(EmptyMainWindow)->Unit(benchmark::kMillisecond);

} // namespace
