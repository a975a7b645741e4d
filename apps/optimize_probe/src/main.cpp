// quire_optimize_probe: the session's smaller copy of a file, and the audit of its space.
//
//   quire_optimize_probe optimize [--cancel-at K] IN OUT
//   quire_optimize_probe audit IN
//
// `optimize` opens IN as the program does, runs the optimize job with the one-step "reduce
// file size" settings and writes the copy to OUT, then prints each count as "name<TAB>value"
// and the merged objects as "merged<TAB>value". With --cancel-at K the job's reporter
// answers "stop" at its K-th call (counted from 1). `audit` prints the 16 rows as
// "label<TAB>bytes<TAB>percent" with two decimals. A failure goes to standard error, exit 1.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/engine/optimizer.hpp"
#include "folium/engine/session.hpp"
#include "folium/optimize/audit.hpp"
#include "folium/probe/probe.hpp"
#include "folium/probe/session.hpp"

namespace {

using folium_probe::Words;

constexpr const char* kUsage =
    "usage: quire_optimize_probe optimize [--cancel-at K] IN OUT\n"
    "       quire_optimize_probe audit IN";

std::string counts_text(const folium_engine::OptimizeReport& r) {
  const auto& c = r.counts;
  const std::pair<const char*, std::uint64_t> rows[] = {
      {"images_examined", c.images_examined},
      {"images_downsampled", c.images_downsampled},
      {"images_recompressed", c.images_recompressed},
      {"image_bytes_before", c.image_bytes_before},
      {"image_bytes_after", c.image_bytes_after},
      {"thumbnails_removed", c.thumbnails_removed},
      {"alternates_removed", c.alternates_removed},
      {"print_settings_removed", c.print_settings_removed},
      {"streams_compressed", c.streams_compressed},
      {"links_removed", c.links_removed},
      {"outline_destinations_removed", c.outline_destinations_removed},
      {"dests_removed", c.dests_removed},
      {"unused_removed", c.unused_removed},
      {"tags_removed", c.tags_removed ? 1u : 0u},
      {"merged", r.merged},
  };
  std::string out;
  for (const auto& [name, value] : rows) out += std::string(name) + "\t" + std::to_string(value) + "\n";
  return out;
}

// The file is read as the window reads it: into a memory file mapped on demand, whose pages
// a run's memory figure counts only while they are touched.
std::expected<std::unique_ptr<folium_probe::SessionDocument>, int> open(const std::string& path) {
  auto bytes = folium_cos::bytes::read_regular_file(path, std::uint64_t{1} << 40);
  if (!bytes) return std::unexpected(folium_probe::fail("cannot read " + path));
  auto opened = folium_probe::open_in_session(path, std::move(*bytes));
  if (!opened) return std::unexpected(folium_probe::fail(opened.error()));
  return std::move(*opened);
}

int optimize(const Words& words) {
  const Words args = folium_probe::after_name(words);
  long cancel_at = -1;
  std::size_t at = 0;
  if (args.size() == 4) {
    if (args[0] != "--cancel-at") return folium_probe::wrong_command_line(kUsage);
    const auto k = folium_probe::number<long>(args[1]);
    if (!k || *k < 1) return folium_probe::wrong_command_line(kUsage);
    cancel_at = *k;
    at = 2;
  } else if (args.size() != 2) {
    return folium_probe::wrong_command_line(kUsage);
  }
  auto opened = open(args[at]);
  if (!opened) return opened.error();
  auto job = (*opened)->session.optimize_job((*opened)->id, folium_optimize::OptimizeSettings::reduce_file_size(), {});
  if (!job) return folium_probe::fail(job.error().message());
  long calls = 0;
  auto report = std::move(*job).work(
      [&](const folium_engine::optimizer::OptimizeStage&) { return ++calls != cancel_at; });
  if (!report) return folium_probe::fail(report.error().message());
  if (const int written = folium_probe::write_out(args[at + 1], report->bytes->span()); written != 0)
    return written;
  return folium_probe::print(counts_text(*report));
}

int audit(const Words& words) {
  auto opened = open(words[1]);
  if (!opened) return opened.error();
  const folium_engine::Document* doc = (*opened)->session.get((*opened)->id);
  if (!doc->editor) return folium_probe::fail("the document cannot be read for editing");
  std::string out;
  for (const auto& row : doc->audit_space()) {
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.2f", row.percent);
    out += std::string(folium_optimize::audit::label(row.category)) + "\t" +
           std::to_string(row.bytes) + "\t" + percent + "\n";
  }
  return folium_probe::print(out);
}

}  // namespace

int main(int argc, char** argv) {
  const folium_probe::Command commands[] = {
      {"optimize", 2, 4, optimize},
      {"audit", 1, 1, audit},
  };
  return folium_probe::run_command(argc, argv, commands, kUsage);
}
