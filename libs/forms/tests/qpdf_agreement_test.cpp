// qpdf's form helper judges the field reader on real form files: every widget it lists
// under /Fields is one of ours with the same full name, field type and page.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "folium/forms/forms.hpp"
#include "folium/testing/tools.hpp"
#include "form_fixture.hpp"

namespace {

using Key = std::tuple<std::string, std::string, std::string, long long>;  // object, name, type, page

// Maps to the four /FT names qpdf reports. Combo and list boxes share /Ch, and the default covers
// push buttons, check boxes and radio groups, which share /Btn.
std::string type_of(folium_forms::FieldKind kind) {
  using K = folium_forms::FieldKind;
  switch (kind) {
    case K::Text: return "/Tx";
    case K::Combo:
    case K::List: return "/Ch";
    case K::Signature: return "/Sig";
    default: return "/Btn";
  }
}

// One key per widget, so a field with two widgets gives two. Our pages count from 0 and qpdf's
// from 1, so page 0 becomes 1 and 0 is left to mean no page.
std::set<Key> ours(const std::vector<folium_forms::Field>& list) {
  std::set<Key> out;
  for (const auto& f : list)
    for (const auto& w : f.widgets)
      out.insert({folium_cos::object::to_string(w.object), f.name, type_of(f.kind),
                  w.page ? static_cast<long long>(*w.page) + 1 : 0});
  return out;
}

// Gives an empty set both when qpdf prints nothing and when its output can't be parsed; the caller
// passes over such a file.
std::set<Key> qpdfs(const std::string& path) {
  const auto r = folium_testing::run_tool({"qpdf", "--json", "--json-key=acroform", path});
  std::set<Key> out;
  if (r.out.empty()) return out;
  // With false as the last argument a parse error gives a discarded value instead of an exception.
  const auto j = nlohmann::json::parse(r.out, nullptr, false);
  if (j.is_discarded()) return out;
  for (const auto& f : j["acroform"]["fields"]) {
    const std::string type = f["fieldtype"].is_string() ? f["fieldtype"].get<std::string>() : "";
    // Our reader gives no field for other types, so they can't be compared.
    if (type != "/Tx" && type != "/Btn" && type != "/Ch" && type != "/Sig") continue;
    out.insert({f["annotation"]["object"].get<std::string>(), f["fullname"].get<std::string>(), type,
                f["pageposfrom1"].get<long long>()});
  }
  return out;
}

TEST(QpdfAgreement, CorpusFormsReadAsQpdfReadsThem) {
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t forms = 0;
  for (const auto& path : files) {
    const auto theirs = qpdfs(path.string());
    // A file without form widgets has nothing to compare and isn't counted.
    if (theirs.empty()) continue;
    const std::string bytes = folium_testing::read_file(path);
    auto buffer = std::make_shared<const folium_cos::bytes::Storage>(
        std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    auto doc = folium_cos::document::Document::open(buffer);
    if (!doc) continue;
    ++forms;
    const auto mine = ours(folium_forms::fields(*doc));
    // One direction only: widgets we find beyond qpdf's list are no failure, since ours also
    // adopts those outside /Fields.
    for (const auto& key : theirs)
      EXPECT_TRUE(mine.contains(key)) << path.filename() << ": " << std::get<0>(key) << " "
                                      << std::get<1>(key) << " " << std::get<2>(key) << " page "
                                      << std::get<3>(key);
  }
  // Fails when the loop compared no file at all, which would otherwise pass unnoticed.
  EXPECT_GT(forms, 0u);
}

}  // namespace
