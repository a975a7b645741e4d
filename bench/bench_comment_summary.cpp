// The comment summary of 10,000 comments, half of them replies (some to replies): the
// text alone, and the whole job that lays it out on pages and writes the new PDF.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "folium/engine/comment_summary.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

using folium_render::inspect::Annotation;

// Top-level notes on 100 pages, each answered once; every fourth answer is answered again.
std::vector<Annotation> comments(std::size_t count) {
  std::vector<Annotation> out;
  // Four passes add nine comments: three, then two, two and two. For 10,000, 1,111 such rounds
  // give 9,999 and the next pass brings 10,002.
  for (std::size_t i = 0; out.size() < count; ++i) {
    Annotation top;
    top.subtype = i % 3 ? "Text" : "Highlight";
    top.author = "Author " + std::to_string(i % 17);
    // The day stays between 10 and 29, so it always has two digits and is a valid date.
    top.modified = "2024-01-" + std::to_string(10 + i % 20) + " 10:00";
    top.contents = "Comment number " + std::to_string(i) + " asks for a change of this line.";
    top.name = "c" + std::to_string(i);
    top.page = i % 100;
    out.push_back(top);
    // Copying the parent gives the reply the same page, author and time.
    Annotation reply = top;
    reply.subtype = "Text";
    reply.in_reply_to = top.name;
    reply.name = "r" + std::to_string(i);
    reply.contents = "Done.\r\nSee the new version.";
    out.push_back(reply);
    if (i % 4 == 0) {
      Annotation again = reply;
      again.in_reply_to = reply.name;
      // Without a name, this third level cannot be answered in turn.
      again.name.reset();
      out.push_back(again);
    }
  }
  // Cuts the surplus from the last pass. Parents are pushed before their answers, so no reply is
  // left without its parent.
  out.resize(count);
  return out;
}

void BM_CommentSummaryText(benchmark::State& state) {
  const auto list = comments(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto text =
        folium_engine::comment_summary("report.pdf", list, folium_engine::CommentOrder::Author);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_CommentSummaryText)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SummarizeComments(benchmark::State& state) {
  folium_engine::Session s;
  // Fixes the processor count the session sees at two, whatever the machine has.
  s.faults.processors = [] { return 2u; };
  const std::string pdf = folium_testing::blank_pdf();
  const auto id = *s.open("report.pdf", std::nullopt, folium_testing::buffer_of(pdf), std::nullopt);
  // The comments exist only in the session's info, not in the blank PDF's bytes, and must be set
  // before the snapshot is taken.
  s.get_mut(id)->info.annotations = comments(static_cast<std::size_t>(state.range(0)));
  const auto doc = *s.snapshot(id);
  for (auto _ : state) {
    auto bytes = folium_engine::summarize_comments(doc, folium_engine::CommentOrder::Page);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_SummarizeComments)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
