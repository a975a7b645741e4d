// Refreshing documents after changes, the display bytes, the comment list and the view
// settings that need a new render pool.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

#include "folium/annot/annot.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/signing.hpp"
#include "folium/model/pages.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/sign/keys.hpp"
#include "folium/sign/x509.hpp"
#include "folium/engine/open_warning.hpp"
#include "folium/engine/reads.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace {

// A session that counts the render pools it builds with workers.
struct Counting {
  Session s = test_session();
  std::shared_ptr<int> pools = std::make_shared<int>(0);
  Counting() {
    auto count = pools;
    s.faults.processors = [count] {
      ++*count;
      return 2u;
    };
  }
};

TEST(RefreshInfo, TitleChangeAppendsOneUpdateAndKeepsThePool) {
  Counting c;
  const std::string pdf = simple_pdf();
  Document& doc = *c.s.get_mut(open_ok(c.s, pdf));
  const Buffer shown = doc.display_bytes;
  const int before = *c.pools;
  store_changes::set_info(doc.editor->store, "Title", "New title");
  ASSERT_TRUE(Steps::refresh_scoped(c.s, doc, Scope::Info).has_value());
  EXPECT_EQ(doc.info.title, std::optional<std::string>("New title"));
  EXPECT_EQ(*c.pools, before);          // no new pool
  EXPECT_EQ(doc.display_bytes, shown);  // pages unchanged
  const std::string now = text_of(doc.bytes);
  EXPECT_EQ(now.compare(0, pdf.size(), pdf), 0);
  EXPECT_EQ(revisions(now), revisions(pdf) + 1);
  EXPECT_EQ(doc.info.file_size, now.size());

  const std::pair<const char*, std::optional<std::string>> titles[] = {
      {"   ", std::nullopt}, {"\t Padded \n", "Padded"}, {"", std::nullopt}};
  for (const auto& [raw, want] : titles) {
    store_changes::set_info(doc.editor->store, "Title", raw);
    ASSERT_TRUE(Steps::refresh_scoped(c.s, doc, Scope::Info).has_value());
    EXPECT_EQ(doc.info.title, want) << '"' << raw << '"';
  }
  FOLIUM_REQUIRE_TOOL("qpdf");
  EXPECT_EQ(qpdf_check(text_of(doc.bytes)), "");
}

TEST(RefreshFull, NoChangesReuseTheBytesTheStoreWasReadFrom) {
  Session s = test_session();
  Document& doc = *s.get_mut(open_ok(s, simple_pdf()));
  const Buffer original = doc.bytes;
  ASSERT_TRUE(Steps::refresh(s, doc).has_value());
  EXPECT_EQ(doc.bytes, original);  // the same buffer
  EXPECT_EQ(doc.display_bytes, original);
  for (Scope scope : {Scope::Info, Scope::Comments, Scope::Fields, Scope::Content}) {
    ASSERT_TRUE(Steps::refresh_scoped(s, doc, scope).has_value());
    EXPECT_EQ(doc.bytes, original);
  }
  EXPECT_FALSE(doc.pool.is_inline());
}

TEST(RefreshFull, RotationShowsInTheSummary) {
  Session s = test_session();
  Document& doc = *s.get_mut(open_ok(s, simple_pdf(3)));
  store_changes::rotate_pages(doc.editor->store, {0, 2}, 90);
  doc.warnings = {OpenWarning::passed("kept warning").warning()};
  doc.info_stale = true;
  ASSERT_TRUE(Steps::refresh(s, doc).has_value());
  EXPECT_EQ(doc.info.pages[0].rotation, 90);
  EXPECT_EQ(doc.info.pages[1].rotation, 0);
  EXPECT_EQ(doc.info.pages[2].rotation, 90);
  EXPECT_FALSE(doc.info_stale);
  EXPECT_NE(std::find(doc.info.warnings.begin(), doc.info.warnings.end(),
                      OpenWarning::passed("kept warning").warning()),
            doc.info.warnings.end());
  FOLIUM_REQUIRE_TOOL("qpdf");
  EXPECT_EQ(qpdf_check(text_of(doc.bytes)), "");
}

// Turning pages reads only those pages again; the summary still equals a full reading of
// the new bytes. Any other change, or a summary patched since its last full reading, is
// read in full, and so is everything when the partial reading gives nothing.
TEST(RefreshFull, TurnedPagesAreReadAgainAndTheRestKept) {
  Session s = test_session();
  auto full = std::make_shared<int>(0);
  auto partial_refused = std::make_shared<bool>(false);
  s.faults.read_gate = [full, partial_refused](
                           const ReadAsk& ask) -> std::optional<folium_render::OpenError> {
    if (ask.kind == ReadKind::Summary) ++*full;
    if (ask.kind == ReadKind::ReinspectPages && *partial_refused)
      return folium_render::OpenError::of(folium_render::OpenError::Kind::NotAPdf);
    return std::nullopt;
  };
  const DocId id = open_ok(s, simple_pdf(3));
  Document& doc = *s.get_mut(id);
  doc.warnings = {OpenWarning::passed("kept warning").warning()};
  const auto expect_full_reading = [&](const char* step) {
    auto read = inspect_summary(doc.bytes, doc.password, nullptr, nullptr);
    ASSERT_TRUE(read.has_value()) << step;
    note_warnings(read->warnings, doc.warnings);
    EXPECT_EQ(doc.info, *read) << step;
  };

  *full = 0;
  store_changes::rotate_pages(doc.editor->store, {1}, 90);
  ASSERT_TRUE(Steps::refresh(s, doc).has_value());
  EXPECT_EQ(*full, 0);
  EXPECT_EQ(doc.info.pages[1].rotation, 90);
  expect_full_reading("turned");

  store_changes::add_annotation(doc.editor->store, 2, "Text", "note");
  ASSERT_TRUE(Steps::refresh(s, doc).has_value());
  EXPECT_EQ(*full, 1);
  EXPECT_EQ(doc.info.annotations.size(), 1u);
  expect_full_reading("commented");

  ASSERT_TRUE(Steps::refresh_scoped(s, doc, Scope::Comments).has_value());
  store_changes::rotate_pages(doc.editor->store, {0}, 180);
  ASSERT_TRUE(Steps::refresh(s, doc).has_value());
  EXPECT_EQ(*full, 2);
  expect_full_reading("after a patched summary");

  *partial_refused = true;
  store_changes::rotate_pages(doc.editor->store, {2}, 270);
  ASSERT_TRUE(Steps::refresh(s, doc).has_value());
  EXPECT_EQ(*full, 3);
  EXPECT_EQ(doc.info.pages[2].rotation, 270);
  expect_full_reading("partial reading refused");

  // Undoing a turn goes back to a summary read from the bytes of the restored store.
  *partial_refused = false;
  ASSERT_TRUE(s.apply(id, Edit::RotatePages{{0}, 270}));  // turned on from 180
  EXPECT_EQ(doc.info.pages[0].rotation, 90);
  ASSERT_TRUE(s.undo(id));
  EXPECT_EQ(*full, 3);
  EXPECT_EQ(doc.info.pages[0].rotation, 180);
  expect_full_reading("undone");
}

TEST(RefreshFull, FailureKeepsThePreviousStateWithAWorkingPool) {
  Session s = test_session();
  Document& doc = *s.get_mut(open_ok(s, simple_pdf(2)));
  store_changes::set_info(doc.editor->store, "Title", "Before");
  ASSERT_TRUE(Steps::refresh(s, doc).has_value());
  const Buffer bytes = doc.bytes;
  const Buffer shown = doc.display_bytes;
  const auto info = doc.info;

  store_changes::drop_pages(doc.editor->store);
  for (bool full : {true, false}) {
    auto r =
        full ? Steps::refresh(s, doc) : Steps::refresh_content(s, doc, std::optional<Rescan>());
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind(), EditError::Kind::ReopenFailed);
    EXPECT_TRUE(r.error().message().starts_with("the edited document could not be reopened: "))
        << r.error().message();
    EXPECT_EQ(doc.bytes, bytes);  // not the bytes the store was read from
    EXPECT_EQ(doc.display_bytes, shown);
    EXPECT_EQ(doc.info, info);
    EXPECT_FALSE(doc.pool.is_inline());
  }
}

TEST(RefreshScoped, EncryptionChangeRunsTheFullRefresh) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Session s = test_session();
  Document& doc =
      *s.get_mut(open_ok(s, qpdf_encrypt(simple_pdf()), "aes.pdf", std::string("owner")));
  ASSERT_TRUE(doc.info.encrypted);
  doc.editor->store.remove_encryption();
  ASSERT_TRUE(Steps::refresh_scoped(s, doc, Scope::Info).has_value());
  EXPECT_FALSE(doc.info.encrypted);  // the summary was read again
  EXPECT_EQ(qpdf_check(text_of(doc.bytes)), "");
  EXPECT_EQ(folium_testing::run_tool({"qpdf", "--is-encrypted", "-"}, text_of(doc.bytes)).exit_code,
            2);
}

TEST(RefreshScoped, FieldValuesInTheSummary) {
  Session s = test_session();
  Document& doc = *s.get_mut(open_ok(s, simple_pdf()));
  store_changes::add_check_box(doc.editor->store, "Agree");
  ASSERT_TRUE(Steps::refresh(s, doc).has_value());
  auto it = std::find_if(doc.info.fields.begin(), doc.info.fields.end(),
                         [](const auto& f) { return f.name == "Agree"; });
  ASSERT_NE(it, doc.info.fields.end());
  it->value = "stale";
  ASSERT_TRUE(Steps::refresh_scoped(s, doc, Scope::Fields).has_value());
  EXPECT_EQ(it->value, std::optional<std::string>("Off"));
  ASSERT_EQ(doc.fields->size(), 1u);
  EXPECT_EQ(doc.fields->front().name, "Agree");
}

TEST(RefreshContent, MarksStaleAndChecksPages) {
  Session s = test_session();
  const DocId id = open_ok(s, simple_pdf());
  // A page carrying a watermark and one item of this program.
  ASSERT_TRUE(s.apply(id, Edit::SetWatermark{{0}, "DRAFT", std::nullopt, {}, false}));
  folium_edit::added::TextContent text;
  text.text = "Hello";
  text.rect = {72, 600, 272, 620};
  ASSERT_TRUE(s.apply(id, Edit::AddText{0, text}));
  Document& doc = *s.get_mut(id);
  doc.marks.clear();
  doc.added.clear();
  store_changes::rotate_pages(doc.editor->store, {0}, 180);
  ASSERT_TRUE(Steps::refresh_content(s, doc, Rescan::Marks).has_value());
  EXPECT_TRUE(doc.info_stale);
  EXPECT_EQ(doc.marks.size(), 1u);
  EXPECT_TRUE(doc.added.empty());
  // Nothing to scan again: what is held stays as it is.
  doc.marks.clear();
  ASSERT_TRUE(Steps::refresh_content(s, doc, Rescan::Neither).has_value());
  EXPECT_TRUE(doc.marks.empty());
  EXPECT_TRUE(doc.added.empty());
  Edit move{Edit::MoveObjects{0, {folium_edit::objects::ObjectTarget{0, 1}}, {}}};
  EXPECT_EQ(rescan_of(move), Rescan::Added);
  Edit move_text{Edit::MoveObjects{0, {folium_edit::objects::ObjectTarget{1, 0}}, {}}};
  EXPECT_EQ(rescan_of(move_text), Rescan::Neither);
  ASSERT_TRUE(Steps::refresh_content(s, doc, &move).has_value());
  EXPECT_EQ(doc.added.size(), 1u);
}

// The colour at a point (x, y from the top left, in points at scale 1) of page 0.
std::array<std::uint8_t, 3> pixel(const Buffer& bytes, std::uint32_t x, std::uint32_t y) {
  folium_render::raster::PageRenderer renderer(bytes, folium_render::raster::RenderConfig{});
  auto page = renderer.render(folium_render::raster::RenderRequest{});
  EXPECT_FALSE(page.error.has_value()) << page.error.value_or("");
  if (page.pixels.empty() || x >= page.width || y >= page.height) return {0, 0, 0};
  const auto* p = page.pixels.bytes().data() + 4 * (static_cast<std::size_t>(y) * page.width + x);
  return {p[0], p[1], p[2]};
}

// The one annotation the first page lists; nothing, after saying why, when the pages cannot
// be found or the page lists another number of them.
std::optional<folium_cos::object::ObjRef> only_annotation(const Store& store) {
  const auto pages = folium_annot::page_refs(store);
  EXPECT_TRUE(pages);
  if (!pages) return std::nullopt;
  const auto listed = folium_annot::annots(store, pages->front());
  EXPECT_EQ(listed.size(), 1u);
  if (listed.size() != 1) return std::nullopt;
  return *listed[0].as_ref();
}

// Whether two display copies read alike: the same trailer root, and the same object under
// every number either one's trailer counts (but the cross-reference streams, numbered
// wherever each update ended).
void expect_read_alike(const Buffer& a, const Buffer& b) {
  if (text_of(a) == text_of(b)) return;
  auto x = Store::open(a);
  auto y = Store::open(b);
  ASSERT_TRUE(x && y);
  EXPECT_EQ(x->root(), y->root());
  const auto size_of = [](const Store& store) {
    const auto* size = store.trailer.get("Size");
    return size && size->as_int() ? static_cast<std::uint32_t>(*size->as_int()) : 0u;
  };
  const std::uint32_t size = std::max(size_of(*x), size_of(*y));
  std::size_t differing = 0;
  const auto cross_reference = [](const Store& store, std::uint32_t num) {
    const auto obj = store.get(num);
    const auto* stream = obj->as_stream();
    return stream && stream->dict.name("Type") == std::optional<std::string_view>("XRef");
  };
  for (std::uint32_t num = 1; num < size; ++num) {
    if (cross_reference(*x, num) || cross_reference(*y, num)) continue;
    if (!(*x->get(num) == *y->get(num))) ++differing;
  }
  EXPECT_EQ(differing, 0u);
}

// Every pixel of a page drawn from `bytes` at 72 dpi.
std::vector<std::uint8_t> page_pixels(const Buffer& bytes, std::size_t page) {
  folium_render::raster::PageRenderer renderer(bytes, folium_render::raster::RenderConfig{});
  folium_render::raster::RenderRequest request;
  request.page = page;
  auto drawn = renderer.render(request);
  EXPECT_FALSE(drawn.error.has_value()) << drawn.error.value_or("");
  return std::vector<std::uint8_t>(drawn.pixels.bytes().begin(), drawn.pixels.bytes().end());
}

TEST(DisplayBytes, MissingAppearancesAreDrawnButNeverSaved) {
  Session s = test_session();
  Document& doc = *s.get_mut(open_ok(s, simple_pdf()));
  store_changes::add_annotation(doc.editor->store, 0, "Square", "a box", "D:20240305143000+01'00'");
  // Filled blue, so that the drawn appearance shows at the box's centre.
  {
    using folium_cos::object::Array;
    using folium_cos::object::Object;
    Store& store = doc.editor->store;
    const auto only = only_annotation(store);
    ASSERT_TRUE(only);
    const auto square = *only;
    ASSERT_TRUE(store.update_dict(square.num, square.gen, [](folium_cos::object::Dict& d) {
      d.set("IC", Array{Object(0), Object(0), Object(1)});
    }));
  }
  ASSERT_TRUE(Steps::refresh_scoped(s, doc, Scope::Comments).has_value());
  EXPECT_NE(doc.display_bytes, doc.bytes);
  EXPECT_NE(text_of(doc.display_bytes).find("/AP"), std::string::npos);
  const auto drawn = pixel(doc.display_bytes, 100, 792 - 100);
  EXPECT_EQ(drawn, (std::array<std::uint8_t, 3>{0, 0, 255}));
  EXPECT_NE(pixel(doc.bytes, 100, 792 - 100), drawn);

  auto saved = s.save_bytes(doc.id);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(text_of(*saved).find("/AP"), std::string::npos);

  // The comment list made its date readable.
  ASSERT_EQ(doc.info.annotations.size(), 1u);
  EXPECT_EQ(doc.info.annotations[0].modified, std::optional<std::string>("2024-03-05 14:30"));
  EXPECT_EQ(doc.info.annotations[0].contents, std::optional<std::string>("a box"));
  FOLIUM_REQUIRE_TOOL("qpdf");
  EXPECT_EQ(qpdf_check(text_of(doc.display_bytes)), "");
  EXPECT_EQ(qpdf_check(text_of(*saved)), "");
}

TEST(DisplayBytes, NothingMissingOrNoEditorGivesTheSameBuffer) {
  Session s = test_session();
  Document& doc = *s.get_mut(open_ok(s, simple_pdf()));
  EXPECT_EQ(display_bytes(&*doc.editor, doc.bytes), doc.bytes);
  EXPECT_EQ(display_bytes(nullptr, doc.bytes), doc.bytes);
  // A comment of a kind the annotation library draws no appearance for leaves nothing to add.
  store_changes::add_annotation(doc.editor->store, 0, "Unknown", "x");
  doc.editor->appearances.clear();
  EXPECT_EQ(display_bytes(&*doc.editor, doc.bytes), doc.bytes);
}

TEST(DisplayBytes, TheDefaultSeamDrawsCommentsWithoutAppearanceOnceAndCachesThem) {
  Session plain;
  Document& other = *plain.get_mut(open_ok(plain, simple_pdf()));
  store_changes::add_annotation(other.editor->store, 0, "Square", "x");
  other.editor->appearances.clear();
  const Buffer shown = display_bytes(&*other.editor, other.bytes);
  EXPECT_NE(shown, other.bytes);
  EXPECT_NE(text_of(shown).find("/AP"), std::string::npos);
  EXPECT_EQ(other.editor->appearances.builds, 1u);
  EXPECT_EQ(other.editor->appearances.hits, 0u);
  // The document itself keeps no appearance; a second display takes the stream from the cache.
  EXPECT_EQ(text_of(display_bytes(&*other.editor, other.bytes)), text_of(shown));
  EXPECT_EQ(other.editor->appearances.builds, 1u);
  EXPECT_EQ(other.editor->appearances.hits, 1u);
  FOLIUM_REQUIRE_TOOL("qpdf");
  EXPECT_EQ(qpdf_check(text_of(shown)), "");
}

TEST(DisplayBytes, AnEditAfterACachedDisplayIsShownAfresh) {
  using folium_cos::object::Array;
  using folium_cos::object::Dict;
  using folium_cos::object::Object;
  using folium_cos::object::ObjRef;
  Session plain;
  Document& doc = *plain.get_mut(open_ok(plain, simple_pdf()));
  store_changes::add_annotation(doc.editor->store, 0, "Square", "x");
  Store& store = doc.editor->store;
  const auto only = only_annotation(store);
  ASSERT_TRUE(only);
  const ObjRef square = *only;
  // The fill the display draws for the comment: its appearance's first operator.
  const auto fill_shown = [&](const Buffer& shown) -> std::string {
    auto opened = Store::open(shown);
    if (!opened) return "unreadable";
    const Dict annot = folium_annot::annot_dict(*opened, square);
    const Object* ap = annot.get("AP");
    const auto n = ap && ap->as_dict() ? ap->as_dict()->reference("N") : std::nullopt;
    if (!n) return "no appearance";
    const auto plain_bytes = opened->get(n->num)->as_stream()->decoded();
    const std::string content = plain_bytes ? std::string(plain_bytes->begin(), plain_bytes->end()) : "";
    return content.substr(0, content.find('\n'));
  };
  const auto fill = [&](double r, double g, double b) {
    ASSERT_TRUE(store.update_dict(square.num, square.gen, [&](Dict& d) {
      d.set("IC", Array{Object(r), Object(g), Object(b)});
    }));
  };
  fill(0, 0, 1);
  EXPECT_EQ(fill_shown(display_bytes(&*doc.editor, doc.bytes)), "0 0 1 rg");
  // The edit reaches the display with the cache as it was: the new fill is drawn.
  fill(0, 1, 0);
  EXPECT_EQ(fill_shown(display_bytes(&*doc.editor, doc.bytes)), "0 1 0 rg");
  EXPECT_EQ(doc.editor->appearances.builds, 2u);
  EXPECT_EQ(doc.editor->appearances.hits, 0u);
}

// Every editable file of the outside corpus: after a comment on its first and on its last
// page, the display the document holds (its pages walked again only where the edits could
// change them) is the one a display made afresh from the whole store gives.
TEST(DisplayBytes, CommentEditsShowWhatAFreshDisplayShowsOverTheCorpus) {
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t followed = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    Session s;
    auto id = s.open("corpus.pdf", "/tmp/corpus.pdf", buffer_of(folium_testing::read_file(path)),
                     std::nullopt);
    if (!id) continue;
    Document& doc = *s.get_mut(*id);
    if (!doc.editor || doc.info.pages.empty()) continue;
    bool edited = true;
    for (const std::size_t page : {std::size_t{0}, doc.info.pages.size() - 1}) {
      folium_annot::NewAnnotation box;
      box.contents = "box";
      box.shape = folium_annot::shapes::Rectangle{{10, 10, 60, 60}};
      box.page = static_cast<std::uint32_t>(page);
      edited = edited && s.apply(*id, Edit::AddAnnotation{box}).has_value();
    }
    if (!edited) continue;
    followed += doc.editor->appearances.walked ? 1 : 0;
    Editor fresh;
    fresh.store = doc.editor->store.clone();
    // A file the rasteriser refused is drawn from a full rewrite of the store.
    const Buffer readable = doc.drawn_from_rewrite
                                ? rewritten_bytes(doc.editor->store).value_or(doc.bytes)
                                : doc.bytes;
    const Buffer shown = display_bytes(&fresh, readable, doc.drawn_from_rewrite);
    // The document's display may be written as updates on top of the last one.
    expect_read_alike(shown, doc.display_bytes);
  }
  EXPECT_GT(followed, files.size() / 2);
}

// A form whose fields have no appearances, a field a page: a comment on its first page is
// shown by an update on top of the last display holding just what the comment changed, and
// that display reads and draws as one made afresh from the whole store, through comments
// added, undone and redone, until an edit of a field writes it whole again.
TEST(DisplayBytes, ACommentOnALargeFormIsShownByAnUpdateOnTopOfTheLastDisplay) {
  constexpr int PAGES = 40;
  std::vector<std::string> objects{"", "", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string kids, fields;
  for (int i = 0; i < PAGES; ++i) {
    const int page = 4 + 3 * i, content = 5 + 3 * i, widget = 6 + 3 * i;
    kids += std::to_string(page) + " 0 R ";
    fields += std::to_string(widget) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(content) + " 0 R /Annots [" + std::to_string(widget) +
                      " 0 R] >>");
    objects.push_back("<< /Length 0 >>\nstream\n\nendstream");
    objects.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /T (f" + std::to_string(i) +
                      ") /V (value " + std::to_string(i) +
                      ") /DA (/Helv 10 Tf 0 g) /Rect [72 600 300 620] /P " +
                      std::to_string(page) + " 0 R >>");
  }
  objects[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields +
               "] /DR << /Font << /Helv 3 0 R >> >> >> >>";
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(PAGES) + " >>";
  Session s = test_session();
  const DocId id = open_ok(s, folium_testing::write_pdf(objects, 1));
  const auto comment = [&](double x) {
    folium_annot::NewAnnotation box;
    box.contents = "box";
    box.shape = folium_annot::shapes::Rectangle{{x, 100, x + 100, 200}};
    box.page = 0;
    return Edit::AddAnnotation{box};
  };
  const auto check_fresh = [&](const char* step) {
    SCOPED_TRACE(step);
    Document& doc = *s.get_mut(id);
    // The display reads as the whole update of the copy it shows.
    ASSERT_TRUE(doc.editor->shown);
    auto options = detail::write_options(std::nullopt);
    options.joined_subsections = true;
    auto whole = folium_cos::writer::write_incremental_buffer(doc.editor->shown->from, options);
    ASSERT_TRUE(whole);
    expect_read_alike(*whole, doc.display_bytes);
    // And draws as a display made afresh from the store (whose appearances are numbered
    // otherwise).
    Editor fresh;
    fresh.store = doc.editor->store.clone();
    const Buffer shown = display_bytes(&fresh, doc.bytes);
    for (const std::size_t page : {std::size_t{0}, std::size_t{PAGES - 1}})
      EXPECT_TRUE(page_pixels(shown, page) == page_pixels(doc.display_bytes, page)) << page;
    FOLIUM_REQUIRE_TOOL("qpdf");
    EXPECT_EQ(qpdf_check(text_of(doc.display_bytes)), "");
    // Another reader draws the two alike too.
    FOLIUM_REQUIRE_TOOL("mutool");
    folium_testing::TempDir dir;
    const auto drawn_by_mutool = [&](const Buffer& bytes, const char* name) {
      folium_testing::write_file(dir / name, text_of(bytes));
      const auto out = dir / (std::string(name) + ".ppm");
      const auto r = folium_testing::run_tool({"mutool", "draw", "-q", "-F", "ppm", "-r", "36", "-o",
                                               out.string(), (dir / name).string(), "1,40"});
      EXPECT_EQ(r.exit_code, 0) << r.err;
      return folium_testing::read_file(out);
    };
    const std::string layered = drawn_by_mutool(doc.display_bytes, "layered.pdf");
    EXPECT_FALSE(layered.empty());
    EXPECT_TRUE(layered == drawn_by_mutool(shown, "fresh.pdf"));
  };
  const Buffer opened = s.get(id)->display_bytes;
  ASSERT_NE(opened, s.get(id)->bytes);
  const std::size_t file_size = s.get(id)->bytes->size();
  const std::size_t first_update = opened->size() - file_size;
  Buffer last = opened;
  for (const char* step : {"first comment", "second comment", "undo", "redo"}) {
    const std::string_view name(step);
    if (name == "undo") ASSERT_TRUE(s.undo(id));
    else if (name == "redo") ASSERT_TRUE(s.redo(id));
    else ASSERT_TRUE(s.apply(id, comment(name == "first comment" ? 100 : 300)));
    const Buffer shown = s.get(id)->display_bytes;
    const std::string before = text_of(last), now = text_of(shown);
    ASSERT_GT(now.size(), before.size()) << step;
    EXPECT_EQ(now.compare(0, before.size(), before), 0) << step;
    // Undoing a comment takes its appearance away, which the fields' reuse does not follow:
    // they are drawn again, and all of them differ from the last copy's.
    if (name != "undo") {
      EXPECT_LT(now.size() - before.size(), first_update / 4) << step;
    }
    check_fresh(step);
    last = shown;
  }
  // A field's value is another edit: the fields are drawn again, the update written whole.
  ASSERT_TRUE(s.apply(id, Edit::SetFieldValue{"f1", folium_forms::FieldValue::text("changed")}));
  EXPECT_GT(s.get(id)->display_bytes->size() - file_size, first_update / 2);
  check_fresh("field value");
}

TEST(CommentList, DatesMadeReadable) {
  Session s = test_session();
  Document& doc = *s.get_mut(open_ok(s, simple_pdf()));
  const std::pair<const char*, const char*> dates[] = {
      {"D:20240305143000Z", "2024-03-05 14:30"},
      {"D:20240305143000-05'00'", "2024-03-05 14:30"},
      {"March 5", "March 5"}};
  for (const auto& [raw, _] : dates)
    store_changes::add_annotation(doc.editor->store, 0, "Text", raw, std::string(raw));
  const auto list = comment_list(doc.editor->store);
  ASSERT_EQ(list.size(), 3u);
  for (const auto& [raw, want] : dates) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& a) {
      return a.contents == std::optional<std::string>(raw);
    });
    ASSERT_NE(it, list.end()) << raw;
    EXPECT_EQ(it->modified, std::optional<std::string>(want)) << raw;
    EXPECT_EQ(it->author, std::optional<std::string>("Tester"));
  }
}

TEST(ViewSettings, ReadingColoursHiddenCommentsAndLayers) {
  Session s = test_session();
  const DocId id = open_ok(s, simple_pdf());
  Document& doc = *s.get_mut(id);
  folium_render::reading::ReadingColors dark{{255, 255, 255}, {0, 0, 0}, false, true};
  EXPECT_TRUE(s.set_reading_colors(id, dark));
  EXPECT_EQ(doc.generation, 1u);
  EXPECT_FALSE(s.set_reading_colors(id, dark));
  EXPECT_TRUE(s.set_reading_colors(id, std::nullopt));
  EXPECT_FALSE(s.set_reading_colors(id, std::nullopt));
  EXPECT_TRUE(s.set_hide_comments(id, true));
  EXPECT_FALSE(s.set_hide_comments(id, true));
  EXPECT_EQ(doc.generation, 3u);
  EXPECT_FALSE(s.set_hide_comments(DocId(9), false));

  using folium_render::structure::ObjId;
  doc.info.layers = {
      {"A", ObjId{10, 0}, true}, {"B", ObjId{11, 0}, false}, {"C", ObjId{12, 0}, true}};
  doc.info.radio_groups = {{ObjId{10, 0}, ObjId{11, 0}}};
  EXPECT_FALSE(s.set_layer_visible(id, 5, true));
  EXPECT_FALSE(s.set_layer_visible(id, 0, true));
  EXPECT_TRUE(s.set_layer_visible(id, 2, false));
  ASSERT_EQ(doc.render.layers->size(), 3u);
  EXPECT_FALSE((*doc.render.layers)[2].visible);
  EXPECT_EQ(doc.generation, 3u);

  // Toggling B on switches A, its radio partner, off; toggling it off leaves A off.
  EXPECT_TRUE(s.set_layer_state(id, {{2, ObjId{11, 0}}}, true));
  EXPECT_FALSE(doc.info.layers[0].visible);
  EXPECT_TRUE(doc.info.layers[1].visible);
  EXPECT_TRUE(s.set_layer_state(id, {{2, ObjId{11, 0}}}, true));
  EXPECT_FALSE(doc.info.layers[0].visible);
  EXPECT_FALSE(doc.info.layers[1].visible);
  EXPECT_FALSE(s.set_layer_state(id, {{1, ObjId{99, 0}}}, true));  // unknown layer
  EXPECT_TRUE(s.set_layer_state(id, {{0, ObjId{10, 0}}, {0, ObjId{11, 0}}}, false));
  EXPECT_TRUE(doc.info.layers[0].visible && doc.info.layers[1].visible);
}

// A document signed by a certificate the session comes to trust: its signatures are listed
// again, once, and judged against the new trust.
TEST(ViewSettings, TrustedCertificatesRelistSignatures) {
  auto key = folium_sign::keys::PrivateKey::generate_p256();
  ASSERT_TRUE(key.has_value());
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  auto cert = folium_sign::x509::Certificate::self_signed(
      folium_sign::x509::Name::build("Trusted Later", "", "", "", ""), *key,
      folium_sign::der::Time::from_unix(now - 86400), 5, std::vector<std::uint8_t>{7});
  ASSERT_TRUE(cert.has_value()) << cert.error().message();
  Session signing = test_session();
  const DocId unsigned_id = open_ok(signing, simple_pdf());
  auto signed_bytes = folium_engine::sign(*signing.snapshot(unsigned_id),
                                          folium_sign::pkcs12::DigitalId{*key, *cert, {}, {}}, {},
                                          signing.faults.sign_inner);
  ASSERT_TRUE(signed_bytes.has_value()) << signed_bytes.error().message();

  Session s = test_session();
  auto listed = std::make_shared<int>(0);
  s.faults.read_gate = [listed](const ReadAsk& ask) -> std::optional<folium_render::OpenError> {
    if (ask.kind == ReadKind::Signatures) ++*listed;
    return std::nullopt;
  };
  const DocId id = open_ok(s, text_of(*signed_bytes));
  ASSERT_EQ(s.get(id)->signatures->size(), 1u);
  const auto verdict_before = s.get(id)->signatures->front().verdict;
  EXPECT_NE(verdict_before, folium_sign::pdf::SignatureInfo::Valid);
  const int before = *listed;
  s.set_trusted_certificates({*cert});
  EXPECT_EQ(*listed, before + 1);
  EXPECT_EQ(s.get(id)->signatures->front().verdict, folium_sign::pdf::SignatureInfo::Valid);
  EXPECT_EQ(s.get(id)->trust, s.trusted);
  EXPECT_EQ(s.trusted->certificates.size(), 1u);
}

// Page walks remembered across edits, undo and redo list what the document's bytes hold:
// a walk of the written bytes, read anew, agrees at every step. The pages inherit their
// media box from an inner node and their resources from the root, so that each edit's
// pages are read through what they inherit.
TEST(PageWalks, EditsUndoAndRedoListThePagesTheWrittenBytesHold) {
  Session s = test_session();
  const std::string content = "0 g 10 10 50 50 re f";
  const DocId id =
      open_ok(s, folium_testing::write_pdf(
                     {"<< /Type /Catalog /Pages 2 0 R >>",
                      "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 3 /MediaBox [0 0 612 792]"
                      " /Resources << /ProcSet [/PDF] >> >>",
                      "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2"
                      " /MediaBox [0 0 300 400] >>",
                      "<< /Type /Page /Parent 3 0 R /Contents 7 0 R >>",
                      "<< /Type /Page /Parent 3 0 R >>", "<< /Type /Page /Parent 2 0 R >>",
                      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "\nendstream"},
                     1));
  Document& doc = *s.get_mut(id);
  folium_annot::NewAnnotation note;
  note.page = 1;
  note.contents = "note";
  Edit::SetPageBox crop;
  crop.pages = {0, 1};
  crop.box = Edit::BoxKind::CropBox;
  // Halves, so that the numbers read back from the file as the reals they were written.
  crop.setting.value = Rect{10.5, 10.5, 200.5, 300.5};
  folium_organize::view::InitialView view;
  view.page = 1;
  const std::vector<std::pair<std::string, Edit>> edits = {
      {"turned", Edit::RotatePages{{1}, 90}},
      {"commented", Edit::AddAnnotation{note}},
      {"cropped inside the inherited media box", crop},
      {"a new initial view", Edit::SetInitialView{view}},
      {"reordered", Edit::MovePages{{0}, 2}},
      {"a page left the tree", Edit::DeletePages{{2}}},
  };

  const auto expect_written_pages = [&](const std::string& step) {
    auto reread = Store::open(doc.bytes);
    ASSERT_TRUE(reread) << step;
    const auto want = folium_model::pages(*reread);
    const auto got = folium_model::page_list(doc.editor->store);
    ASSERT_EQ(got->size(), want.size()) << step;
    EXPECT_EQ(doc.info.pages.size(), want.size()) << step;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ((*got)[i].reference, want[i].reference) << step << ", page " << i;
      EXPECT_EQ((*got)[i].dict, want[i].dict) << step << ", page " << i;
    }
  };
  expect_written_pages("opened");
  for (const auto& [step, edit] : edits) {
    ASSERT_TRUE(s.apply(id, edit)) << step;
    expect_written_pages(step);
  }
  for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
    ASSERT_TRUE(s.undo(id)) << it->first;
    expect_written_pages("undone: " + it->first);
  }
  for (const auto& [step, edit] : edits) {
    ASSERT_TRUE(s.redo(id)) << step;
    expect_written_pages("redone: " + step);
  }
}

}  // namespace
}  // namespace folium_engine::test
