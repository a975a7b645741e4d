// The information texts and the initial view, read back from the catalog and Info the
// writes leave, and judged by qpdf once written.

#include <gtest/gtest.h>

#include "tests/fixtures.hpp"
#include "folium/organize/info.hpp"
#include "folium/organize/view.hpp"

namespace folium_organize::test {
namespace {

using folium_cos::object::PdfString;
using namespace view;
using K = OpenZoom::Kind;

// A three-page document (pages 3 .. 5) whose Info (6) holds `info` and whose catalog has
// `catalog_extra`.
Document with_info(const std::string& info, const std::string& catalog_extra = "") {
  // The catalog, the root and three pages take numbers 1 to 5, so the dictionary pushed next is
  // object 6, the number the trailer below gives for Info. A different page count would need a
  // different number there.
  auto objects = flat_objects(3, "/MediaBox [0 0 612 792]", "", catalog_extra);
  objects.push_back("<< " + info + " >>");
  const std::string text = folium_testing::write_pdf(objects, 1, "/Info 6 0 R");
  auto doc = Document::open(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(text.begin(), text.end())));
  EXPECT_TRUE(doc) << doc.error().message();
  return std::move(*doc);
}

TEST(Info, ReadsTextValuesOnly) {
  // Author starts with the UTF-8 mark EF BB BF and Subject with the UTF-16 mark FE FF; both marks
  // are taken off in reading. Trapped is a name and Count a number, so neither is given as text.
  const auto doc = with_info(
      "/Title (Plain) /Trapped /True /Count 3 /Author <EFBBBF43C3A9> /Subject <FEFF00E9>");
  EXPECT_EQ(info(doc, "Title"), "Plain");
  EXPECT_EQ(info(doc, "Trapped"), std::nullopt);
  EXPECT_EQ(info(doc, "Count"), std::nullopt);
  EXPECT_EQ(info(doc, "Author"), "C\u00e9");
  EXPECT_EQ(info(doc, "Subject"), "\u00e9");
  // A missing key gives the same answer as a value that is not text.
  EXPECT_EQ(info(doc, "Keywords"), std::nullopt);
}

TEST(Info, SetTrimsAndRemovesBlankText) {
  auto doc = with_info("/Title (Old) /Author (A)");
  ASSERT_TRUE(set_info(doc, "Title", "  Report 7 "));
  EXPECT_EQ(info(doc, "Title"), "Report 7");
  const Dict after = dict_at(doc, 6);
  // Plain ASCII text is stored byte for byte, with no encoding mark in front.
  EXPECT_EQ(after.get("Title")->as_string()->bytes, "Report 7");
  ASSERT_TRUE(set_info(doc, "Author", "   "));
  EXPECT_FALSE(dict_at(doc, 6).contains("Author"));
  ASSERT_TRUE(set_info(doc, "Subject", "Rel\u00e1t\u00f3rio"));
  const Dict subject = dict_at(doc, 6);
  // Text with accents is stored as UTF-16, which its first two bytes announce.
  EXPECT_EQ(subject.get("Subject")->as_string()->bytes.substr(0, 2), "\xFE\xFF");
  EXPECT_EQ(info(doc, "Subject"), "Rel\u00e1t\u00f3rio");
  // Keys keep their places: Title is still first.
  EXPECT_EQ(dict_at(doc, 6).iter().front().first, "Title");
}

TEST(Info, ADocumentWithoutInfoGetsOneOnTheFirstValue) {
  auto doc = flat(1);
  // Blank text means removal, and with no Info there is nothing to remove, so none is created.
  ASSERT_TRUE(set_info(doc, "Author", ""));
  EXPECT_FALSE(doc.trailer.contains("Info"));
  ASSERT_TRUE(set_info(doc, "Author", "Ana"));
  const auto ref = doc.trailer.get("Info")->as_ref();
  ASSERT_TRUE(ref);
  const Dict made = dict_at(doc, ref->num);
  EXPECT_EQ(made.size(), 1u);
  EXPECT_EQ(info(doc, "Author"), "Ana");
}

TEST(Info, ABrokenInfoIsReplacedAndLeftAlone) {
  auto doc = flat(1);
  // flat(1) ends at object 3, so this reference leads nowhere. The write has to make a new
  // dictionary and point the trailer at it.
  doc.trailer.set("Info", Object(ObjRef{40, 0}));
  ASSERT_TRUE(set_info(doc, "Title", "T"));
  const auto ref = doc.trailer.get("Info")->as_ref();
  ASSERT_TRUE(ref);
  EXPECT_NE(ref->num, 40u);
  EXPECT_EQ(info(doc, "Title"), "T");
}

TEST(Info, TheWrittenTitleIsWhatQpdfReads) {
  auto doc = with_info("/Title (Old)");
  ASSERT_TRUE(set_info(doc, "Title", "New title"));
  auto bytes = folium_cos::writer::write_incremental(doc, {});
  ASSERT_TRUE(bytes);
  folium_testing::TempDir dir;
  const auto path = dir / "info.pdf";
  folium_testing::write_file(path, std::string(bytes->begin(), bytes->end()));
  const auto shown = folium_testing::run_tool({"qpdf", "--json", "--json-key=qpdf", path.string()});
  ASSERT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_NE(shown.out.find("\"u:New title\""), std::string::npos);
  // The update is appended, so the bytes of the old title are still in the file. qpdf must show
  // only the newer Info; its JSON marks text strings with "u:".
  EXPECT_EQ(shown.out.find("\"u:Old\""), std::string::npos);
}

// ---- Reading the initial view ----

TEST(InitialViewReading, DestinationsGiveThePageAndZoom) {
  struct Case {
    const char* action;
    std::size_t page;
    OpenZoom zoom;
  };
  // The file stores zoom as a factor and OpenZoom takes percent, so 1.25 reads as 125, while
  // exactly 1 is ActualSize. A zoom of 0 or null, and FitR, give the default zoom but keep the
  // page. Pages are objects 3 to 5, so 5 0 R is index 2; a bare number is the index itself. A
  // named destination or a script gives the default view.
  const Case cases[] = {
      {"[5 0 R /XYZ null null 1.25]", 2, OpenZoom::zoom(125)},
      {"[5 0 R /XYZ null null 1]", 2, OpenZoom::of(K::ActualSize)},
      {"[5 0 R /XYZ null null 0]", 2, {}},
      {"[5 0 R /XYZ null null null]", 2, {}},
      {"[4 0 R /FitBH 500]", 1, OpenZoom::of(K::FitVisible)},
      {"[4 0 R /FitR 0 0 100 100]", 1, {}},
      {"[4 0 R /Fit]", 1, OpenZoom::of(K::FitPage)},
      {"[3 0 R /FitH null]", 0, OpenZoom::of(K::FitWidth)},
      {"[2 /FitV 0]", 2, OpenZoom::of(K::FitHeight)},
      {"<< /S /GoTo /D [4 0 R /Fit] >>", 1, OpenZoom::of(K::FitPage)},
      {"(chapter1)", 0, {}},
      {"<< /S /JavaScript /JS (1) >>", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    const auto v = view::initial_view(
        open_objects(flat_objects(3, "/MediaBox [0 0 612 792]", "", std::string("/OpenAction ") + c.action)));
    EXPECT_EQ(v.page, c.page);
    EXPECT_EQ(v.zoom, c.zoom);
  }
}

TEST(InitialViewReading, ModesLayoutsFlagsAndLanguage) {
  const auto v = view::initial_view(open_objects(flat_objects(
      1, "/MediaBox [0 0 612 792]", "",
      "/PageMode /FullScreen /PageLayout /TwoColumnRight /Lang (pt-BR) "
      "/ViewerPreferences << /FitWindow true /HideToolbar true /CenterWindow false "
      "/Direction /R2L >>")));
  EXPECT_TRUE(v.full_screen);
  // PageMode has room for one name, so with FullScreen there no side panel is named and navigation
  // reads as PageOnly.
  EXPECT_EQ(v.navigation, Navigation::PageOnly);
  EXPECT_EQ(v.layout, Layout::TwoColumnRight);
  EXPECT_EQ(v.lang, "pt-BR");
  EXPECT_TRUE(v.fit_window);
  EXPECT_TRUE(v.hide_toolbar);
  EXPECT_FALSE(v.center_window);
  EXPECT_TRUE(v.right_to_left);
  EXPECT_EQ(view::initial_view(open_objects(flat_objects(1, "", "", "/PageMode /UseThumbs")))
                .navigation,
            Navigation::Pages);
  EXPECT_EQ(view::initial_view(Document::new_empty()), InitialView{});
}

TEST(InitialViewReading, AReferencedDisplayDocTitleCountsOnlyForTheWindowTitle) {
  auto objects = flat_objects(1, "", "", "/ViewerPreferences << /DisplayDocTitle 4 0 R >>");
  objects.push_back("true");
  const auto doc = open_objects(objects);
  EXPECT_TRUE(view::displays_doc_title(doc));
  // The two readers differ on purpose of use: displays_doc_title follows the reference to object
  // 4, while initial_view leaves the flag unset unless the value stands in the dictionary
  // directly.
  EXPECT_FALSE(view::initial_view(doc).display_doc_title);
}

// ---- Writing it ----

Object catalog_entry(const Document& doc, std::string_view key) {
  const Dict catalog = dict_at(doc, 1);
  const Object* v = catalog.get(key);
  // Returns a copy, since the catalog is local to this function. A missing key becomes a Null
  // object, which is how the tests below see that an entry was removed or not written.
  return v ? *v : Object{};
}

TEST(InitialViewWriting, RoundTripsEveryField) {
  auto doc = flat(3);
  InitialView v;
  v.zoom = OpenZoom::zoom(150);
  v.page = 2;
  v.lang = "  de-DE ";
  v.navigation = Navigation::Bookmarks;
  v.layout = Layout::TwoPageLeft;
  v.center_window = v.display_doc_title = v.hide_menubar = v.hide_window_ui = true;
  v.right_to_left = true;
  ASSERT_TRUE(view::set_initial_view(doc, v));
  InitialView expected = v;
  // The language is trimmed when written, so it is the one field that does not come back as it was
  // set.
  expected.lang = "de-DE";
  EXPECT_EQ(view::initial_view(doc), expected);
  EXPECT_EQ(catalog_entry(doc, "PageMode").as_name(), "UseOutlines");
  const Judged judged = judge(doc);
  EXPECT_TRUE(judged.checked) << judged.report;
}

TEST(InitialViewWriting, ZoomsAreClamped) {
  // The first number is percent, the second the factor stored. 10000 percent would be 100 and is
  // held at 64; 0.5 percent would be 0.005 and is raised to 0.01.
  const std::pair<double, double> cases[] = {{10000.0, 64.0}, {0.5, 0.01}};
  for (const auto& [percent, stored] : cases) {
    auto doc = flat(1);
    InitialView v;
    v.zoom = OpenZoom::zoom(percent);
    ASSERT_TRUE(view::set_initial_view(doc, v));
    const Object action = catalog_entry(doc, "OpenAction");
    const auto* dest = action.as_array();
    ASSERT_TRUE(dest);
    // The destination is page, XYZ, left, top, zoom, so the zoom is at index 4. The fallback 0
    // matches no expected value, so an entry that is not a number fails.
    EXPECT_DOUBLE_EQ((*dest)[4].as_f64().value_or(0), stored);
  }
}

TEST(InitialViewWriting, ADefaultViewRemovesOnlyWhatItMayReplace) {
  struct Case {
    const char* action;
    std::size_t page;
    bool kept;       // the old action is still there
    bool xyz_null;   // a [page /XYZ null null null] was written
  };
  // Page 0 with the default zoom needs no action: an old destination or GoTo is removed, but a
  // script is no part of the view and stays. Page 2 can only be expressed by a destination, and as
  // OpenAction holds one value, the script gives way to it.
  const Case cases[] = {
      {"<< /S /GoTo /D [4 0 R /Fit] >>", 0, false, false},
      {"[4 0 R /Fit]", 0, false, false},
      {"<< /S /JavaScript /JS (1) >>", 0, true, false},
      {"<< /S /JavaScript /JS (1) >>", 2, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    auto doc = open_objects(
        flat_objects(3, "/MediaBox [0 0 612 792]", "", std::string("/OpenAction ") + c.action));
    InitialView v;
    v.page = c.page;
    ASSERT_TRUE(view::set_initial_view(doc, v));
    const Object action = catalog_entry(doc, "OpenAction");
    if (c.kept) {
      EXPECT_TRUE(action.as_dict());
    } else if (c.xyz_null) {
      ASSERT_TRUE(action.as_array());
      EXPECT_EQ(action.as_array()->size(), 5u);
      EXPECT_EQ((*action.as_array())[4].kind(), Object::Kind::Null);
    } else {
      EXPECT_EQ(action.kind(), Object::Kind::Null);
    }
  }
}

TEST(InitialViewWriting, PreferencesWithOtherKeysStay) {
  // The default view clears FitWindow and Direction. In the first case that empties the
  // dictionary, so the whole entry goes; in the second PrintScaling is left as the only key.
  const std::pair<const char*, bool> cases[] = {
      {"<< /FitWindow true /Direction /R2L >>", false},
      {"<< /FitWindow true /PrintScaling /None >>", true}};
  for (const auto& [prefs, kept] : cases) {
    auto doc = open_objects(flat_objects(
        1, "/MediaBox [0 0 612 792]", "", std::string("/ViewerPreferences ") + prefs));
    ASSERT_TRUE(view::set_initial_view(doc, InitialView{}));
    const Object p = catalog_entry(doc, "ViewerPreferences");
    EXPECT_EQ(p.as_dict() != nullptr, kept) << prefs;
    if (kept) {
      EXPECT_EQ(p.as_dict()->size(), 1u);
    }
  }
}

TEST(InitialViewWriting, FullScreenWinsAndBlankLanguagesGo) {
  auto doc = open_objects(flat_objects(1, "/MediaBox [0 0 612 792]", "", "/Lang (en)"));
  InitialView v;
  // Both settings below want PageMode, which holds a single name. Full screen takes it and the
  // Pages panel is not written.
  v.full_screen = true;
  v.navigation = Navigation::Pages;
  v.lang = "   ";
  ASSERT_TRUE(view::set_initial_view(doc, v));
  EXPECT_EQ(catalog_entry(doc, "PageMode").as_name(), "FullScreen");
  EXPECT_EQ(catalog_entry(doc, "Lang").kind(), Object::Kind::Null);
}

TEST(InitialViewWriting, APageOutsideTheDocumentFailsBeforeWriting) {
  auto doc = flat(3);
  InitialView v;
  // Pages count from 0, so 3 is one past the last of three pages; the message counts from 1 and
  // says 4.
  v.page = 3;
  // Set so that a write made before the page check would leave a PageLayout in the catalog.
  v.layout = Layout::OneColumn;
  const auto r = view::set_initial_view(doc, v);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "page 4 does not exist");
  EXPECT_EQ(catalog_entry(doc, "PageLayout").kind(), Object::Kind::Null);
  // A document with no pages has no first page to open on either.
  auto empty = Document::new_empty();
  EXPECT_EQ(view::set_initial_view(empty, InitialView{}).error().message(),
            "page 1 does not exist");
}

}  // namespace
}  // namespace folium_organize::test
