// The object store: where objects are found, the cycle guard and /Length memo, object
// streams, the cache budgets, copies, edits and scans.

#include <gtest/gtest.h>

#include <folium/cos/document.hpp>

#include "folium/testing/buffers.hpp"
#include "document_fixtures.hpp"
#include "wanted_split.hpp"

namespace {

using folium_cos::CosError;
using namespace folium_cos::document;
using namespace folium_cos::object;
using namespace doc_fixtures;

Document open_ok(const std::string& s) {
  auto d = Document::open(folium_testing::buffer_of(s));
  EXPECT_TRUE(d.has_value()) << d.error().message();
  return std::move(*d);
}

std::vector<Obj> with_skeleton(std::vector<Obj> extra) {
  auto objs = skeleton();
  objs.insert(objs.end(), extra.begin(), extra.end());
  return objs;
}

std::string data_of(const Document& d, std::uint32_t n) {
  auto o = d.get(n);
  return o->as_stream() ? std::string(o->as_stream()->data.view()) : "<not a stream>";
}

// Data that a search for endstream would cut short: only a correct /Length reads it whole.
const std::string TRICKY = "0123456789endstream tail bytes";

TEST(DocumentStore, IndirectLengths) {
  std::string self = "<< /Length 5 0 R >>\nstream\nplain data\nendstream";
  auto d = open_ok(
      classic_pdf(with_skeleton({{4, 0, "<< /Length 6 0 R >>\nstream\n" + TRICKY + "\nendstream"},
                                 {5, 0, self},
                                 {6, 0, std::to_string(TRICKY.size())}}),
                  "/Root 1 0 R"));
  EXPECT_EQ(data_of(d, 4), TRICKY);
  EXPECT_EQ(d.get(4)->as_stream()->dict.integer("Length"),
            static_cast<std::int64_t>(TRICKY.size()));
  // Its own number as /Length: the nested load meets the cycle guard, the search decides.
  EXPECT_EQ(data_of(d, 5), "plain data");
}

TEST(DocumentStore, CycleGuardMessages) {
  auto d = open_ok(classic_pdf(with_skeleton({{4, 0, "(four)"}}), "/Root 1 0 R"));
  {
    LoadGuard g(4);
    auto r = d.try_get(4);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(),
              "syntax error at byte 0: reference cycle while loading object 4");
  }
  {
    std::vector<std::unique_ptr<LoadGuard>> guards;
    for (std::uint32_t n = 100; n < 132; ++n) guards.push_back(std::make_unique<LoadGuard>(n));
    auto r = d.try_get(4);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(),
              "syntax error at byte 0: reference cycle while loading object 4");
  }
  // Errors are not cached: outside the guards the object loads.
  EXPECT_EQ(d.get(4)->as_string()->bytes, "four");
}

TEST(DocumentStore, ThirtyThreeChainedLengthLoadsHitTheLimit) {
  // Streams 10..41 each take /Length from the next; 41's is the integer 42.
  std::vector<Obj> objs;
  for (std::uint32_t n = 10; n <= 41; ++n)
    objs.push_back(
        {n, 0,
         "<< /Length " + std::to_string(n + 1) + " 0 R >>\nstream\n" + TRICKY + "\nendstream"});
  objs.push_back({42, 0, std::to_string(TRICKY.size())});
  std::string file = classic_pdf(with_skeleton(objs), "/Root 1 0 R");

  auto direct = open_ok(file);
  EXPECT_EQ(data_of(direct, 41), TRICKY);  // one level deep: the integer resolves

  auto chained = open_ok(file);
  ASSERT_TRUE(chained.try_get(10).has_value());
  // Loading 10 nested 10..41 (32 loads); the 33rd, of 42, met the cycle guard, so 41
  // fell back to the endstream search.
  EXPECT_EQ(data_of(chained, 41), "0123456789");
}

TEST(DocumentStore, FindingObjects) {
  // A late header: every offset is 10 bytes short, found relative to the header.
  std::string body = classic_pdf(with_skeleton({{4, 0, "(late)"}}), "/Root 1 0 R");
  std::string late = std::string(10, '\n') + body;
  {
    // Keep the table where startxref says by fixing only startxref.
    uint64_t sx = startxref_of(body);
    std::string key = "startxref\n" + std::to_string(sx);
    late.replace(late.rfind(key), key.size(), "startxref\n" + std::to_string(sx + 10));
  }
  auto d = open_ok(late);
  EXPECT_TRUE(d.repairs().empty());
  EXPECT_EQ(d.header_offset, 10u);
  EXPECT_EQ(d.get(4)->as_string()->bytes, "late");

  // An offset into the wrong object: the last "4 0 obj" in the file wins.
  std::string out = "%PDF-1.4\n";
  auto offs = put_objects(
      out, with_skeleton({{4, 0, "(first four)"}, {5, 0, "(five)"}, {4, 0, "(last four)"}}));
  // put_objects keeps the last offset for 4; point 4 at 5 instead.
  offs[4] = offs[5];
  size_t xref_at = out.size();
  out += classic_table(offs, true) + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref_at) + "\n%%EOF\n";
  auto w = open_ok(out);
  EXPECT_EQ(w.get(4)->as_string()->bytes, "last four");
  EXPECT_EQ(w.get(5)->as_string()->bytes, "five");

  // No header anywhere: missing, every time (the header index serves each miss).
  std::string gone = classic_pdf(with_skeleton({{4, 0, "(x)"}}), "/Root 1 0 R");
  gone.replace(gone.find("4 0 obj"), 7, "4 0 job");
  auto g = open_ok(gone);
  for (int i = 0; i < 3; ++i) {
    auto r = g.try_get(4);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "object 4 is missing");
    EXPECT_TRUE(g.get(4)->is_null());
  }
}

TEST(DocumentStore, FreeAndUnknownNumbersAreNull) {
  auto d = open_ok(classic_pdf(with_skeleton({{4, 0, "(x)"}}), "/Root 1 0 R"));
  EXPECT_TRUE(d.get(0)->is_null());   // free entry
  EXPECT_TRUE(d.get(77)->is_null());  // unknown
  std::size_t cached = d.cached_objects();
  d.free(4, 0);
  EXPECT_TRUE(d.get(4)->is_null());  // free slot: not cached
  EXPECT_EQ(d.cached_objects(), cached);
}

// A dictionary is read through any way to it: in place, behind a reference, as a stream's
// dictionary; anything else, a free or unknown number and an absent entry give nothing.
TEST(DocumentStore, TheDictionaryOfAnEntry) {
  auto d = open_ok(classic_pdf(
      with_skeleton({{4, 0, "<< /Kind /Plain >>"}, {5, 0, stream_body("/Kind /Streamed", "data")},
                     {6, 0, "42"}, {7, 0, "8 0 R"}}),
      "/Root 1 0 R"));
  Dict inline_dict;
  inline_dict.set("Kind", Object::name("Inline"));
  Dict holder;
  const std::pair<const char*, std::uint32_t> refs[] = {{"Plain", 4}, {"Streamed", 5}, {"Number", 6},
                                                        {"Twice", 7}, {"Free", 0},     {"Unknown", 77}};
  for (const auto& [key, num] : refs) holder.set(key, ObjRef{num, 0});
  holder.set("Inline", inline_dict);
  const struct {
    const char* key;
    std::optional<std::string> kind;  // the dictionary's /Kind, or no dictionary
  } cases[] = {
      {"Plain", "Plain"}, {"Streamed", "Streamed"}, {"Inline", "Inline"}, {"Number", std::nullopt},
      // One reference is followed, not a chain of them.
      {"Twice", std::nullopt}, {"Free", std::nullopt}, {"Unknown", std::nullopt},
      {"Absent", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto found = d.dict(holder.get(c.key));
    ASSERT_EQ(found.has_value(), c.kind.has_value()) << c.key;
    if (c.kind) {
      EXPECT_EQ(found->name("Kind"), *c.kind) << c.key;
    }
    if (const Object* entry = holder.get(c.key)) {
      const auto by_value = d.dict(*entry);
      EXPECT_EQ(by_value.has_value(), found.has_value()) << c.key;
    }
  }
}

std::string objstm_file(const std::string& header_pairs, int n,
                        const std::string& first_extra = "") {
  std::string members = header_pairs;
  std::size_t first = members.size();
  members += "(member a) (member b) (member c)";
  std::string stm = stream_body(
      "/Type /ObjStm /N " + std::to_string(n) + " /First " + std::to_string(first) + first_extra,
      members);
  return stm;
}

TEST(DocumentStore, ObjectStreams) {
  // Members 20, 21 at offsets 0 and 11 of the data; the xref names index 5 (stale) for 21.
  std::string out = "%PDF-1.5\n";
  auto offs = put_objects(out, with_skeleton({{8, 0, objstm_file("20 0 21 11 ", 3)},
                                              {9, 0, objstm_file("30 0 ", 2000000)}}));
  size_t xs = out.size();
  std::string rows;
  auto row = [&](int t, std::uint32_t f2, int f3) {
    rows += std::string{char(t), char((f2 >> 8) & 255), char(f2 & 255), char(f3)};
  };
  for (std::uint32_t n = 0; n <= 9; ++n) {
    if (offs.count(n)) {
      row(1, static_cast<std::uint32_t>(offs[n].first), 0);
    } else {
      row(0, 0, 0);
    }
  }
  row(1, static_cast<std::uint32_t>(xs), 0);  // 10: this stream
  row(2, 8, 0);                               // 11: names stream 8, which has no member 11
  row(2, 8, 0);                               // 20
  row(2, 8, 5);                               // 21, with a stale index
  row(2, 9, 0);                               // 30
  out += "10 0 obj\n" +
         stream_body("/Type /XRef /W [1 2 1] /Index [0 12 20 2 30 1] /Size 31 /Root 1 0 R", rows) +
         "\nendobj\nstartxref\n" + std::to_string(xs) + "\n%%EOF\n";
  auto d = open_ok(out);
  EXPECT_TRUE(d.repairs().empty());
  EXPECT_EQ(d.get(20)->as_string()->bytes, "member a");
  EXPECT_EQ(d.get(21)->as_string()->bytes, "member b");  // found by number
  auto missing = d.try_get(11);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "object 11 is missing");
  auto stm = d.objstm(8);
  ASSERT_TRUE(stm.has_value());
  EXPECT_EQ((*stm)->entries.size(), 2u);  // /N 3 but two pairs
  auto big = d.objstm(9);
  ASSERT_TRUE(big.has_value());
  EXPECT_EQ((*big)->reserved, 1000000u);
  EXPECT_EQ(d.get(30)->as_string()->bytes, "member a");
  auto not_stream = d.objstm(3);
  ASSERT_FALSE(not_stream.has_value());
  EXPECT_EQ(not_stream.error().message(), "object 3 is missing");
}

// A skim reads a plain dictionary for the keys asked, where a load would read it (at its
// cross-reference entry, or in its object stream), and its whole reading is the object a
// load gives. Anything a load would read another way is left to the load.
TEST(DocumentStore, ASkimReadsOnlyWhatALoadReadsTheSameWay) {
  const std::vector<std::string_view> wanted = {"Type", "Parent"};
  const std::string page = "<< /Resources << /F << /A 1 >> >> /Type /Page /Parent 2 0 R /Z (z) >>";
  const auto check = [&](const Document& d, std::uint32_t num, const std::string& what) {
    auto skim = d.skim(num, wanted);
    ASSERT_TRUE(skim) << what;
    EXPECT_EQ(skim->entries(wanted).size(), 2u) << what;
    EXPECT_EQ(skim->entries(wanted).name("Type"), "Page") << what;
    EXPECT_EQ(skim->entries(wanted).reference("Parent"), (ObjRef{2, 0})) << what;
    EXPECT_EQ(skim->other_keys(), (std::vector<std::string_view>{"Resources", "Z"})) << what;
    EXPECT_TRUE(skim->has_other("Z") && !skim->has_other("Type") && !skim->has_other("")) << what;
    EXPECT_EQ(skim->deepest, 3u) << what;
    auto whole = skim->whole();
    ASSERT_TRUE(whole) << what;
    EXPECT_EQ(*whole, *d.get(num)) << what;
    // Read now, it is at hand: a skim has nothing to save.
    EXPECT_FALSE(d.skim(num, wanted)) << what;
  };

  auto d = open_ok(classic_pdf(
      with_skeleton({{4, 0, page}, {5, 0, stream_body("/Type /Page", "x")}, {6, 0, "(text)"}}),
      "/Root 1 0 R"));
  check(d, 4, "file object");
  EXPECT_FALSE(d.skim(5, wanted));   // a stream
  EXPECT_FALSE(d.skim(6, wanted));   // no dictionary
  EXPECT_FALSE(d.skim(77, wanted));  // no entry
  Document edited = open_ok(classic_pdf(with_skeleton({{4, 0, page}}), "/Root 1 0 R"));
  edited.set(4, 0, Object(Dict{}));
  EXPECT_FALSE(edited.skim(4, wanted));

  // An entry pointing at another object's header: the load searches, the skim declines.
  std::string out = "%PDF-1.4\n";
  auto offs = put_objects(out, with_skeleton({{4, 0, page}, {5, 0, "<< /Type /Page >>"}}));
  offs[4] = offs[5];
  const size_t xref_at = out.size();
  out += classic_table(offs, true) + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref_at) + "\n%%EOF\n";
  auto moved = open_ok(out);
  EXPECT_FALSE(moved.skim(4, wanted));
  EXPECT_EQ(moved.get(4)->as_dict()->name("Type"), "Page");

  auto members = open_ok(stream_form_pdf(skeleton(), {{4, 0, page}}, 1, "/Root 1 0 R"));
  check(members, 4, "object stream member");
}

// Page objects as file objects and as members of an object stream are skimmed for the page
// walk's keys as a load reads them: the kept entries are the loaded dictionary's under those
// keys, the other keys are its others in order, and a broken page is left to the load.
TEST(DocumentStore, PagesSkimmedFromFilesAndObjectStreamsReadAsLoaded) {
  const std::vector<std::string_view> wanted = {"Type",     "Parent",  "Kids",   "Count",
                                                "MediaBox", "CropBox", "Rotate", "UserUnit",
                                                "Annots",   "Contents"};
  const std::vector<std::string> pages = {
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 9 0 R >>",
      "<</Type/Page/Parent 2 0 R/MediaBox[0 0 595.276 841.89]/Resources<</Font<</F1 4 0 R>>>>>>",
      "<< /MediaBox 7 0 R /CropBox [-5 -5.5 600 800] /Rotate -90 /UserUnit 1.5 /Type /Page >>",
      "<< /Type % comment\n /Page /Parent 2 % c\n 0 R /Annots [10 0 R 11 0 R] /Z (a\\)) >>",
      "<< /Type /P#61ge /MediaBox [0 0 1 1] /MediaBox [1 1 2 2] /Q <41> /Kids >>",
      "<< /Type /Page /Resources << /X << /Im0 5 0 R >> /ProcSet [/PDF /ImageC] >> /Rotate 1e3 >>",
      "<< /Type /Page /MediaBox [0 0 612 792 >>",
  };
  std::vector<Obj> objects, members;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    objects.push_back({static_cast<std::uint32_t>(10 + i), 0, pages[i]});
    members.push_back({static_cast<std::uint32_t>(10 + i), 0, pages[i]});
  }
  const Document files = open_ok(classic_pdf(with_skeleton(objects), "/Root 1 0 R"));
  const Document streams = open_ok(stream_form_pdf(skeleton(), members, 3, "/Root 1 0 R"));
  for (const auto* d : {&files, &streams}) {
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const auto num = static_cast<std::uint32_t>(10 + i);
      const std::string what = pages[i] + (d == &files ? " as a file object" : " in a stream");
      const Document judge = d->clone();
      const auto skim = d->skim(num, wanted);
      if (i + 1 == pages.size()) {
        // The broken one is left to the load, which salvages what it can of a file object.
        EXPECT_FALSE(skim) << what;
        continue;
      }
      ASSERT_TRUE(skim) << what;
      const auto loaded = judge.try_get(num);
      const Dict* dict = loaded && *loaded ? (*loaded)->as_dict() : nullptr;
      ASSERT_TRUE(dict) << what;
      const auto expected = cos_tests::split_wanted<std::string_view>(*dict, wanted);
      EXPECT_EQ(skim->entries(wanted), expected.kept) << what;
      EXPECT_EQ(skim->other_keys(), expected.others) << what;
      const auto whole = skim->whole();
      ASSERT_TRUE(whole) << what;
      EXPECT_EQ(*whole, **loaded) << what;
    }
  }
}

// The member list of an object stream reads as its numbers and offsets are read as objects:
// plain pairs, pairs across comments and odd white space, and the list ending where a pair
// is no two integers (a reference, a real, the end) or the count is reached.
TEST(DocumentStore, ObjectStreamMemberListsReadAsObjects) {
  struct Case {
    std::string header;
    int n;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> members;  // offsets from /First
  };
  const Case cases[] = {
      {"20 0 21 11 22 22 ", 3, {{20, 0}, {21, 11}, {22, 22}}},
      {"20 0 21 11 22 22 ", 2, {{20, 0}, {21, 11}}},
      {"20 0\r\n21\f11\t22\n22 ", 3, {{20, 0}, {21, 11}, {22, 22}}},
      {"20 % the first\n0 21 % next\r11 ", 2, {{20, 0}, {21, 11}}},
      {"20 0 21 11 R 22 22 ", 3, {{20, 0}}},
      {"20 0 R 21 11 ", 2, {}},
      {"20 0 21 % then R\n R ", 2, {}},
      {"20 0 21 1.5 ", 2, {{20, 0}}},
      {"20 0 21 +11 -22 0 ", 3, {{20, 0}, {21, 11}, {0, 0}}},
      {"20 0 21 11x 22 22 ", 3, {{20, 0}}},
      {"20 0 4294967296 0 R 5 5 ", 3, {{20, 0}, {0, 0}}},
      {"20 0 21", 2, {{20, 0}}},
      {"1234567890123456789 0 21 11 ", 2, {{1234567890123456789ULL & 0xFFFFFFFFu, 0}, {21, 11}}},
  };
  for (const auto& c : cases) {
    const auto d = open_ok(classic_pdf(with_skeleton({{8, 0, objstm_file(c.header, c.n)}}),
                                       "/Root 1 0 R"));
    const auto stm = d.objstm(8);
    ASSERT_TRUE(stm.has_value()) << c.header;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> expected;
    for (const auto& [num, off] : c.members) expected.emplace_back(num, c.header.size() + off);
    EXPECT_EQ((*stm)->entries, expected) << c.header;
  }
}

// Skims keep only the last few object streams they parsed, and an open lets go of the ones
// its page walk met: what was skimmed from them reads whole as a load reads it, the members
// of one stream share its data decoded again, the catalog's stream stays, and a stream's
// size is told as its parse tells it, errors included, under a lower limit and after an edit
// of its number.
TEST(DocumentStore, ObjectStreamsLetGoAreReadAgainTheSame) {
  const std::vector<std::string_view> wanted = {"Type"};
  // Two members a stream: 6 holds the catalog and the tree, 7 pages 3 and 4, 8 page 5.
  const std::string file =
      stream_form_pdf({},
                      {{1, 0, "<< /Type /Catalog /Pages 2 0 R >>"},
                       {2, 0, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"},
                       {3, 0, "<< /Type /Page /Parent 2 0 R /Z [1 (two) << /Three 3 >>] >>"},
                       {4, 0, "<< /Type /Page /Parent 2 0 R /Rotate 90 /Y (y) >>"},
                       {5, 0, "<< /Type /Page /Parent 2 0 R /X /Name >>"}},
                      2, "/Root 1 0 R");
  const Document fresh = open_ok(file);
  const auto size_of = [&](std::uint32_t n) -> std::uint64_t {
    auto stm = fresh.objstm(n);
    return stm && (*stm)->data ? (*stm)->data->size() : 0;
  };
  ASSERT_GT(size_of(7), 0u);

  Document d = open_ok(file);
  std::vector<std::pair<std::uint32_t, Skimmed>> skims;
  for (const std::uint32_t n : {3u, 4u, 5u}) {
    auto skim = d.skim(n, wanted);
    ASSERT_TRUE(skim) << n;
    skims.emplace_back(n, std::move(*skim));
  }
  // The skims left the cache with the catalog's stream alone; a load takes its stream in.
  EXPECT_EQ(d.cached_object_streams(), 1u);
  ASSERT_TRUE(d.try_get(4).has_value());
  EXPECT_EQ(d.cached_object_streams(), 2u);
  d.release_object_streams();
  EXPECT_EQ(d.cached_object_streams(), 1u);
  for (const auto& [n, skim] : skims) {
    auto whole = skim.whole();
    ASSERT_TRUE(whole) << n;
    EXPECT_EQ(*whole, *fresh.get(n)) << n;
  }
  ASSERT_EQ(skims[0].second.stream, skims[1].second.stream);
  const auto first = skims[0].second.stream->data();
  const auto again = skims[1].second.stream->data();
  ASSERT_TRUE(first && again);
  EXPECT_EQ(*first, *again);
  EXPECT_NE(skims[1].second.stream, skims[2].second.stream);

  struct Case {
    const char* what;
    std::uint32_t num;
    std::uint64_t limit;
    bool edited;
  };
  const std::vector<Case> cases = {
      {"a stream let go", 7, FULL_DECODE_LIMIT, false},
      {"the catalog's stream, kept", 6, FULL_DECODE_LIMIT, false},
      {"a limit it just fits", 7, size_of(7), false},
      {"a limit a byte short", 7, size_of(7) - 1, false},
      {"its number edited into a dictionary", 7, FULL_DECODE_LIMIT, true},
      {"a number that is no stream", 3, FULL_DECODE_LIMIT, false},
      {"a number without an entry", 77, FULL_DECODE_LIMIT, false},
  };
  for (const Case& c : cases) {
    d.release_object_streams();
    const auto prepare = [&](Document doc) {
      doc.decode_limit = c.limit;
      if (c.edited) doc.set(c.num, 0, Object(Dict{}));
      return doc;
    };
    const Document shared = prepare(d.clone());
    const Document judge = prepare(open_ok(file));
    const auto told = shared.objstm_size(c.num);
    const auto parsed = judge.objstm(c.num);
    ASSERT_EQ(told.has_value(), parsed.has_value()) << c.what;
    if (told) {
      EXPECT_EQ(*told, (*parsed)->data->size()) << c.what;
    } else {
      EXPECT_EQ(told.error().message(), parsed.error().message()) << c.what;
    }
  }
}

// Pages that take turns between ten object streams are skimmed with each stream parsed
// once: the members of one stream share its data however many other streams come between.
TEST(DocumentStore, SkimsOfPagesTakingTurnsBetweenStreamsParseEachStreamOnce) {
  constexpr std::uint32_t STREAMS = 10, EACH = 3, FIRST = 4;
  std::vector<Obj> members;
  for (std::uint32_t s = 0; s < STREAMS; ++s)
    for (std::uint32_t k = 0; k < EACH; ++k)
      members.push_back({FIRST + s + k * STREAMS, 0,
                         "<< /Type /Page /Parent 2 0 R /K " + std::to_string(s) + " >>"});
  const Document d = open_ok(stream_form_pdf(skeleton(), members, EACH, "/Root 1 0 R"));
  std::map<std::uint32_t, SharedObjStmData> first_seen;
  for (std::uint32_t page = 0; page < STREAMS * EACH; ++page) {
    const std::vector<std::string_view> wanted = {"K"};
    auto skim = d.skim(FIRST + page, wanted);
    ASSERT_TRUE(skim) << page;
    const auto stream = static_cast<std::uint32_t>(*skim->entries(wanted).get("K")->as_int());
    ASSERT_EQ(stream, page % STREAMS);
    auto [at, fresh] = first_seen.try_emplace(stream, skim->stream);
    if (!fresh) {
      EXPECT_EQ(at->second, skim->stream) << page;
    }
  }
  EXPECT_EQ(d.cached_object_streams(), 0u);
}

TEST(DocumentStore, CacheBudgets) {
  std::vector<Obj> objs;
  for (std::uint32_t n = 4; n < 4 + 1030; ++n)
    objs.push_back({n, 0, "(small " + std::to_string(n) + ")"});
  objs.push_back({2000, 0, "(" + std::string(300000, 'x') + ")"});
  auto d = open_ok(classic_pdf(with_skeleton(objs), "/Root 1 0 R"));
  auto baseline = d.cached_objects();
  std::uint32_t n = 4;
  while (d.cached_objects() < 1024) d.get(n++);
  auto kept = d.get(4);
  EXPECT_EQ(kept.get(), d.get(4).get());  // cached: the same handle
  auto fresh = d.get(n);
  EXPECT_EQ(d.cached_objects(), 1u);  // only the new object stays
  EXPECT_EQ(fresh.get(), d.get(n).get());
  EXPECT_NE(kept.get(), d.get(4).get());  // read again
  EXPECT_EQ(*kept, *d.get(4));
  (void)baseline;

  // One large string in a small cache keeps every entry.
  auto e = open_ok(classic_pdf(with_skeleton(objs), "/Root 1 0 R"));
  for (std::uint32_t k = 4; k < 14; ++k) e.get(k);
  std::size_t before = e.cached_objects();
  e.get(2000);
  EXPECT_EQ(e.cached_objects(), before + 1);
}

TEST(DocumentStore, AnObjectHandedBackIsFoundWithoutParsingButNeverHidesAnEdit) {
  std::vector<Obj> objs;
  for (std::uint32_t n = 4; n < 4 + 1030; ++n)
    objs.push_back({n, 0, "(small " + std::to_string(n) + ")"});
  auto d = open_ok(classic_pdf(with_skeleton(objs), "/Root 1 0 R"));
  auto held = d.get(4);
  for (std::uint32_t n = 5; d.get(4).get() == held.get(); ++n) d.get(n);  // 4 let go
  d.remember_loaded(4, held);
  EXPECT_EQ(d.get(4).get(), held.get());

  d.set(5, 0, PdfString{"edited five", false});
  d.remember_loaded(5, held);
  EXPECT_EQ(d.get(5)->as_string()->bytes, "edited five");
  d.remember_loaded(6, nullptr);
  EXPECT_EQ(d.get(6)->as_string()->bytes, "small 6");
}

TEST(DocumentStore, ClonesShareCachesButNotEdits) {
  auto d = open_ok(classic_pdf(with_skeleton({{4, 0, "(four)"}}), "/Root 1 0 R"));
  Document copy = d.clone();
  copy.set(4, 0, PdfString{"copy's four", false});
  d.set(4, 0, PdfString{"original's four", false});
  EXPECT_EQ(copy.get(4)->as_string()->bytes, "copy's four");
  EXPECT_EQ(d.get(4)->as_string()->bytes, "original's four");
  copy.note_repair("a note of the copy");
  EXPECT_TRUE(d.repairs().empty());
  EXPECT_EQ(copy.repairs().size(), 1u);
  auto p = d.get(3);
  EXPECT_EQ(p.get(), copy.get(3).get());  // one shared cache
  EXPECT_TRUE(d.source_identity() == copy.source_identity());
  EXPECT_FALSE(d.source_identity() == Document::new_empty().source_identity());
}

TEST(DocumentEdits, SlotsAndNumbers) {
  auto objs = with_skeleton({{5, 0, "(five)"}, {12, 0, "(twelve)"}});
  std::string f = classic_pdf(objs, "/Root 1 0 R");
  f.replace(f.find("/Size 13"), 8, "/Size 40");
  auto d = open_ok(f);
  EXPECT_EQ(d.add(Object(1)), (ObjRef{40, 0}));
  d.set(100, 0, Object(2));
  EXPECT_EQ(d.add(Dict()), (ObjRef{101, 0}));

  d.free(5, 0);
  EXPECT_EQ(d.generation(5), 1);
  EXPECT_TRUE(d.is_edited(5));
  EXPECT_TRUE(d.get(5)->is_null());
  d.free(12, 65535);
  EXPECT_EQ(d.generation(12), 65535);
  EXPECT_EQ(d.modified_objects(), (std::vector<std::uint32_t>{5, 12, 40, 100, 101}));
  EXPECT_EQ(d.object_numbers(), (std::vector<std::uint32_t>{1, 2, 3, 40, 100, 101}));

  auto not_dict = d.update_dict(100, 0, [](Dict& x) { x.set("A", 1); });
  ASSERT_FALSE(not_dict.has_value());
  EXPECT_EQ(not_dict.error().message(), "object 100 0 R is not a dictionary");
  d.set(7, 0, folium_cos::object::Array{});
  auto arr = d.update_dict(3, 0, [](Dict& x) { x.set("Rotate", 90); });
  ASSERT_TRUE(arr.has_value());
  EXPECT_EQ(d.dict(*d.get(3))->integer("Rotate"), 90);
  std::size_t slots = d.slots.size();
  auto array_case = d.update_dict(7, 0, [](Dict&) {});
  EXPECT_FALSE(array_case.has_value());
  EXPECT_EQ(d.slots.size(), slots);
}

TEST(DocumentEdits, AdoptCopiesOnlySmallForeignRanges) {
  auto d =
      open_ok(classic_pdf(with_skeleton({{4, 0, stream_body("", "file data")}}), "/Root 1 0 R"));
  auto foreign = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(1000, 'z'));
  Stream s;
  s.data = folium_cos::bytes::Bytes(foreign, 10, 20);
  Object adopted = d.adopt(s);
  EXPECT_NE(adopted.as_stream()->data.buf, foreign);
  EXPECT_EQ(adopted.as_stream()->data.start, 0u);
  EXPECT_EQ(adopted.as_stream()->data.end, 10u);
  EXPECT_EQ(adopted.as_stream()->data.buf->size(), 10u);
  Stream whole;
  whole.data = folium_cos::bytes::Bytes::whole(foreign);
  EXPECT_EQ(d.adopt(whole).as_stream()->data.buf, foreign);
  Object own = *d.get(4);
  EXPECT_EQ(d.adopt(own).as_stream()->data.buf, d.source());
}

TEST(DocumentEdits, EqualLargeStreamKeepsTheStoredCopy) {
  auto d = open_ok(classic_pdf(skeleton(), "/Root 1 0 R"));
  const auto stream_of = [](std::size_t size, char fill, const char* key) {
    Dict dict;
    dict.set(key, 1);
    return Object(Stream::from_raw(dict, std::vector<std::uint8_t>(size, fill)));
  };
  const std::size_t large = std::size_t{1} << 16;
  d.set(9, 0, stream_of(large, 'a', "A"));
  const auto stored = d.slots.at(9).object;
  Document later = d.clone();
  later.set(9, 0, stream_of(large, 'a', "A"));
  // The copy kept for the earlier state and the later one share one object.
  EXPECT_EQ(later.slots.at(9).object, stored);
  // Anything that differs is stored: bytes, dictionary, generation, or a small stream.
  struct Case {
    const char* what;
    Object obj;
    std::uint16_t gen;
  };
  std::vector<Case> cases;
  cases.push_back({"bytes", stream_of(large, 'b', "A"), 0});
  cases.push_back({"dictionary", stream_of(large, 'a', "B"), 0});
  cases.push_back({"generation", stream_of(large, 'a', "A"), 1});
  for (auto& c : cases) {
    Document other = d.clone();
    other.set(9, c.gen, c.obj);
    EXPECT_NE(other.slots.at(9).object, stored) << c.what;
    EXPECT_EQ(*other.get(9), c.obj) << c.what;
    EXPECT_EQ(other.generation(9), c.gen) << c.what;
  }
  d.set(10, 0, stream_of(16, 'a', "A"));
  const auto small = d.slots.at(10).object;
  d.set(10, 0, stream_of(16, 'a', "A"));
  EXPECT_NE(d.slots.at(10).object, small);
  EXPECT_EQ(*d.slots.at(10).object, *small);
}

TEST(DocumentEdits, NewEmpty) {
  auto d = Document::new_empty();
  EXPECT_EQ(d.object_numbers(), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(d.root(), (ObjRef{2, 0}));
  EXPECT_EQ(d.next_number, 3u);
  EXPECT_EQ(d.version, "1.7");
  EXPECT_EQ(d.dict(*d.get(2))->name("Type"), "Catalog");
  EXPECT_TRUE(d.revisions().empty());
}

TEST(DocumentScan, ReaderKeepsItsBudgetAndTheDocumentsCacheAlone) {
  std::vector<Obj> objs;
  for (std::uint32_t n = 4; n < 204; ++n) objs.push_back({n, 0, "[" + std::to_string(n) + "]"});
  auto d = open_ok(classic_pdf(with_skeleton(objs), "/Root 1 0 R"));
  d.set(10, 0, PdfString{"edited", false});
  std::size_t before = d.cached_objects();
  auto reader = d.object_reader();
  for (std::uint32_t n = 1; n < 204; ++n) {
    ASSERT_TRUE(reader.try_get(n).has_value());
    EXPECT_LE(reader.document().cached_objects(), 127u);
  }
  EXPECT_EQ(d.cached_objects(), before);

  std::vector<std::uint32_t> seen;
  for (const auto& item : d.scan_objects()) {
    seen.push_back(item.ref.num);
    if (item.ref.num == 10) {
      EXPECT_EQ(item.object->as_string()->bytes, "edited");
    }
    if (item.ref.num == 50) {
      EXPECT_EQ((*item.object->as_array())[0], Object(50));
    }
  }
  EXPECT_EQ(seen, d.object_numbers());
  auto original = d.scan_original_objects_subset({10, 11});
  auto first = original.next();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ((*first->object->as_array())[0], Object(10));
  auto subset = d.scan_objects_subset({10});
  EXPECT_EQ(subset.next()->object->as_string()->bytes, "edited");
}

// The reader's byte budget holds however its loads come: new objects one at a time, the
// same object again (a hit), and a stream whose length is an object of its own (two
// entries cached by one load). Each string keeps a mebibyte alive, so no more than eight
// of them, beside the stream and its length, may stay cached at once.
TEST(DocumentScan, ReaderKeepsItsByteBudgetLoadByLoad) {
  constexpr std::size_t MIB = 1048576;
  const std::string big(MIB, 'a');
  std::vector<Obj> objs;
  for (std::uint32_t n = 4; n < 16; ++n) objs.push_back({n, 0, "(" + big + ")"});
  objs.push_back({16, 0, "<< /Length 17 0 R >>\nstream\nabcd\nendstream"});
  objs.push_back({17, 0, "4"});
  auto d = open_ok(classic_pdf(with_skeleton(objs), "/Root 1 0 R"));
  auto reader = d.object_reader();
  std::size_t most = 0;
  for (const std::uint32_t n : {4u, 5u, 5u, 6u, 16u, 7u, 8u, 8u, 9u, 10u, 11u, 12u, 4u, 13u, 14u, 15u}) {
    auto got = reader.try_get(n);
    ASSERT_TRUE(got.has_value()) << n;
    most = std::max(most, reader.document().cached_objects());
    EXPECT_LE(reader.document().cached_objects(), 10u) << "after object " << n;
  }
  // The budget lets several stay: it is not kept by emptying the cache at every load.
  EXPECT_GE(most, 5u);
}

TEST(DocumentEdits, AddAfterTheLastNumberNeverOverwrites) {
  std::string out = "%PDF-1.4\n";
  auto offs = put_objects(out, with_skeleton({{4294967295u, 0, "(last)"}}));
  std::size_t xref_at = out.size();
  out += classic_table(offs, true) + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref_at) + "\n%%EOF\n";
  auto d = open_ok(out);
  EXPECT_EQ(d.next_number, 4294967295u);
  EXPECT_EQ(d.add(Object(1)), (ObjRef{4, 0}));
  EXPECT_EQ(d.add(Object(2)), (ObjRef{5, 0}));
  EXPECT_EQ(d.get(4294967295u)->as_string()->bytes, "last");
}

TEST(DocumentStore, ObjectStreamBudget) {
  std::vector<Obj> members;
  for (std::uint32_t n = 10; n < 10 + 1100; ++n)
    members.push_back({n, 0, "(member " + std::to_string(n) + ")"});
  auto d = open_ok(stream_form_pdf(skeleton(), members, 1, "/Root 1 0 R"));
  EXPECT_TRUE(d.repairs().empty());
  for (std::uint32_t n = 10; n < 10 + 1024; ++n)
    ASSERT_EQ(d.get(n)->as_string()->bytes, "member " + std::to_string(n));
  EXPECT_EQ(d.cached_object_streams(), 1024u);
  EXPECT_EQ(d.get(1034)->as_string()->bytes, "member 1034");
  EXPECT_EQ(d.cached_object_streams(), 1u);  // all but the stream just read went

  // The scan's reader keeps at most 127 streams whenever it returns.
  auto reader = d.object_reader();
  for (std::uint32_t n = 10; n < 10 + 300; ++n) {
    ASSERT_EQ(reader.get(n)->as_string()->bytes, "member " + std::to_string(n));
    EXPECT_LE(reader.document().cached_object_streams(), 127u);
  }
}

}  // namespace
