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
// On failure it writes the message to standard error and exits with 1.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "folium/cos/document.hpp"
#include "folium/probe/probe.hpp"
#include "folium/xfa/xfa.hpp"

namespace {

using namespace folium_xfa::model;
using folium_probe::fail;
using nlohmann::json;

constexpr std::string_view kUsage =
    "usage: quire_xfa_probe packets FILE\n"
    "       quire_xfa_probe template FILE";

int packets(const folium_probe::Words& words) {
  auto doc = folium_probe::open_document(words[1]);
  if (!doc) return fail(doc.error().message());
  const auto read = folium_xfa::packets::read_packets(*doc);
  if (!read) return fail(read.error().message());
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
  auto doc = folium_probe::open_document(words[1]);
  if (!doc) return fail(doc.error().message());
  const auto read = folium_xfa::packets::read_packets(*doc);
  if (!read) return fail(read.error().message());
  if (!*read) return fail(folium_xfa::XfaError::not_xfa().message());
  if ((*read)->text.find_first_not_of(" \t\n\r\f\v") == std::string::npos)
    return fail(folium_xfa::XfaError::bad_template(
                    folium_xfa::XfaReason::of(folium_xfa::XfaReasonKind::PacketsHoldNoTemplate))
                    .message());
  auto parsed = folium_xfa::parse::parse((*read)->text);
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

}  // namespace

int main(int argc, char** argv) {
  const folium_probe::Command commands[] = {
      {"packets", 1, 1, packets},
      {"template", 1, 1, template_listing},
  };
  return folium_probe::run_command(argc, argv, commands, kUsage);
}
