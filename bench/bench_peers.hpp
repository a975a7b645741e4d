#pragma once
// The outside tools' figures that a benchmark prints beside its own as counters: each peer is
// timed on the same input, net of its process start-up (its time on the whole input less its
// time on a one-page input, or its own timing line), best of a few runs.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "folium/testing/bench_tools.hpp"

namespace folium_bench {

// A file written for the peers, removed with its folder when the value goes.
class PeerFile {
public:
    PeerFile(const std::string& name, const std::string& bytes) : path_(folium_testing::temp_file(name, bytes)) {}
    PeerFile(const PeerFile&) = delete;
    PeerFile& operator=(const PeerFile&) = delete;
    ~PeerFile() {
        if (!path_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::path(path_).parent_path(), ec);
        }
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

constexpr int PEER_RUNS = 3;

// Seconds of `whole` less seconds of `one`, the best of a few runs; nothing when either
// command fails (the tool is missing).
inline std::optional<double> net_seconds(const std::string& whole, const std::string& one) {
    std::optional<double> best;
    for (int i = 0; i < PEER_RUNS; ++i) {
        const auto a = folium_testing::run_command(one);
        const auto b = folium_testing::run_command(whole);
        if (!a || !b) return std::nullopt;
        const double net = std::max(b->seconds - a->seconds, 0.0);
        best = best ? std::min(*best, net) : net;
    }
    return best;
}

// Seconds per page of `mutool draw` handling the pages `list` (`pages` of them) of `path` at
// `dpi`, from its own "total N ms" line (so start-up is left out), best of a few runs.
// `format` empty draws without output; "txt" extracts text instead.
inline std::optional<double> mutool_draw_seconds(const std::string& path, int dpi, const std::string& list,
                                                 int pages, const std::string& format = {}) {
    const std::string output = format.empty() ? "-c rgba" : "-F " + format + " -o /dev/null";
    const std::string command =
        "mutool draw -q -s t -r " + std::to_string(dpi) + " " + output + " " + path + " " + list + " 2>&1";
    std::optional<double> best;
    for (int i = 0; i < PEER_RUNS; ++i) {
        const auto out = folium_testing::run_command(command);
        const std::size_t at = out ? out->out.find("total ") : std::string::npos;
        if (at == std::string::npos) return std::nullopt;
        const double s = std::strtod(out->out.c_str() + at + 6, nullptr) / 1000.0 / pages;
        best = best ? std::min(*best, s) : s;
    }
    return best;
}

// The same page `count` times, as mutool's page list.
inline std::string repeated_page(int page, int count) {
    std::string list = std::to_string(page);
    for (int i = 1; i < count; ++i) list += "," + std::to_string(page);
    return list;
}

// Wall seconds since `start`.
inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace folium_bench
