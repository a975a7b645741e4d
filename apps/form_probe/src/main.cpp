// A developer probe over the session's form handling, driven as the program drives it.
//
//   quire_form_probe fields FILE
//     opens FILE and prints one line per field: full name, kind, the value texts joined
//     by "|" and the page (from 1) of its first widget or 0, tab-separated; then
//     "adopted N".
//
//   quire_form_probe set IN OUT NAME=TEXT ...
//     opens IN, applies one "Fill in {name}" edit per pair with the text as the value, and
//     writes the saved document to OUT.
//
//   quire_form_probe script [--field NAME=VALUE]... [--doc-script FILE]... [--event NAME]
//                           [--pages N] FILE
//     runs the JavaScript in FILE with the session's limits, after the document scripts in
//     the order given, over one text field per --field, for a document event NAME
//     ("Console" when not given) in a document of N pages (1 when not given), and prints the
//     outcome as one line of JSON with its members sorted: change, console, error (or
//     null), fields (display, name, readonly, required, values), messages, rc, requests
//     ({"kind": "Page", "page": 2}, ...), result (or null), value. A script's own failure
//     is in "error"; the exit status is 0 whenever the run took place.
//
//   quire_form_probe export IN OUT
//     writes the field values of IN to OUT in the format of OUT's extension (XFDF when it
//     has none or an unknown one), without comments.
//
//   quire_form_probe import IN DATA OUT
//     opens IN, applies the "Import {name}" edit with the data file DATA, and writes the
//     saved document to OUT.
//
//   quire_form_probe merge OUT FILE...
//     merges the field values of the data files (XFDF, FDF or filled PDF) into the CSV
//     table OUT, one row per file.
//
//   quire_form_probe run IN OUT [--button FIELD] [--javascript off] FILE
//     opens IN, runs the JavaScript in FILE against it as the console does (as the script of
//     the push button FIELD with --button), with the session's JavaScript switch off for
//     --javascript off, writes the saved document to OUT and prints one line of JSON: the
//     outcome's members as "script" prints them, plus "undo" (the newest undo label, or
//     null) and "gathered" (the document's gathered script output: console, errors,
//     messages, requests).
//
//   quire_form_probe add IN OUT KIND PAGE X0 Y0 X1 Y1 [NAME]
//     opens IN, applies one "Add field" edit of KIND (text, checkbox, radio, combo, list,
//     button, image, date or signature) on PAGE (from 0) at the rectangle, named NAME or
//     by the forms layer, and writes the saved document to OUT.
//
//   quire_form_probe delete IN OUT NAME
//     the same with one "Delete field" edit of the field NAME.
//
//   quire_form_probe tab IN OUT rows|columns|structure|none
//     the same with one "Set tab order" edit of every page.
//
//   quire_form_probe detect IN OUT [--pages 0,2]
//     opens IN, adds the form fields detected on the pages given (from 0; every page when
//     not given) as one undo step, writes the saved document to OUT and prints one line of
//     JSON: {"names": [...], "undo": the newest undo label or null}.
//
// On failure it writes the message to standard error and exits with 1.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/data_files.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/field_detection.hpp"
#include "folium/engine/js_output.hpp"
#include "folium/engine/run_javascript.hpp"
#include "folium/engine/session.hpp"
#include "folium/forms/author.hpp"
#include "folium/forms/forms.hpp"
#include "folium/js/run.hpp"
#include "folium/probe/probe.hpp"
#include "folium/probe/session.hpp"
#include "folium/xfdf/format.hpp"

namespace {

using folium_probe::fail;
using folium_probe::open_in_session;
using folium_probe::read_buffer;
using folium_probe::write_out;

int list_fields(const std::string& path) {
  auto opened = open_in_session(path);
  if (!opened) return fail(opened.error());
  const auto* doc = (*opened)->session.get((*opened)->id);
  if (!doc || !doc->editor) return fail("the document can't be read for its fields");
  for (const auto& field : *doc->fields) {
    std::string values;
    for (std::size_t i = 0; i < field.value.size(); ++i) values += (i ? "|" : "") + field.value[i];
    std::size_t page = 0;
    if (!field.widgets.empty() && field.widgets.front().page) page = *field.widgets.front().page + 1;
    std::cout << field.name << "\t" << folium_forms::debug(field.kind) << "\t" << values << "\t"
              << page << "\n";
  }
  std::cout << "adopted "
            << folium_forms::fields_with_adopted(doc->editor->store).adopted << "\n";
  return 0;
}

int set_values(const std::string& in, const std::string& out, const std::vector<std::string>& pairs) {
  auto opened = open_in_session(in);
  if (!opened) return fail(opened.error());
  auto& session = (*opened)->session;
  for (const auto& pair : pairs) {
    const auto eq = pair.find('=');
    if (eq == std::string::npos) return fail("expected NAME=TEXT, got " + pair);
    folium_engine::Edit edit = folium_engine::Edit::SetFieldValue{
        pair.substr(0, eq), folium_forms::FieldValue::text(pair.substr(eq + 1))};
    if (auto r = session.apply((*opened)->id, std::move(edit)); !r) return fail(r.error().message());
  }
  auto bytes = session.save_bytes((*opened)->id);
  if (!bytes) return fail(bytes.error().message());
  return write_out(out, std::string_view(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size()));
}

// Writes the document's saved bytes to `out`.
int save_to(const folium_engine::Session& session, folium_engine::DocId id, const std::string& out) {
  auto bytes = session.save_bytes(id);
  if (!bytes) return fail(bytes.error().message());
  return write_out(out, std::string_view(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size()));
}

int export_values(const std::string& in, const std::string& out) {
  auto opened = open_in_session(in);
  if (!opened) return fail(opened.error());
  const auto name = std::filesystem::path(out).filename().string();
  const auto dot = name.rfind('.');
  std::optional<folium_xfdf::Format> format;
  if (dot != std::string::npos && dot != 0) format = folium_xfdf::from_extension(name.substr(dot + 1));
  auto snapshot = (*opened)->session.snapshot((*opened)->id);
  if (!snapshot) return fail(snapshot.error().message());
  auto bytes = folium_engine::export_data(*snapshot, format.value_or(folium_xfdf::Format::Xfdf),
                                          false, true);
  if (!bytes) return fail(bytes.error().message());
  return write_out(out, std::string_view(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size()));
}

int import_values(const std::string& in, const std::string& data, const std::string& out) {
  auto opened = open_in_session(in);
  if (!opened) return fail(opened.error());
  auto bytes = read_buffer(data);
  if (!bytes) return fail("cannot read " + data);
  folium_engine::Edit edit =
      folium_engine::Edit::ImportData{std::filesystem::path(data).filename().string(), *bytes};
  if (auto r = (*opened)->session.apply((*opened)->id, std::move(edit)); !r)
    return fail(r.error().message());
  auto saved = (*opened)->session.save_bytes((*opened)->id);
  if (!saved) return fail(saved.error().message());
  return write_out(out, std::string_view(reinterpret_cast<const char*>((*saved)->data()), (*saved)->size()));
}

int merge_values(const std::string& out, const std::vector<std::string>& paths) {
  std::vector<folium_engine::DataFile> files;
  for (const auto& path : paths) {
    auto bytes = read_buffer(path);
    if (!bytes) return fail("cannot read " + path);
    files.push_back({std::filesystem::path(path).filename().string(),
                     std::string((*bytes)->begin(), (*bytes)->end())});
  }
  auto table = folium_engine::merge_data_files(files);
  if (!table) return fail(table.error().message());
  return write_out(out, *table);
}

// Opens IN, applies `edit` (made from the open document) through the session and writes
// the saved document to OUT.
int apply_one(const std::string& in, const std::string& out,
              const std::function<std::expected<folium_engine::Edit, std::string>(
                  const folium_engine::Document&)>& make) {
  auto opened = open_in_session(in);
  if (!opened) return fail(opened.error());
  auto& session = (*opened)->session;
  const auto* doc = session.get((*opened)->id);
  if (!doc) return fail("the document can't be read");
  auto edit = make(*doc);
  if (!edit) return fail(edit.error());
  if (auto r = session.apply((*opened)->id, std::move(*edit)); !r) return fail(r.error().message());
  return save_to(session, (*opened)->id, out);
}

std::optional<double> number(const std::string& text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The new field a kind's word stands for, with the data the Prepare-a-form tool gives it.
std::optional<folium_forms::author::NewField> new_field(const std::string& kind) {
  using N = folium_forms::author::NewField;
  if (kind == "text") return N{N::Text{}};
  if (kind == "checkbox") return N{N::CheckBox{}};
  if (kind == "radio") return N{N::Radio{"Choice1", std::nullopt}};
  if (kind == "combo") return N{N::Combo{{}, false}};
  if (kind == "list") return N{N::List{{}, false}};
  if (kind == "button") return N{N::Button{}};
  if (kind == "image") return N{N::Image{}};
  if (kind == "date") return N{N::Date{}};
  if (kind == "signature") return N{N::Signature{}};
  return std::nullopt;
}

int add_field(const std::vector<std::string>& args) {
  const std::string usage = "usage: quire_form_probe add IN OUT KIND PAGE X0 Y0 X1 Y1 [NAME]";
  if (args.size() != 9 && args.size() != 10) return fail(usage);
  const auto field = new_field(args[3]);
  if (!field) return fail("unknown field kind " + args[3] +
                          " (text, checkbox, radio, combo, list, button, image, date, signature)");
  std::size_t page = 0;
  const auto [end, ec] = std::from_chars(args[4].data(), args[4].data() + args[4].size(), page);
  if (ec != std::errc() || end != args[4].data() + args[4].size()) return fail(usage);
  folium_engine::Rect rect{};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto v = number(args[5 + i]);
    if (!v) return fail(usage);
    rect[i] = *v;
  }
  std::optional<std::string> name;
  if (args.size() == 10) name = args[9];
  return apply_one(args[1], args[2], [&](const folium_engine::Document&) {
    return std::expected<folium_engine::Edit, std::string>(
        folium_engine::Edit::AddField{page, rect, *field, name});
  });
}

int tab_order(const std::vector<std::string>& args) {
  using folium_forms::TabOrder;
  static const std::pair<const char*, TabOrder> orders[] = {{"rows", TabOrder::Rows},
                                                            {"columns", TabOrder::Columns},
                                                            {"structure", TabOrder::Structure},
                                                            {"none", TabOrder::Unset}};
  std::optional<TabOrder> order;
  for (const auto& [word, value] : orders)
    if (args[3] == word) order = value;
  if (!order) return fail("usage: quire_form_probe tab IN OUT rows|columns|structure|none");
  return apply_one(args[1], args[2], [&](const folium_engine::Document& doc) {
    folium_engine::Pages pages(doc.info.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = i;
    return std::expected<folium_engine::Edit, std::string>(
        folium_engine::Edit::SetTabOrder{std::move(pages), *order});
  });
}

// The limits the session's script runner gives every field and console script.
constexpr std::uint64_t kLoopLimit = 1'000'000;
constexpr std::uint64_t kRecursionLimit = 256;

std::optional<std::string> read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

nlohmann::json request_json(const folium_js::Request& request) {
  namespace rq = folium_js::request;
  return std::visit(
      [](const auto& r) -> nlohmann::json {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, rq::Reset>) return {{"kind", "Reset"}, {"names", r.names}};
        if constexpr (std::is_same_v<R, rq::Print>) return {{"kind", "Print"}};
        if constexpr (std::is_same_v<R, rq::Page>) return {{"kind", "Page"}, {"page", r.page}};
        if constexpr (std::is_same_v<R, rq::LaunchUrl>) return {{"kind", "LaunchUrl"}, {"url", r.url}};
        if constexpr (std::is_same_v<R, rq::Submit>) return {{"kind", "Submit"}, {"url", r.url}};
        if constexpr (std::is_same_v<R, rq::Focus>) return {{"kind", "Focus"}, {"name", r.name}};
        if constexpr (std::is_same_v<R, rq::Beep>) return {{"kind", "Beep"}};
        if constexpr (std::is_same_v<R, rq::Save>) return {{"kind", "Save"}};
      },
      request);
}

nlohmann::json outcome_json(const folium_js::Outcome& out) {
  nlohmann::json fields = nlohmann::json::array();
  for (const auto& f : out.fields) {
    fields.push_back({{"name", f.name},
                      {"values", f.values},
                      {"display", f.display},
                      {"readonly", f.readonly},
                      {"required", f.required}});
  }
  nlohmann::json requests = nlohmann::json::array();
  for (const auto& r : out.requests) requests.push_back(request_json(r));
  auto optional = [](const std::optional<std::string>& t) -> nlohmann::json {
    return t ? nlohmann::json(*t) : nlohmann::json(nullptr);
  };
  return {{"change", out.change},     {"console", out.console},   {"error", optional(out.error)},
          {"fields", fields},         {"messages", out.messages}, {"rc", out.rc},
          {"requests", requests},     {"result", optional(out.result)}, {"value", out.value}};
}

// One line, members in key order, ", " and ": " between items as JSON tools print them.
void write_json(std::string& out, const nlohmann::json& j) {
  if (j.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : j.items()) {
      if (!first) out += ", ";
      first = false;
      out += nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      out += ": ";
      write_json(out, value);
    }
    out += '}';
  } else if (j.is_array()) {
    out += '[';
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (i) out += ", ";
      write_json(out, j[i]);
    }
    out += ']';
  } else {
    out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

int run_script(const std::vector<std::string>& args) {
  std::vector<folium_js::FieldState> fields;
  std::vector<std::string> doc_scripts;
  std::string event_name = "Console";
  std::uint64_t pages = 1;
  std::optional<std::string> file;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--field" && has_value) {
      const std::string& pair = args[++i];
      const auto eq = pair.find('=');
      if (eq == std::string::npos) return fail("expected NAME=VALUE, got " + pair);
      folium_js::FieldState field;
      field.name = pair.substr(0, eq);
      field.values = {pair.substr(eq + 1)};
      fields.push_back(std::move(field));
    } else if (a == "--doc-script" && has_value) {
      auto text = read_text(args[++i]);
      if (!text) return fail("cannot read " + args[i]);
      doc_scripts.push_back(std::move(*text));
    } else if (a == "--event" && has_value) {
      event_name = args[++i];
    } else if (a == "--pages" && has_value) {
      const std::string& n = args[++i];
      const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), pages);
      if (ec != std::errc() || end != n.data() + n.size()) return fail("expected a page count, got " + n);
    } else if (!file && !a.starts_with("--")) {
      file = a;
    } else {
      return fail("usage: quire_form_probe script [--field NAME=VALUE]... [--doc-script FILE]... "
                  "[--event NAME] [--pages N] FILE");
    }
  }
  if (!file) return fail("usage: quire_form_probe script [--field NAME=VALUE]... "
                         "[--doc-script FILE]... [--event NAME] [--pages N] FILE");
  auto source = read_text(*file);
  if (!source) return fail("cannot read " + *file);
  folium_js::DocInfo doc;
  doc.file_name = std::filesystem::path(*file).filename().string();
  doc.page_count = pages;
  const auto out = folium_js::run(*source, folium_js::Event::doc(event_name), doc, fields,
                                  doc_scripts, kLoopLimit, kRecursionLimit);
  std::string line;
  write_json(line, outcome_json(out));
  std::cout << line << "\n";
  return 0;
}

nlohmann::json output_json(const folium_engine::js::JsOutput& out) {
  nlohmann::json requests = nlohmann::json::array();
  for (const auto& r : out.requests) requests.push_back(request_json(r));
  return {{"console", folium_engine::js::texts_of(out.console)},
          {"errors", folium_engine::js::texts_of(out.errors)},
          {"messages", folium_engine::js::texts_of(out.messages)},
          {"requests", requests}};
}

int run_in_document(const std::vector<std::string>& args) {
  const char* usage = "usage: quire_form_probe run IN OUT [--button FIELD] [--javascript off] FILE";
  if (args.size() < 4) return fail(usage);
  std::optional<std::string> button;
  bool javascript = true;
  std::optional<std::string> file;
  for (std::size_t i = 3; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--button" && has_value) {
      button = args[++i];
    } else if (a == "--javascript" && has_value && args[i + 1] == "off") {
      javascript = false;
      ++i;
    } else if (!file && !a.starts_with("--")) {
      file = a;
    } else {
      return fail(usage);
    }
  }
  if (!file) return fail(usage);
  auto source = read_text(*file);
  if (!source) return fail("cannot read " + *file);
  auto opened = open_in_session(args[1]);
  if (!opened) return fail(opened.error());
  auto& session = (*opened)->session;
  const auto id = (*opened)->id;
  session.javascript_off = !javascript;
  auto outcome = folium_engine::run_javascript(session, id, *source, button);
  if (!outcome) return fail(outcome.error().message());
  if (const int written = save_to(session, id, args[2]); written != 0) return written;
  nlohmann::json line = outcome_json(*outcome);
  const auto* doc = session.get(id);
  line["undo"] = doc && doc->editor && !doc->editor->undo.empty()
                     ? nlohmann::json(doc->editor->undo.back().label.text())
                     : nlohmann::json(nullptr);
  line["gathered"] = output_json(folium_engine::take_js_output(session, id));
  std::string text;
  write_json(text, line);
  std::cout << text << "\n";
  return 0;
}

// "0,2" as page indexes; nothing when a part is not a number.
std::optional<std::vector<std::size_t>> page_indexes(const std::string& text) {
  std::vector<std::size_t> pages;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    std::size_t page = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + comma;
    const auto [end, error] = std::from_chars(first, last, page);
    if (first == last || error != std::errc() || end != last) return std::nullopt;
    pages.push_back(page);
    start = comma + 1;
  }
  return pages;
}

int detect_fields(const std::vector<std::string>& args) {
  const char* usage = "usage: quire_form_probe detect IN OUT [--pages 0,2]";
  std::vector<std::size_t> pages;
  if (args.size() == 5 && args[3] == "--pages") {
    auto given = page_indexes(args[4]);
    if (!given) return fail(usage);
    pages = std::move(*given);
  } else if (args.size() != 3) {
    return fail(usage);
  }
  auto opened = open_in_session(args[1]);
  if (!opened) return fail(opened.error());
  auto& session = (*opened)->session;
  const auto id = (*opened)->id;
  auto names = folium_engine::auto_detect_fields(session, id, pages);
  if (!names) return fail(names.error().message());
  if (const int written = save_to(session, id, args[2]); written != 0) return written;
  const auto* doc = session.get(id);
  nlohmann::json line = {{"names", *names},
                         {"undo", doc && doc->editor && !doc->editor->undo.empty()
                                      ? nlohmann::json(doc->editor->undo.back().label.text())
                                      : nlohmann::json(nullptr)}};
  std::string text;
  write_json(text, line);
  std::cout << text << "\n";
  return 0;
}

}  // namespace

// What the probe says when no command fits.
constexpr std::string_view kUsage =
    "usage: quire_form_probe fields FILE | set IN OUT NAME=TEXT ... | script ... FILE | "
    "export IN OUT | import IN DATA OUT | merge OUT FILE... | run IN OUT ... FILE | "
    "add IN OUT KIND PAGE X0 Y0 X1 Y1 [NAME] | delete IN OUT NAME | "
    "tab IN OUT rows|columns|structure|none | detect IN OUT [--pages 0,2]";

int main(int argc, char** argv) {
  using folium_probe::kAnyCount;
  using folium_probe::Words;
  // The words from the `first`th on.
  const auto from = [](const Words& w, std::size_t first) {
    return Words(w.begin() + first, w.end());
  };
  const folium_probe::Command commands[] = {
      {"fields", 1, 1, [](const Words& w) { return list_fields(w[1]); }},
      {"set", 2, kAnyCount, [&](const Words& w) { return set_values(w[1], w[2], from(w, 3)); }},
      {"script", 0, kAnyCount, run_script},
      {"export", 2, 2, [](const Words& w) { return export_values(w[1], w[2]); }},
      {"import", 3, 3, [](const Words& w) { return import_values(w[1], w[2], w[3]); }},
      {"merge", 1, kAnyCount, [&](const Words& w) { return merge_values(w[1], from(w, 2)); }},
      {"run", 0, kAnyCount, run_in_document},
      {"add", 0, kAnyCount, add_field},
      {"delete", 3, 3,
       [](const Words& w) {
         return apply_one(w[1], w[2], [&](const folium_engine::Document&) {
           return std::expected<folium_engine::Edit, std::string>(
               folium_engine::Edit::DeleteField{w[3]});
         });
       }},
      {"tab", 3, 3, tab_order},
      {"detect", 0, kAnyCount, detect_fields},
  };
  return folium_probe::run_command(argc, argv, commands, kUsage);
}
