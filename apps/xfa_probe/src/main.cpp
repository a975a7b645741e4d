// A developer probe over the reading of XFA forms, as the program reads them.
//
//   quire_xfa_probe packets FILE
//     writes the text of the PDF's XFA packets, joined as the readers see them, to standard
//     output byte for byte (nothing when the form has no packets).
//
//   quire_xfa_probe template FILE
//     reads the form template and prints one JSON line: "root" (the root subform's name, or
//     null), "warnings", "page_areas" (name, width, height), "nodes" (one per model node in
//     document order, page areas' nodes before a subform's children: kind, name, depth from
//     the root subform at 0) and "scripts" (activity, language) in the same order.
//
//   quire_xfa_probe data FILE
//     prints the form's data tree as one JSON line: name, text and children of each node
//     (null when the form has no data).
//
//   quire_xfa_probe write IN OUT PATH=TEXT...
//     sets each value (PATH in SOM form, such as form1[0].page1[0].name[0]) in one write of
//     the form data and saves the document to OUT as an incremental update.
//
//   quire_xfa_probe export IN OUT
//     writes the form data to OUT, as XDP when OUT ends in ".xdp", else as plain XML.
//
//   quire_xfa_probe import IN DATA OUT
//     replaces the form data by the XDP or XML file DATA, prints the number of nodes
//     imported and saves the document to OUT as an incremental update.
//
//   quire_xfa_probe layout FILE
//     lays the dynamic form out with its data and prints one JSON line: "pages" (each with
//     "width", "height", "items" with "kind", "rect" [x, y, width, height] from the page's
//     top left and, for text, "text"; and "widgets" with "kind", "name", "som" and "rect")
//     and "warnings".
//
//   quire_xfa_probe render IN OUT
//     lays the dynamic form out into the document as the program opens it (its pages
//     replaced, its fields added, the layout report stored), prints one JSON line: "pages",
//     "fields" and "warnings", and saves the document to OUT as an incremental update. A form
//     that keeps its own pages (static, or laid out before) has its fields take the values of
//     its data and drawn again, and prints "pages", "fields", "static": true, "values_taken"
//     (the full names of the fields whose value changed) and "warnings".
//
//   quire_xfa_probe image FILE
//     prints the picture's "kind" (jpeg, png, gif or null) and "size" [width, height] read
//     from its header (null when unreadable) as one JSON line.
//
//   quire_xfa_probe formcalc [--event NAME] FILE
//     runs the FormCalc source in FILE as the script of a form of one subform form1, with the
//     limits the XFA runner gives the event ("calculate" when not given), and prints one JSON
//     line: "result" and "error" (text or null), "effects" (each with "kind", the effect's
//     name, and its members "som", "value", "text", "list" or "address") and "notes". It
//     exits with 0 whenever the run took place, whatever the script did.
//
//   quire_xfa_probe script [--formcalc] [--event NAME] FORM SOM FILE
//     builds the live form of FORM (its template, data and stored overrides), runs the
//     JavaScript (or, with --formcalc, FormCalc) source in FILE as the script of node SOM for
//     the event ("click" when not given) through a script session with the limits the XFA
//     runner gives the event, and prints one JSON line: "effects" (as formcalc prints them),
//     "console", "notes", "error" and "result" (text or null), "abandoned" and "elapsed_ms".
//     It exits with 0 whenever the run took place, whatever the script did.
//
// The writers' notes go to standard output, one a line. On failure it writes the message to
// standard error and exits with 1.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "folium/cos/document.hpp"
#include "folium/cos/catalog.hpp"
#include "folium/cos/writer.hpp"
#include "folium/engine/xfa_fields.hpp"
#include "folium/xfa/data.hpp"
#include "folium/probe/probe.hpp"
#include "folium/xfa/xfa.hpp"
#include "formcalc.hpp"
#include "script.hpp"
#include "layout.hpp"

namespace {

using namespace folium_xfa::model;
using folium_probe::fail;
using nlohmann::json;

constexpr std::string_view kUsage =
    "usage: quire_xfa_probe packets FILE\n"
    "       quire_xfa_probe template FILE\n"
    "       quire_xfa_probe data FILE\n"
    "       quire_xfa_probe write IN OUT PATH=TEXT...\n"
    "       quire_xfa_probe export IN OUT\n"
    "       quire_xfa_probe import IN DATA OUT\n"
    "       quire_xfa_probe layout FILE\n"
    "       quire_xfa_probe render IN OUT\n"
    "       quire_xfa_probe image FILE\n"
    "       quire_xfa_probe formcalc [--event NAME] FILE\n"
    "       quire_xfa_probe script [--formcalc] [--event NAME] FORM SOM FILE";

// The XFA packets of the file at `path`, nothing when it has none, or why they could not be
// read.
std::expected<std::optional<folium_xfa::packets::Packets>, std::string> form_packets(
    const std::string& path) {
  auto doc = folium_probe::open_document(path);
  if (!doc) return std::unexpected(doc.error().message());
  auto read = folium_xfa::packets::read_packets(*doc);
  if (!read) return std::unexpected(read.error().message());
  return std::move(*read);
}

// The packets' text of the form at `path`; a file without packets is no XFA form.
std::expected<std::string, std::string> form_text(const std::string& path) {
  auto read = form_packets(path);
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::unexpected(folium_xfa::XfaError::not_xfa().message());
  return std::move((*read)->text);
}

int packets(const folium_probe::Words& words) {
  const auto read = form_packets(words[1]);
  if (!read) return fail(read.error());
  return folium_probe::print(*read ? (*read)->text : std::string());
}

json optional_name(const std::optional<std::string>& name) { return name ? json(*name) : json(); }

const char* kind_name(Node::Kind kind) {
  switch (kind) {
    case Node::Kind::Subform:
      return "subform";
    case Node::Kind::Area:
      return "area";
    case Node::Kind::Field:
      return "field";
    case Node::Kind::Draw:
      return "draw";
    case Node::Kind::ExclGroup:
      return "exclGroup";
  }
  return "";
}

struct Listing {
  json nodes = json::array();
  json scripts = json::array();
  json page_areas = json::array();

  void script(const Script& s) {
    scripts.push_back(
        {{"activity", s.activity},
         {"language", s.language == Language::JavaScript ? "javascript" : "formcalc"}});
  }
  void field(const Field& f) {
    for (const Script& s : f.events) script(s);
    if (f.calculate) script(*f.calculate);
    if (f.validate) script(*f.validate);
  }
  void node(const std::string& kind, const Common& common, std::size_t depth) {
    nodes.push_back({{"kind", kind}, {"name", optional_name(common.name)}, {"depth", depth}});
  }
  void subform(const Subform& s, std::size_t depth) {
    node("subform", s.common, depth);
    for (const Script& e : s.events) script(e);
    if (s.page_set) {
      for (const PageArea& a : s.page_set->page_areas) {
        page_areas.push_back(
            {{"name", optional_name(a.name)}, {"width", a.width}, {"height", a.height}});
        list(a.nodes, depth + 1);
      }
    }
    list(s.children, depth + 1);
  }
  void list(const std::vector<Node>& nodes_in, std::size_t depth) {
    for (const Node& n : nodes_in) {
      if (const Subform* s = n.subform()) {
        subform(*s, depth);
      } else if (const Area* a = n.area()) {
        node("area", a->common, depth);
        list(a->children, depth + 1);
      } else if (const ExclGroup* g = n.excl_group()) {
        node("exclGroup", g->common, depth);
        for (const Script& e : g->events) script(e);
        for (const Field& f : g->fields) {
          node("field", f.common, depth + 1);
          field(f);
        }
      } else {
        node(kind_name(n.kind()), n.common(), depth);
        if (const Field* f = n.field()) field(*f);
      }
    }
  }
};

int template_listing(const folium_probe::Words& words) {
  const auto text = form_text(words[1]);
  if (!text) return fail(text.error());
  if (text->find_first_not_of(" \t\n\r\f\v") == std::string::npos)
    return fail(folium_xfa::XfaError::bad_template(
                    folium_xfa::XfaReason::of(folium_xfa::XfaReasonKind::PacketsHoldNoTemplate))
                    .message());
  auto parsed = folium_xfa::parse::parse(*text);
  if (!parsed) return fail(parsed.error().message());
  Listing listing;
  listing.subform(parsed->form.root, 0);
  const json out = {{"root", optional_name(parsed->form.root.common.name)},
                    {"warnings", parsed->warnings},
                    {"page_areas", listing.page_areas},
                    {"nodes", listing.nodes},
                    {"scripts", listing.scripts}};
  return folium_probe::print(out.dump() + "\n");
}

json tree_json(const folium_xfa::data::DataNode& node) {
  json children = json::array();
  for (const auto& c : node.children) children.push_back(tree_json(c));
  return {{"name", node.name}, {"text", node.value}, {"children", std::move(children)}};
}

int data_tree(const folium_probe::Words& words) {
  const auto text = form_text(words[1]);
  if (!text) return fail(text.error());
  const auto tree = folium_xfa::data::parse_datasets(*text);
  return folium_probe::print((tree ? tree_json(*tree) : json()).dump() + "\n");
}

// Prints the notes, then saves the document when the write changed it.
int save_written(const folium_cos::document::Document& doc,
                 const folium_xfa::data::DatasetsWrite& written, const std::string& out) {
  std::string notes;
  for (const auto& n : written.notes) notes += n.message() + "\n";
  if (!notes.empty()) folium_probe::print(notes);
  if (!written.changed) return fail("the form data was not changed");
  const auto bytes = folium_cos::writer::write_incremental(doc, {});
  if (!bytes) return fail(bytes.error().message());
  return folium_probe::write_out(out, *bytes);
}

int write_values(const folium_probe::Words& words) {
  auto doc = folium_probe::open_document(words[1]);
  if (!doc) return fail(doc.error().message());
  std::vector<folium_xfa::data::DataOp> ops;
  for (std::size_t i = 3; i < words.size(); ++i) {
    const std::size_t eq = words[i].find('=');
    if (eq == std::string::npos) return fail("a value is written PATH=TEXT: " + words[i]);
    ops.push_back(folium_xfa::data::Set{folium_xfa::data::som_to_path(words[i].substr(0, eq)),
                                        words[i].substr(eq + 1)});
  }
  const auto written = folium_xfa::data::write_data_ops(*doc, ops, std::nullopt);
  if (!written) return fail(written.error().message());
  return save_written(*doc, *written, words[2]);
}

int export_file(const folium_probe::Words& words) {
  auto doc = folium_probe::open_document(words[1]);
  if (!doc) return fail(doc.error().message());
  const std::string& out = words[2];
  const bool xdp = out.size() >= 4 && out.substr(out.size() - 4) == ".xdp";
  const std::size_t slash = words[1].find_last_of('/');
  const std::string href = slash == std::string::npos ? words[1] : words[1].substr(slash + 1);
  const auto text = folium_xfa::data::export_data(*doc, xdp, href);
  if (!text) return fail(text.error().message());
  return folium_probe::write_out(out, *text);
}

int import_file(const folium_probe::Words& words) {
  auto doc = folium_probe::open_document(words[1]);
  if (!doc) return fail(doc.error().message());
  const auto bytes = folium_probe::read_bytes(words[2]);
  if (!bytes) return fail("cannot read " + words[2]);
  std::optional<std::string> root;
  if (auto form = folium_xfa::script::template_of(*doc)) root = form->root.common.name;
  const std::string text(bytes->begin(), bytes->end());
  const auto imported = folium_xfa::data::import_data(*doc, text, root, std::nullopt);
  if (!imported) return fail(imported.error().message());
  folium_probe::print(std::to_string(imported->count) + "\n");
  return save_written(*doc, imported->write, words[3]);
}

// The page count the document's page tree gives, 0 when it gives none.
std::int64_t page_count(const folium_cos::document::Document& doc) {
  const auto catalog = folium_cos::document::catalog_view(doc);
  const auto* entry = catalog ? catalog->get("Pages") : nullptr;
  if (!entry) return 0;
  const auto pages = doc.resolve(*entry);
  const auto* tree = pages->dict_view();
  const auto* count = tree ? tree->get("Count") : nullptr;
  const auto resolved = count ? doc.resolve(*count) : nullptr;
  const auto n = resolved ? resolved->as_int() : std::nullopt;
  return n.value_or(0);
}

// A form that keeps its own pages (a static form, or one laid out before) is drawn as the
// program opens it: its fields take the values of its data and are drawn again.
int render_static(folium_cos::document::Document& doc, const std::string& out_path) {
  auto taken = folium_engine::xfa_values_from_datasets(doc);
  if (auto drawn = folium_engine::xfa_redraw(doc); !drawn) return fail(drawn.error().message());
  const auto bytes = folium_cos::writer::write_incremental(doc, {});
  if (!bytes) return fail(bytes.error().message());
  if (const int written = folium_probe::write_out(out_path, *bytes); written != 0) return written;
  const json out = {{"pages", page_count(doc)},
                    {"fields", folium_engine::xfa_field_data(doc).size()},
                    {"static", true},
                    {"values_taken", taken},
                    {"warnings", json::array()}};
  return folium_probe::print(out.dump() + "\n");
}

int render(const folium_probe::Words& words) {
  auto doc = folium_probe::open_document(words[1]);
  if (!doc) return fail(doc.error().message());
  if (!folium_xfa::is_dynamic(*doc) && folium_xfa::has_packets(*doc))
    return render_static(*doc, words[2]);
  const auto report = folium_xfa::render_into(*doc);
  if (!report) return fail(report.error().message());
  const auto bytes = folium_cos::writer::write_incremental(*doc, {});
  if (!bytes) return fail(bytes.error().message());
  if (const int written = folium_probe::write_out(words[2], *bytes); written != 0) return written;
  const json out = {
      {"pages", report->pages}, {"fields", report->fields}, {"warnings", report->warnings}};
  return folium_probe::print(out.dump() + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  const folium_probe::Command commands[] = {
      {"packets", 1, 1, packets},
      {"template", 1, 1, template_listing},
      {"data", 1, 1, data_tree},
      {"write", 3, folium_probe::kAnyCount, write_values},
      {"export", 2, 2, export_file},
      {"import", 3, 3, import_file},
      {"formcalc", 1, 3, xfa_probe::formcalc},
      {"script", 3, 6, xfa_probe::script},
      {"layout", 1, 1, xfa_probe::layout},
      {"render", 2, 2, render},
      {"image", 1, 1, xfa_probe::image},
  };
  return folium_probe::run_command(argc, argv, commands, kUsage);
}
