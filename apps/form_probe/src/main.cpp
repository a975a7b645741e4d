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
// On failure it writes the message to standard error and exits with 1.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/forms/forms.hpp"

namespace {

int fail(const std::string& message) {
  std::cerr << message << "\n";
  return 1;
}

std::optional<folium_engine::Buffer> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::make_shared<const folium_cos::bytes::Storage>(std::move(bytes));
}

struct Opened {
  folium_engine::Session session;
  folium_engine::DocId id;
};

std::expected<std::unique_ptr<Opened>, std::string> open(const std::string& path) {
  auto bytes = read_all(path);
  if (!bytes) return std::unexpected("cannot read " + path);
  auto opened = std::make_unique<Opened>();
  auto id = opened->session.open(path, path, *bytes, std::nullopt);
  if (!id) return std::unexpected(id.error().message());
  opened->id = *id;
  return opened;
}

int list_fields(const std::string& path) {
  auto opened = open(path);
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
            << (*opened)->session.features.fields_with_adopted(doc->editor->store).adopted << "\n";
  return 0;
}

int set_values(const std::string& in, const std::string& out, const std::vector<std::string>& pairs) {
  auto opened = open(in);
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
  // Written beside the target first, so that a failed write leaves the target as it was.
  const std::string temporary = out + ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>((*bytes)->data()),
               static_cast<std::streamsize>((*bytes)->size()));
    if (!file) {
      std::remove(temporary.c_str());
      return fail("cannot write " + out);
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, out, error);
  if (error) {
    std::remove(temporary.c_str());
    return fail("cannot write " + out + ": " + error.message());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "fields") return list_fields(args[1]);
  if (args.size() >= 3 && args[0] == "set")
    return set_values(args[1], args[2], std::vector<std::string>(args.begin() + 3, args.end()));
  return fail("usage: quire_form_probe fields FILE | set IN OUT NAME=TEXT ...");
}
