// Our object layer's view and qpdf's reading must tell the inspector the same things
// about the same bytes: page ids, fonts, destinations and fields.

#include <gtest/gtest.h>

#include "folium/render/inspect/inspector.hpp"
#include "folium/testing/tools.hpp"
#include "structure_fixtures.hpp"

namespace {

using namespace structure_fixtures;
namespace in = folium_render::inspect;

// At most this many pages and named destinations of a file are compared, to keep the
// corpus sweep fast.
constexpr std::size_t MAX_PAGES = 60;
constexpr std::size_t MAX_DESTS = 300;

// What one source reports about a file. Fonts and destinations are flattened to strings, so two
// results compare with == and a mismatch prints readably.
struct Seen {
  std::vector<st::ObjId> pages;
  std::vector<std::string> fonts;
  std::vector<std::string> dests;
  std::vector<in::Field> fields;
};

// Gives the page index and the position of the view kind in its variant, or "none". The operands
// of the view are left out, so /FitH 3 and /FitH 100 on one page give the same text.
std::string dest_text(const std::optional<std::pair<std::size_t, in::DestView>>& d) {
  if (!d) return "none";
  return std::to_string(d->first) + "/" + std::to_string(d->second.value.index());
}

// Destination names of the tree and of the catalog's /Dests, as the lazy side lists them.
std::vector<std::string> dest_names(const in::Inspector& inspector) {
  std::vector<std::string> names;
  auto cat = inspector.source().catalog();
  if (!cat) return names;
  if (const st::Object* n = (*cat)->get("Names")) {
    if (const st::Dict* nd = inspector.dict(*n)) {
      if (const st::Object* d = nd->get("Dests")) {
        if (const st::Dict* root = inspector.dict(*d)) {
          in::Inspector::VisitedDicts visited;
          std::unordered_map<std::string, const st::Object*> raw;
          inspector.name_tree_raw(*root, visited, 0, raw);
          for (auto& [k, v] : raw) names.push_back(k);
        }
      }
    }
  }
  if (const st::Object* d = (*cat)->get("Dests")) {
    if (const st::Dict* dd = inspector.dict(*d)) {
      for (const auto& [k, v] : *dd) names.push_back(k);
    }
  }
  // The map hands out its keys in no fixed order, so sorting comes first: unique() needs equal
  // names side by side, and the cut to MAX_DESTS then keeps the same names on each run. A name in
  // both places, such as "intro" in the sample, is kept once.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  if (names.size() > MAX_DESTS) names.resize(MAX_DESTS);
  return names;
}

// `names` comes from the caller so that both sources answer the same questions in the same order,
// which lets the results be compared entry by entry.
Seen look(const st::Structure& s, const std::vector<std::string>& names) {
  Seen out;
  in::Inspector inspector(s);
  out.pages = inspector.page_ids();
  // The cap applies to the font lookups alone; out.pages keeps the full list of ids.
  for (std::size_t i = 0; i < out.pages.size() && i < MAX_PAGES; ++i) {
    auto fonts = s.get_page_fonts(out.pages[i]);
    if (!fonts) {
      // An error is recorded as an entry of its own, so the two sources have to fail on the same
      // page with the same message to agree.
      out.fonts.push_back("page " + std::to_string(i) + ": " + fonts.error().message());
      continue;
    }
    for (const auto& [name, dict] : *fonts) {
      const st::Object* base = dict->get("BaseFont");
      // The conditional yields a temporary, and binding it to a const reference keeps it alive to
      // the end of the loop body. Without a /BaseFont it is a default object, and the entry ends
      // in "-".
      const st::Object& b = base ? inspector.resolve(*base) : st::Object();
      out.fonts.push_back(std::to_string(i) + " " + name + "=" +
                          (b.as_name() ? b.as_name()->bytes : "-"));
    }
  }
  for (const auto& n : names) {
    // The name is wrapped as a string object, so the lookup takes the path a named destination in
    // the file would take.
    out.dests.push_back(n + " " + dest_text(inspector.dest(st::Object(st::String{n}), 0)));
  }
  if (auto cat = s.catalog()) {
    if (const st::Object* outlines = (*cat)->get("Outlines")) {
      // The first level of the outline, by /Dest or a GoTo action's /D.
      const st::Dict* o = inspector.dict(*outlines);
      const st::Object* item = o ? o->get("First") : nullptr;
      // The bound of 200 items ends the walk when /Next leads back to an earlier item.
      for (int k = 0; item && k < 200; ++k) {
        const st::Dict* it = inspector.dict(*item);
        if (!it) break;
        // /Dest is preferred, and /D of the action is read only when there is none. An item with
        // neither still adds a "none" entry, so the numbering stays in step between the sources.
        const st::Object* d = it->get("Dest");
        if (!d) {
          if (const st::Object* a = it->get("A")) {
            if (const st::Dict* ad = inspector.dict(*a)) d = ad->get("D");
          }
        }
        out.dests.push_back("outline " + std::to_string(k) + " " +
                            (d ? dest_text(inspector.dest(*d, 0)) : "none"));
        item = it->get("Next");
      }
    }
    if (const st::Object* form = (*cat)->get("AcroForm")) {
      std::unordered_set<st::ObjId> visited;
      const st::Dict* f = inspector.dict(*form);
      const st::Object* list = f ? f->get("Fields") : nullptr;
      if (const st::Array* a = list ? inspector.resolve(*list).as_array() : nullptr) {
        for (const auto& node : *a) inspector.field(node, nullptr, out.fields, visited, 0);
      }
    }
  }
  return out;
}

// Compares both sides; gives false when either cannot read the bytes. With `sound_only`,
// a file our reader had to repair is not compared either: the two readers repair damage in
// their own ways (a rebuilt catalog on one side can be a broken one on the other), so only
// files that both read as written must agree.
bool compare(const std::string& pdf, const std::string& label,
             const std::optional<std::string>& password = std::nullopt, bool sound_only = false) {
  auto doc =
      folium_cos::document::Document::open_with_stream_limit(buffer(pdf), password, 256u << 20);
  if (!doc) return false;
  // The repairs have to be read before the document is moved into the lazy structure below.
  if (sound_only && !doc->repairs().empty()) return false;
  auto ours = st::LazyStructure::create(std::move(*doc));
  auto theirs = st::QpdfStructure::open(buffer(pdf), password);
  if (!ours || !theirs) return false;
  EXPECT_EQ((*ours)->encrypted(), (*theirs)->encrypted()) << label;
  in::Inspector names_from(**ours);
  // Both sides are asked for the names our side lists. One that qpdf's reading cannot resolve
  // shows up as "none" against a page on our side.
  auto names = dest_names(names_from);
  Seen a = look(**ours, names);
  Seen b = look(**theirs, names);
  // Asked after look() has gone through the file, because objects are converted as they are
  // reached and a failure may not show before then.
  if ((*ours)->conversion_failed()) return false;  // the inspection would use qpdf alone
  EXPECT_EQ(a.pages, b.pages) << label;
  EXPECT_EQ(a.fonts, b.fonts) << label;
  EXPECT_EQ(a.dests, b.dests) << label;
  EXPECT_EQ(a.fields.size(), b.fields.size()) << label;
  // A size mismatch above does not stop the test, so the loop stays within the shorter list and
  // still shows which fields differ.
  for (std::size_t i = 0; i < a.fields.size() && i < b.fields.size(); ++i) {
    EXPECT_EQ(a.fields[i], b.fields[i]) << label << " field " << i << " " << a.fields[i].name;
  }
  return true;
}

std::string sample() {
  auto b = PdfBuilder();
  b.obj(1,
        "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 40 0 R >> /Dests 41 0 R "
        "/Outlines 50 0 R /AcroForm << /Fields [60 0 R 62 0 R] >> >>");
  // The tree has two levels, which puts the pages in the order 3, 4, 5. /Resources sits on the
  // root, so pages 4 and 5 inherit it, while page 3 has its own: /F1 is Helvetica there and
  // Times-Roman on the other two.
  b.obj(2, "<< /Type /Pages /Kids [3 0 R 10 0 R] /Resources 20 0 R >>");
  b.obj(3,
        "<< /Type /Page /Parent 2 0 R /Annots [61 0 R] "
        "/Resources << /Font << /F1 21 0 R >> >> >>");
  b.obj(10, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] >>");
  b.obj(4, "<< /Type /Page /Parent 10 0 R >>");
  b.obj(5, "<< /Type /Page /Parent 10 0 R >>");
  b.obj(20, "<< /Font << /F1 22 0 R /F2 23 0 R >> >>");
  b.obj(21, "<< /Type /Font /BaseFont /Helvetica >>");
  b.obj(22, "<< /Type /Font /BaseFont /Times-Roman >>");
  b.obj(23, "<< /Type /Font /BaseFont /Courier >>");
  // "intro" is defined here and again in object 41 with another page, so the sources must agree on
  // which one wins. "end" reaches its array through a reference to a dictionary with /D.
  b.obj(40, "<< /Names [(intro) [4 0 R /XYZ 0 700 0] (end) 42 0 R] >>");
  b.obj(41, "<< /legacy [5 0 R /FitH 3] /intro [3 0 R /Fit] >>");
  b.obj(42, "<< /D [5 0 R /FitR 1 2 3 4] >>");
  b.obj(50, "<< /First 51 0 R >>");
  b.obj(51, "<< /Title (One) /Dest (intro) /Next 52 0 R >>");
  b.obj(52, "<< /Title (Two) /A << /S /GoTo /D [3 0 R /Fit] >> >>");
  b.obj(60, "<< /T (name) /FT /Tx /V (Ann\\351) /Kids [61 0 R] >>");
  b.obj(61, "<< /Subtype /Widget /Parent 60 0 R /Rect [0 0 100 20] >>");
  // Field and widget in one object, with its page given by /P; object 61, in contrast, is a
  // separate widget under field 60 and is found through the /Annots of page 3.
  b.obj(62, "<< /T (box) /FT /Btn /V /Yes /Rect [0 0 10 10] /P 5 0 R >>");
  return b.bytes();
}

TEST(StructureParity, HandWrittenFileReadsAlikeAsTableAndAsObjectStreams) {
  auto pdf = sample();
  ASSERT_TRUE(compare(pdf, "sample"));
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "in.pdf", pdf);
  // This setting packs objects into object streams, which also calls for a cross-reference stream,
  // so the second comparison covers the compressed layout that PdfBuilder does not write.
  auto r = folium_testing::run_tool(
      {"qpdf", "--object-streams=generate", (dir / "in.pdf").string(), (dir / "out.pdf").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(compare(folium_testing::read_file(dir / "out.pdf"), "sample with object streams"));
}

TEST(StructureParity, EncryptedFileReadsAlikeWithItsPassword) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "in.pdf", sample());
  for (const char* bits : {"128", "256"}) {
    auto out = dir / (std::string("enc") + bits + ".pdf");
    std::vector<std::string> argv{"qpdf", "--encrypt", "user", "owner", bits};
    // At 128 bits qpdf uses RC4 unless told to use AES, while 256 bits always means AES, so only
    // the first run needs the switch.
    if (std::string(bits) == "128") argv.push_back("--use-aes=y");
    argv.insert(argv.end(), {"--", (dir / "in.pdf").string(), out.string()});
    auto r = folium_testing::run_tool(argv);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto pdf = folium_testing::read_file(out);
    ASSERT_TRUE(compare(pdf, std::string("AES-") + bits, std::string("user"))) << bits;
    // compare() shows that both sides agree, not that they are right, so the file is opened once
    // more to check actual values.
    auto theirs = st::QpdfStructure::open(buffer(pdf), std::string("user"));
    ASSERT_TRUE(theirs.has_value());
    EXPECT_TRUE((*theirs)->encrypted());
    // The field value is a string: it must come out decrypted on both sides.
    auto fields = look(**theirs, {}).fields;
    // The two fields are "name" and "box". Object 61 has no /T of its own and counts as a widget
    // of "name", not as a third field.
    ASSERT_EQ(fields.size(), 2u);
    // The file stores the octal escape \351, the byte E9, which is é in PDF's text encoding and C3
    // A9 in UTF-8.
    EXPECT_EQ(fields[0].value, "Ann\xC3\xA9");
    auto wrong = st::QpdfStructure::open(buffer(pdf), std::string("nope"));
    ASSERT_FALSE(wrong.has_value());
    EXPECT_FALSE(wrong.error().message().empty());
  }
}

TEST(StructureParity, CorpusReadsAlikeOnBothSides) {
  auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t compared = 0;
  for (const auto& path : files) {
    // Files that had to be repaired, need a password or cannot be read by one side give false and
    // are not counted.
    if (compare(folium_testing::read_file(path), path.filename().string(), std::nullopt, true)) {
      ++compared;
    }
  }
  // Guards against a sweep that passes because nearly everything was skipped. With 5 files the
  // division gives 2, so at least 3 must have been compared.
  EXPECT_GT(compared, files.size() / 2);
  std::printf("compared %zu of %zu corpus files\n", compared, files.size());
}

}  // namespace
