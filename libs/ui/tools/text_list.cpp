// Writes the list of every interface text the program can show, the key set that each
// translation catalogue must cover. It joins what xgettext found in the sources (the
// literals passed to the translation functions and the texts marked with `i18n::en`,
// plus every literal of the files that hold only interface texts, such as the edit
// labels) with the tables that are not literal calls: the command table's labels and
// menus, the tool catalogue's groups, sections and tools, the libraries' error
// templates, and the names of the kinds of hidden information.
//
//   folium_ui_text_list OUTPUT CALLS.pot KEYS.pot WHOLE.pot OPERATIONS.pot
//
// KEYS.pot holds the key names (`key_name`), found on their own: xgettext merges equal
// literals, and a key name such as "Home" is also a plain text elsewhere. OPERATIONS.pot
// holds the operations the feature libraries name as not built yet (`not_built`), found
// in those libraries' and the session's sources only: the screens' `not_built` takes
// command ids.
//
// Each output line is "context<TAB>source<TAB>where", written with the catalogue's own
// escapes: an empty context for a plain text, "@plural" with "one|other", or the
// context the code looks the text up under ("key" for key names).

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "folium/engine/catalog.hpp"
#include "folium/platform/atomic_file.hpp"
#include "folium/redact/redact.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/app/screen_errors.hpp"
#include "folium/ui/i18n/error_templates.hpp"

namespace {

struct PoEntry {
  std::string context;
  std::string id;
  std::string plural;
  std::vector<std::string> comments;  // the "#." lines: the keyword's own tag
  std::string where;                  // the first "#:" reference
  bool has_context = false;
};

// The text of a PO string literal ("..." with C escapes), without its quotes.
std::string po_string(std::string_view quoted) {
  std::string out;
  const auto first = quoted.find('"');
  const auto last = quoted.rfind('"');
  if (first == std::string_view::npos || last <= first) return out;
  for (std::size_t i = first + 1; i < last; ++i) {
    const char c = quoted[i];
    if (c != '\\' || i + 1 >= last) {
      out += c;
      continue;
    }
    const char e = quoted[++i];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += '\\';
        out += e;
        break;
    }
  }
  return out;
}

// The entries of a file that xgettext wrote with --no-wrap (continued strings are joined).
std::vector<PoEntry> read_po(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<PoEntry> entries;
  PoEntry cur;
  std::string* field = nullptr;
  const auto flush = [&] {
    if (!cur.id.empty()) entries.push_back(cur);
    cur = PoEntry{};
    field = nullptr;
  };
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) {
      flush();
    } else if (line.starts_with("#.")) {
      cur.comments.push_back(line.size() > 3 ? line.substr(3) : std::string());
    } else if (line.starts_with("#:")) {
      if (cur.where.empty()) {
        const auto end = line.find(' ', 3);
        cur.where = line.substr(3, end == std::string::npos ? std::string::npos : end - 3);
      }
    } else if (line.starts_with("msgctxt ")) {
      cur.has_context = true;
      cur.context = po_string(line.substr(8));
      field = &cur.context;
    } else if (line.starts_with("msgid_plural ")) {
      cur.plural = po_string(line.substr(13));
      field = &cur.plural;
    } else if (line.starts_with("msgid ")) {
      cur.id = po_string(line.substr(6));
      field = &cur.id;
    } else if (line.starts_with("msgstr")) {
      field = nullptr;
    } else if (line.starts_with("\"") && field != nullptr) {
      *field += po_string(line);
    }
  }
  flush();
  return entries;
}

// The catalogue's escapes: line feed, TAB and backslash.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

bool has_tag(const PoEntry& e, std::string_view tag) {
  for (const auto& c : e.comments)
    if (c == tag) return true;
  return false;
}

// A literal of a whole file counts as an interface text when it reads as one: it starts
// with a capital letter and is not a bare placeholder or a header name.
bool reads_as_text(std::string_view s) {
  if (s.empty() || s.front() < 'A' || s.front() > 'Z') return false;
  return !s.ends_with(".hpp") && !s.ends_with(".h");
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 6) {
    std::cerr << "usage: folium_ui_text_list OUTPUT CALLS.pot KEYS.pot WHOLE.pot OPERATIONS.pot\n";
    return 2;
  }
  // (context, source) to where it was first found; ordered, so the list is stable.
  std::map<std::pair<std::string, std::string>, std::string> texts;
  const auto add = [&](std::string context, std::string source, std::string where) {
    if (source.empty()) return;
    texts.emplace(std::pair{std::move(context), std::move(source)}, std::move(where));
  };

  for (const auto& e : read_po(argv[2])) {
    if (!e.plural.empty() && has_tag(e, "plural")) {
      add("@plural", e.id + "|" + e.plural, e.where);
    } else if (!e.plural.empty()) {  // two fixed texts chosen by a count
      add("", e.id, e.where);
      add("", e.plural, e.where);
    } else {
      add(e.has_context ? e.context : std::string(), e.id, e.where);
    }
  }
  for (const auto& e : read_po(argv[3])) add("key", e.id, e.where);
  for (const auto& e : read_po(argv[5])) add("", e.id, e.where);
  for (const auto& e : read_po(argv[4]))
    if (reads_as_text(e.id)) add("", e.id, e.where);

  for (const auto& spec : folium_ui::commands::table()) {
    add("", std::string(spec.label), "command " + std::string(spec.id));
    if (spec.menu) add("", std::string(*spec.menu), "menu of " + std::string(spec.id));
  }
  for (const auto& group : folium_engine::catalog::TOOL_GROUPS) {
    const std::string where = "tool group " + std::string(group.id);
    add("", std::string(group.title), where);
    if (group.note) add("", std::string(*group.note), where);
    for (const auto& section : group.sections) {
      add("", std::string(section.title), where);
      for (const auto& tool : section.tools) add("", std::string(tool.label), where);
    }
  }

  for (const auto kind : folium_redact::sanitize::kAllHidden)
    add("", std::string(folium_redact::sanitize::label(kind)), "kind of hidden information");

  for (const auto& table : folium_ui::i18n::error_tables())
    for (const auto text : table.templates)
      add("", std::string(text), "error of " + std::string(table.library));
  for (const auto& table : folium_ui::screen_error_tables())
    for (const auto text : table.templates)
      add("", std::string(text), "error of " + std::string(table.library));

  std::ostringstream out;
  for (const auto& [key, where] : texts)
    out << escaped(key.first) << '\t' << escaped(key.second) << '\t' << where << '\n';
  const std::string path = argv[1];
  // The list is made again on every build, so a crash that loses it costs nothing.
  if (auto written = folium_platform::write_atomically(path, out.str(), {.sync = false}); !written)
    throw std::runtime_error("cannot write " + path + ": " +
                             folium_platform::error_message(written.error()));
  return 0;
} catch (const std::exception& e) {
  std::cerr << "folium_ui_text_list: " << e.what() << '\n';
  return 1;
}
