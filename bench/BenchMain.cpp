#include "BenchSupport.h"

#include "app/Application.h"
#include "platform/Fonts.h"

#include <benchmark/benchmark.h>

// Sets up the program's application object as main() does, offscreen, then runs
// the benchmarks.
int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    benchmark::Initialize(&argc, argv);
    TApplication app(argc, argv);
    InstallFontSubstitutions();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
