// The jobs that open files without showing them, as the window's workers run them: an Action
// Wizard run over files (each file opened, its steps applied, the result written to a
// folder) and a searchable copy of a long file (its pages read by a stand-in engine that
// finds one word on each, so that the open, the edit and the save are what is timed).
//
// The files: the ten largest of the outside corpus (FOLIUM_CORPUS, else
// /work/shared/corpus/pdf; skipped when absent), and a made file of 2,000 pages, each with a
// line of text and a link to the next page, as written and with its objects in object
// streams.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_pages.hpp"
#include "folium/engine/actions.hpp"
#include "folium/engine/recognition.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/actions/actions_ui.hpp"
#include "folium/ui/ocr/ocr_ui.hpp"

namespace {

namespace fs = std::filesystem;
namespace au = folium_ui::actions_ui;
namespace ou = folium_ui::ocr_ui;

constexpr std::size_t LONG_PAGES = 2000;

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// `pages` pages, each a line of text and a link to the next page.
std::string linked_pages(std::size_t pages) {
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>", "",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
  std::string kids;
  for (std::size_t p = 0; p < pages; ++p) {
    const std::size_t page = objects.size() + 1;
    const std::size_t next = p + 1 < pages ? page + 3 : 4;
    kids += std::to_string(page) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font "
                      "<< /F1 3 0 R >> >> /Contents " +
                      std::to_string(page + 1) + " 0 R /Annots [" + std::to_string(page + 2) +
                      " 0 R] >>");
    objects.push_back(folium_bench::stream(
        "", "BT /F1 12 Tf 72 720 Td (Page " + std::to_string(p + 1) + ") Tj ET"));
    objects.push_back("<< /Type /Annot /Subtype /Link /Rect [72 72 144 96] /Dest [" +
                      std::to_string(next) + " 0 R /Fit] >>");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return folium_testing::write_pdf(objects);
}

// The same pages with their objects in object streams, as the session writes a file whole.
std::string linked_pages_in_streams(std::size_t pages) {
  folium_engine::Session session;
  const std::string plain = linked_pages(pages);
  auto id = session.open("long.pdf", std::nullopt, folium_cos::bytes::make_buffer(bytes_of(plain)),
                         std::nullopt);
  if (!id) return plain;
  auto whole = session.save_full_bytes(*id);
  if (!whole) return plain;
  return std::string((*whole)->span().begin(), (*whole)->span().end());
}

std::vector<au::InputFile> corpus_files(std::size_t count) {
  const char* env = std::getenv("FOLIUM_CORPUS");
  const fs::path dir = env ? env : "/work/shared/corpus/pdf";
  std::vector<fs::path> paths;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".pdf") paths.push_back(entry.path());
  std::ranges::sort(paths, [](const fs::path& a, const fs::path& b) {
    return fs::file_size(a) != fs::file_size(b) ? fs::file_size(a) > fs::file_size(b) : a < b;
  });
  if (paths.size() > count) paths.resize(count);
  std::vector<au::InputFile> files;
  for (const auto& path : paths) {
    const std::string text = folium_testing::read_file(path);
    files.push_back({path.filename().string(), bytes_of(text)});
  }
  return files;
}

const folium_engine::actions::Action& builtin(std::string_view name) {
  static const auto all = folium_engine::actions::builtin();
  for (const auto& action : all)
    if (action.name == name) return action;
  return all.front();
}

// One run of `action` over `files` into a fresh folder; false when it did not finish.
bool run_action(const folium_engine::actions::Action& action, std::vector<au::InputFile> files) {
  folium_testing::TempDir dir;
  auto run = std::make_shared<au::SharedRun>();
  run->progress.total = files.size();
  au::RunInput input{std::move(files), action, dir.path(), {}, run};
  au::run_worker(std::move(input));
  return run->progress.message.has_value();
}

void time_action(benchmark::State& state, const std::vector<au::InputFile>& files,
                 std::string_view action) {
  if (files.empty()) return state.SkipWithError("no files");
  for (auto _ : state)
    if (!run_action(builtin(action), files)) state.SkipWithError("the run did not finish");
}

void BM_ActionRunOverCorpusFiles(benchmark::State& state, std::string_view action) {
  time_action(state, corpus_files(10), action);
}
BENCHMARK_CAPTURE(BM_ActionRunOverCorpusFiles, page_numbers, "Add Page Numbers")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ActionRunOverCorpusFiles, prepare, "Prepare for Distribution")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ActionRunOverCorpusFiles, sanitize, "Sanitize Documents")
    ->Unit(benchmark::kMillisecond);

void BM_ActionRunOverALongFile(benchmark::State& state, std::string_view action) {
  time_action(state, {{"long.pdf", bytes_of(linked_pages(LONG_PAGES))}}, action);
}
BENCHMARK_CAPTURE(BM_ActionRunOverALongFile, page_numbers, "Add Page Numbers")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ActionRunOverALongFile, prepare, "Prepare for Distribution")
    ->Unit(benchmark::kMillisecond);

void BM_ActionRunOverALongFileInStreams(benchmark::State& state, std::string_view action) {
  time_action(state, {{"long.pdf", bytes_of(linked_pages_in_streams(LONG_PAGES))}}, action);
}
BENCHMARK_CAPTURE(BM_ActionRunOverALongFileInStreams, page_numbers, "Add Page Numbers")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ActionRunOverALongFileInStreams, confidential, "Mark as Confidential")
    ->Unit(benchmark::kMillisecond);

// A stand-in engine: one word on every page it is shown.
ou::RecognizerSource one_word() {
  return [](const ou::Cancelled&) -> std::expected<folium_engine::ocr::Recognizer,
                                                   folium_ocr::OcrError> {
    return folium_engine::ocr::Recognizer(
        [](std::span<const std::uint8_t>, std::uint32_t w,
           std::uint32_t h) -> std::expected<std::vector<folium_ocr::Line>, folium_ocr::OcrError> {
          folium_ocr::Line line;
          line.words.push_back(
              folium_ocr::Word{"word", {0.1f * w, 0.1f * h, 0.3f * w, 0.14f * h}});
          return std::vector<folium_ocr::Line>{line};
        });
  };
}

void BM_SearchableCopyOfALongFile(benchmark::State& state, bool in_streams) {
  const std::vector<std::uint8_t> bytes =
      bytes_of(in_streams ? linked_pages_in_streams(LONG_PAGES) : linked_pages(LONG_PAGES));
  // Every page is read, at a resolution small enough that drawing it is no part of the time.
  const folium_engine::ocr::OcrOptions options{"en", 8, false};
  for (auto _ : state) {
    folium_testing::TempDir dir;
    auto run = std::make_shared<au::SharedRun>();
    run->progress.total = 1;
    ou::FilesInput input{{{"long.pdf", bytes}}, options, dir.path(), {}, run};
    ou::run_files_job(std::move(input), one_word());
    if (!run->progress.message || run->progress.message->find("in 1 file") == std::string::npos)
      state.SkipWithError("the copy was not written");
  }
}
BENCHMARK_CAPTURE(BM_SearchableCopyOfALongFile, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchableCopyOfALongFile, in_streams, true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
