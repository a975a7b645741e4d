// A developer probe over PDF/A verification and Save as PDF/A.
//
//   quire_preflight_probe verify FILE 2b|3b
//     prints what keeps FILE from the level as one line of JSON: an array of objects with
//     clause, text (the English message), fixable and page (from 0, or null).
//
//   quire_preflight_probe convert IN OUT 2b|3b
//     converts a copy of IN through the session as Save as PDF/A does and writes it whole to
//     OUT; prints the changes and what remains as one line of JSON. When the conversion
//     would leave problems it writes nothing and exits with 3.
//
// On failure it writes the message to standard error and exits with 1.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "folium/engine/session.hpp"
#include "folium/preflight/preflight.hpp"
#include "folium/probe/probe.hpp"
#include "folium/probe/session.hpp"
#include "folium/engine/pdfa_copy.hpp"

namespace {

using folium_preflight::Level;
using folium_probe::fail;
using folium_probe::Words;

// The exit status of a refused conversion (1 is a failure, 2 a wrong command line).
constexpr int kRefused = 3;

std::optional<Level> level_of(const std::string& word) {
  if (word == "2b") return Level::A2b;
  if (word == "3b") return Level::A3b;
  return std::nullopt;
}

nlohmann::json issues_json(const std::vector<folium_preflight::Issue>& issues) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& issue : issues)
    out.push_back({{"clause", issue.clause},
                   {"text", issue.message},
                   {"fixable", issue.fixable},
                   {"page", issue.page ? nlohmann::json(*issue.page) : nlohmann::json(nullptr)}});
  return out;
}

int verify(const Words& words) {
  const auto level = level_of(words.at(2));
  if (!level) return fail("the level is 2b or 3b, not " + words.at(2));
  auto doc = folium_probe::open_document(words.at(1));
  if (!doc) return fail(doc.error().message());
  return folium_probe::print(issues_json(folium_preflight::verify(*doc, *level)).dump() + "\n");
}

int convert(const Words& words) {
  const auto level = level_of(words.at(3));
  if (!level) return fail("the level is 2b or 3b, not " + words.at(3));
  auto opened = folium_probe::open_in_session(words.at(1));
  if (!opened) return fail(opened.error());
  auto& [session, id] = **opened;
  const auto snapshot = session.snapshot(id);
  if (!snapshot) return fail(snapshot.error().message());
  const auto copy = folium_engine::pdfa_copy(*snapshot, *level);
  if (!copy) return fail(copy.error().message());
  const nlohmann::json report = {{"changes", copy->report.changes},
                                 {"remaining", issues_json(copy->report.remaining)}};
  if (!copy->bytes) {
    (void)folium_probe::print(report.dump() + "\n");
    return kRefused;
  }
  if (const int written = folium_probe::write_out(words.at(2), (*copy->bytes)->span()); written != 0)
    return written;
  return folium_probe::print(report.dump() + "\n");
}

constexpr std::string_view kUsage =
    "usage: quire_preflight_probe verify FILE 2b|3b\n"
    "       quire_preflight_probe convert IN OUT 2b|3b";

}  // namespace

int main(int argc, char** argv) {
  const folium_probe::Command commands[] = {
      {"verify", 2, 2, verify},
      {"convert", 3, 3, convert},
  };
  return folium_probe::run_command(argc, argv, commands, kUsage);
}
