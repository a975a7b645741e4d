// The smaller copy of an image-heavy document as a whole process, against qpdf: 200 pages,
// each drawing one 1600 × 1600 RGB picture at 4 × 4 inches (the file bench/make_fixtures.py
// writes as images200.pdf, made here the same way). `quire_optimize_probe optimize` and
// `qpdf --object-streams=generate --recompress-flate --compression-level=9` run in turn; the
// counters give the median of the paired wall-time ratios (target at most 1.5), the size of
// our copy over qpdf's (target at most 0.5) and our peak resident memory over the input's
// size plus 256 MiB (target at most 1). The space audit of the same file, in the process,
// has a target of 300 ms.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/optimize/audit.hpp"
#include "folium/testing/bench_tools.hpp"
#include "folium/testing/buffers.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int PAGES = 200;
constexpr int SIDE = 1600;

// One picture a page, smooth with a little grain, different on every page.
std::string image_pdf() {
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  const auto object = [&](const std::string& body) {
    offsets.push_back(out.size());
    out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  std::string kids;
  for (int i = 0; i < PAGES; ++i) kids += std::to_string(3 + 3 * i) + " 0 R ";
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(PAGES) + " >>");
  std::vector<std::uint8_t> px(static_cast<std::size_t>(SIDE) * SIDE * 3);
  for (int page = 0; page < PAGES; ++page) {
    std::uint32_t seed = 7u + static_cast<std::uint32_t>(page);
    for (int y = 0; y < SIDE; ++y)
      for (int x = 0; x < SIDE; ++x)
        for (int c = 0; c < 3; ++c) {
          seed = seed * 1664525u + 1013904223u;
          const double v = 128 + 90 * std::sin((x + page * 13) / 150.0 + c) * std::cos(y / 110.0) +
                           static_cast<double>(seed >> 30);
          px[(static_cast<std::size_t>(y) * SIDE + x) * 3 + c] =
              static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
        }
    const std::string content = "q 288 0 0 288 72 400 cm /Im0 Do Q";
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 " +
           std::to_string(5 + 3 * page) + " 0 R >> >> /Contents " + std::to_string(4 + 3 * page) +
           " 0 R >>");
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    const auto image = folium_cos::object::Stream::flate({}, px);
    object("<< /Type /XObject /Subtype /Image /Width 1600 /Height 1600 /ColorSpace /DeviceRGB "
           "/BitsPerComponent 8 /Filter /FlateDecode /Length " +
           std::to_string(image.data.size()) + " >>\nstream\n" + std::string(image.data.view()) +
           "\nendstream");
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (const std::size_t off : offsets) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

struct Run {
  double seconds = 0;
  long peak_kib = 0;
  bool ok = false;
};

// Runs `argv` with its output thrown away; its wall time and its own peak resident memory.
Run spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  Run run;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
      run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      run.peak_kib = usage.ru_maxrss;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

// The file is made by a child process of its own. A process started by posix_spawn takes
// over its parent's high-water mark of resident memory when it execs, so a parent that once
// held the gigabyte file would lend that peak to every run measured after.
std::string made_apart() {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_ends[0]);
    const std::string path = folium_testing::temp_file("images200.pdf", image_pdf());
    const bool sent = write(pipe_ends[1], path.data(), path.size()) == static_cast<ssize_t>(path.size());
    _exit(path.empty() || !sent ? 1 : 0);
  }
  close(pipe_ends[1]);
  std::string path;
  char chunk[256];
  for (ssize_t n; pid > 0 && (n = read(pipe_ends[0], chunk, sizeof chunk)) > 0;) path.append(chunk, n);
  close(pipe_ends[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {};
  return path;
}

struct Fixture {
  std::string in;
  fs::path dir;
  Fixture() : in(made_apart()), dir(fs::path(in).parent_path()) {}
  ~Fixture() {
    std::error_code ec;
    if (!in.empty()) fs::remove_all(dir, ec);
  }
};

void BM_OptimizeAgainstQpdf(benchmark::State& state) {
  Fixture f;
  if (f.in.empty()) return state.SkipWithError("the document could not be written");
  const std::string ours = (f.dir / "ours.pdf").string(), theirs = (f.dir / "qpdf.pdf").string();
  std::vector<double> ratios;
  long peak = 0;
  for (auto _ : state) {
    const Run a = spawn({OPTIMIZE_PROBE_EXE, "optimize", f.in, ours});
    const Run b = spawn({"/usr/bin/qpdf", "--object-streams=generate", "--recompress-flate",
                         "--compression-level=9", f.in, theirs});
    if (!a.ok || !b.ok) return state.SkipWithError("a run failed");
    ratios.push_back(a.seconds / b.seconds);
    peak = std::max(peak, a.peak_kib);
  }
  std::sort(ratios.begin(), ratios.end());
  const double input = static_cast<double>(fs::file_size(f.in));
  state.counters["wall_ratio_median"] = ratios[ratios.size() / 2];
  state.counters["size_ratio"] =
      static_cast<double>(fs::file_size(ours)) / static_cast<double>(fs::file_size(theirs));
  state.counters["peak_over_budget"] = static_cast<double>(peak) * 1024 / (input + 256.0 * 1048576);
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
}
BENCHMARK(BM_OptimizeAgainstQpdf)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(5);

// The same file against ghostscript's ebook preset, paired and alternating: the median of the
// wall-time ratios (target at most 1) and our peak resident memory over ghostscript's, both
// whole processes (target at most 2).
void BM_OptimizeAgainstGhostscript(benchmark::State& state) {
  Fixture f;
  if (f.in.empty()) return state.SkipWithError("the document could not be written");
  const std::string ours = (f.dir / "ours.pdf").string(), theirs = (f.dir / "gs.pdf").string();
  std::vector<double> ratios;
  long peak = 0, gs_peak = 0;
  for (auto _ : state) {
    const Run a = spawn({OPTIMIZE_PROBE_EXE, "optimize", f.in, ours});
    const Run b = spawn({"/usr/bin/gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=pdfwrite",
                         "-dPDFSETTINGS=/ebook", "-o", theirs, f.in});
    if (!a.ok || !b.ok) return state.SkipWithError("a run failed");
    ratios.push_back(a.seconds / b.seconds);
    peak = std::max(peak, a.peak_kib);
    gs_peak = std::max(gs_peak, b.peak_kib);
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["wall_ratio_median"] = ratios[ratios.size() / 2];
  state.counters["peak_ratio"] = static_cast<double>(peak) / static_cast<double>(std::max(gs_peak, 1L));
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
  state.counters["gs_peak_MiB"] = static_cast<double>(gs_peak) / 1024;
}
BENCHMARK(BM_OptimizeAgainstGhostscript)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(5);

void BM_AuditImagePages(benchmark::State& state) {
  Fixture f;
  if (f.in.empty()) return state.SkipWithError("the document could not be written");
  auto bytes = folium_testing::run_command("cat " + f.in);
  auto doc = folium_cos::document::Document::open(folium_testing::buffer_of(bytes->out));
  if (!doc) return state.SkipWithError("the document did not open");
  const std::size_t length = bytes->out.size();
  for (auto _ : state) {
    auto copy = doc->clone();
    benchmark::DoNotOptimize(folium_optimize::audit::audit_space(copy, length));
  }
}
BENCHMARK(BM_AuditImagePages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
