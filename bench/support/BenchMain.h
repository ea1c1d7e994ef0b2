#pragma once
// The main of a Google Benchmark executable that steps the director: the
// director flushes the settings store each frame it is dirty, so the run gets
// a scratch data folder of its own, away from the player's, removed at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace bench {

inline int runInScratchFolder(int argc, char** argv) {
    std::string folder = (std::filesystem::temp_directory_path() / "velvo-bench-XXXXXX").string();
    if (::mkdtemp(folder.data())) ::setenv("VELVO_DATA_DIR", folder.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

} // namespace bench
