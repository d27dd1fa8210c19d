// A long run of the shipped game: `crowdbus --headless --autoplay --levels 1000` as its own
// process, with the resident memory (VmRSS) read after every 100th level and the peak (VmHWM) at
// the end. A steady game keeps its memory flat once the authored levels have all been loaded;
// growth from one hundred levels to the next is a leak. Not a timed test: run it by hand.
//
// BM_Soak   counters "rss_mb_100" ... "rss_mb_1000", "peak_mb", "growth_mb_200_to_1000" (what
//           the last 800 levels added), "levels" actually played and "exit_code".
//
//   soak_bench --benchmark_filter=Soak          (about 6 minutes on this machine)
//   SOAK_LEVELS=200 soak_bench                  (a shorter run; samples stay every 100 levels)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include "BenchMain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kSampleEvery = 100;

int LevelsToPlay() {
    const char* text = std::getenv("SOAK_LEVELS");
    const int levels = text != nullptr ? std::atoi(text) : 1000;
    return levels > 0 ? levels : 1000;
}

// One "VmRSS:" style line of /proc/<pid>/status, in megabytes; -1 once the process is gone.
double StatusMegabytes(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field + ":", 0) != 0) continue;
        return std::atof(line.c_str() + field.size() + 1) / 1024.0;
    }
    return -1.0;
}

void BM_Soak(benchmark::State& state) {
    const int levels = LevelsToPlay();
    const fs::path data = fs::temp_directory_path() / ("crowdbus-soak-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    for (auto _ : state) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        std::vector<std::string> args{CROWDBUS_BINARY,        "--assets",   CROWDBUS_ASSETS_DIR,
                                      "--headless",           "--autoplay", "--levels",
                                      std::to_string(levels), "--seed",     "1",
                                      "--data-dir",           data.string()};
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        if (spawned != 0) {
            ::close(pipeFds[0]);
            state.SkipWithError("could not start " CROWDBUS_BINARY);
            return;
        }

        // Each per-level line ends with a newline; the sample is taken as soon as the 100th is read.
        FILE* out = ::fdopen(pipeFds[0], "r");
        std::map<int, double> rss;
        double peak = -1.0;
        int played = 0;
        char line[1024];
        while (std::fgets(line, sizeof line, out) != nullptr) {
            if (std::string(line).rfind("level ", 0) != 0) continue;
            ++played;
            // The last level's sample would race the exit; the peak covers it.
            if (played % kSampleEvery == 0) {
                rss[played] = StatusMegabytes(pid, "VmRSS");
                peak = std::max(peak, StatusMegabytes(pid, "VmHWM"));
                std::fprintf(stderr, "soak: %d levels, RSS %.1f MB\n", played, rss[played]);
            }
        }
        std::fclose(out);
        int status = 0;
        ::waitpid(pid, &status, 0);
        state.counters["levels"] = played;
        state.counters["exit_code"] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        state.counters["peak_mb"] = peak;
        for (const auto& [at, mb] : rss) state.counters["rss_mb_" + std::to_string(at)] = mb;
        if (rss.count(200) != 0) {
            state.counters["growth_mb_200_to_" + std::to_string(rss.rbegin()->first)] =
                rss.rbegin()->second - rss[200];
        }
    }
    fs::remove_all(data);
}

BENCHMARK(BM_Soak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

CROWDBUS_BENCHMARK_MAIN()
