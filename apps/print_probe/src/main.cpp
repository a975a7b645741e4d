// A developer probe over printing, driven as the program drives it.
//
//   quire_print_probe impose IN OUT [--layout single|multiple N|booklet|poster PERCENT]
//                     [--paper INDEX] [--orientation auto|portrait|landscape]
//                     [--content 0-3] [--pages TEXT]
//     opens IN and writes its print-ready PDF to OUT through the session: one page a sheet
//     fitted by default, the known paper (by its index) that matches page 1 else A4, the
//     orientation left to the pages, the document and its markups, every page.
//
//   quire_print_probe printers
//     one line a printer: its name, 1 or 0 for the default, and 1, 0 or - for two-sided
//     printing (- when the printer does not say), tab-separated.
//
//   quire_print_probe submit IN [the impose options] [--printer NAME] [--copies N]
//                     [--duplex off|long-edge|short-edge] [--grayscale]
//     prints IN's print-ready PDF and writes the back end's text.
//
// On failure it writes the message to standard error and exits with 1.

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/print.hpp"
#include "folium/engine/session.hpp"
#include "folium/model/pages.hpp"
#include "folium/print/impose.hpp"
#include "folium/print/layout.hpp"
#include "folium/print/range.hpp"
#include "folium/print/spool.hpp"
#include "folium/probe/probe.hpp"
#include "folium/probe/session.hpp"
#include "loom/print/print.hpp"

namespace {

using folium_probe::fail;

std::optional<std::uint64_t> number(const std::string& text) {
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<double> real(const std::string& text) {
  try {
    std::size_t used = 0;
    const double v = std::stod(text, &used);
    if (used != text.size()) return std::nullopt;
    return v;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// What the command line chose; nothing set means the default.
struct Choice {
  std::optional<folium_print::Layout> layout;
  std::optional<std::size_t> paper;
  folium_print::Orientation orientation = folium_print::Orientation::Auto;
  folium_print::Content content = folium_print::Content::DocumentAndMarkups;
  std::optional<std::string> pages;
  loom_print::Job job;
};

// Reads the options from `args[at]` on; gives the error text for one it cannot take.
std::optional<std::string> parse(const std::vector<std::string>& args, std::size_t at, Choice& c,
                                 bool job_options) {
  using folium_print::Layout;
  while (at < args.size()) {
    const std::string& flag = args[at];
    const auto value = [&]() -> std::optional<std::string> {
      if (at + 1 >= args.size()) return std::nullopt;
      return args[++at];
    };
    if (flag == "--layout") {
      const auto kind = value();
      if (!kind) return "--layout needs a value";
      if (*kind == "single") {
        c.layout = Layout{};
      } else if (*kind == "booklet") {
        c.layout = Layout{Layout::Booklet{}};
      } else if (*kind == "multiple") {
        const auto n = value();
        const auto count = n ? number(*n) : std::nullopt;
        if (!count) return "--layout multiple needs a number of pages per sheet";
        c.layout = Layout::multiple(*count);
      } else if (*kind == "poster") {
        const auto p = value();
        const auto percent = p ? real(*p) : std::nullopt;
        if (!percent) return "--layout poster needs a percentage";
        c.layout = Layout{Layout::Poster{false, *percent, 0}};
      } else {
        return "unknown layout " + *kind;
      }
    } else if (flag == "--paper") {
      const auto v = value();
      const auto index = v ? number(*v) : std::nullopt;
      if (!index || *index >= folium_print::PAPERS.size())
        return "--paper needs an index from 0 to 17";
      c.paper = *index;
    } else if (flag == "--orientation") {
      const auto v = value().value_or("");
      if (v == "auto")
        c.orientation = folium_print::Orientation::Auto;
      else if (v == "portrait")
        c.orientation = folium_print::Orientation::Portrait;
      else if (v == "landscape")
        c.orientation = folium_print::Orientation::Landscape;
      else
        return "--orientation needs auto, portrait or landscape";
    } else if (flag == "--content") {
      const auto v = value();
      const auto n = v ? number(*v) : std::nullopt;
      if (!n || *n > 3) return "--content needs 0, 1, 2 or 3";
      c.content = static_cast<folium_print::Content>(*n);
    } else if (flag == "--pages") {
      const auto v = value();
      if (!v) return "--pages needs a selection";
      c.pages = *v;
    } else if (job_options && flag == "--printer") {
      const auto v = value();
      if (!v) return "--printer needs a name";
      c.job.printer = *v;
    } else if (job_options && flag == "--copies") {
      const auto v = value();
      const auto n = v ? number(*v) : std::nullopt;
      if (!n || *n > UINT32_MAX) return "--copies needs a number";
      c.job.copies = static_cast<std::uint32_t>(*n);
    } else if (job_options && flag == "--duplex") {
      const auto v = value().value_or("");
      if (v == "off")
        c.job.duplex = loom_print::Duplex::Off;
      else if (v == "long-edge")
        c.job.duplex = loom_print::Duplex::LongEdge;
      else if (v == "short-edge")
        c.job.duplex = loom_print::Duplex::ShortEdge;
      else
        return "--duplex needs off, long-edge or short-edge";
    } else if (job_options && flag == "--grayscale") {
      c.job.grayscale = true;
    } else {
      return "unknown option " + flag;
    }
    ++at;
  }
  return std::nullopt;
}

// The print-ready bytes of IN as the choice asks.
std::expected<std::vector<std::uint8_t>, std::string> print_ready(const std::string& path,
                                                                  const Choice& c) {
  auto bytes = folium_probe::read_buffer(path);
  if (!bytes) return std::unexpected("cannot read " + path);
  auto opened = folium_probe::open_in_session(path, *bytes);
  if (!opened) return std::unexpected(opened.error());
  auto& [session, id] = **opened;
  const folium_engine::Document* doc = session.get(id);
  std::optional<folium_cos::document::Document> reread;
  const folium_cos::document::Document* store = nullptr;
  if (doc->editor) {
    store = &doc->editor->store;
  } else {
    auto opened = folium_cos::document::Document::open(*bytes);
    if (!opened) return std::unexpected(opened.error().message());
    reread = std::move(*opened);
    store = &*reread;
  }
  const auto pages = folium_model::page_list(*store);

  folium_print::Settings settings;
  settings.layout = c.layout.value_or(folium_print::Layout{});
  settings.orientation = c.orientation;
  settings.content = c.content;
  std::size_t paper = 4;
  if (c.paper) {
    paper = *c.paper;
  } else if (!pages->empty()) {
    const auto size = (*pages)[0].display_size(*store);
    paper = folium_print::matching_paper(size.width, size.height).value_or(4);
  }
  settings.paper = {folium_print::PAPERS[paper].short_side, folium_print::PAPERS[paper].long_side};
  auto chosen = folium_print::range::select_pages(pages->size(), c.pages, {},
                                                  folium_print::PageSubset::All, false);
  if (!chosen) return std::unexpected(chosen.error().message());
  settings.pages = std::move(*chosen);
  auto snapshot = session.snapshot(id);
  if (!snapshot) return std::unexpected(snapshot.error().message());
  auto out = folium_engine::print_pdf(*snapshot, settings);
  if (!out) return std::unexpected(out.error().message());
  return std::move(*out);
}

int impose(const std::vector<std::string>& args) {
  Choice c;
  if (auto bad = parse(args, 3, c, false)) return fail(*bad);
  auto out = print_ready(args[1], c);
  if (!out) return fail(out.error());
  return folium_probe::write_out(args[2], *out);
}

int list_printers() {
  for (const auto& p : loom_print::printers())
    std::cout << p.name << '\t' << (p.is_default ? '1' : '0') << '\t'
              << (p.two_sided ? (*p.two_sided ? '1' : '0') : '-') << '\n';
  return 0;
}

int submit(const std::vector<std::string>& args) {
  Choice c;
  if (auto bad = parse(args, 2, c, true)) return fail(*bad);
  auto out = print_ready(args[1], c);
  if (!out) return fail(out.error());
  c.job.title = std::filesystem::path(args[1]).filename().string();
  auto sent = folium_print::spool::submit(*out, c.job);
  if (!sent) return fail(sent.error().message());
  std::cout << "spooled " << *sent << " sheet(s)\n";
  return 0;
}

}  // namespace

// What the probe says when no command fits.
constexpr std::string_view kUsage =
    "usage: quire_print_probe impose IN OUT [--layout single|multiple N|booklet|poster PERCENT] "
    "[--paper INDEX] [--orientation auto|portrait|landscape] [--content 0-3] [--pages TEXT] | "
    "printers | submit IN [impose options] [--printer NAME] [--copies N] "
    "[--duplex off|long-edge|short-edge] [--grayscale]";

int main(int argc, char** argv) {
  using folium_probe::kAnyCount;
  using folium_probe::Words;
  const folium_probe::Command commands[] = {
      {"impose", 2, kAnyCount, impose},
      {"printers", 0, 0, [](const Words&) { return list_printers(); }},
      {"submit", 1, kAnyCount, submit},
  };
  return folium_probe::run_command(argc, argv, commands, kUsage);
}
