#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>
#include <string>

#include "../../content/tests/pdf_builder.hpp"
#include "folium/cos/writer.hpp"
#include "folium/filters/filters.hpp"
#include "folium/model/kept_trees.hpp"
#include "folium/model/pages.hpp"
#include "folium/testing/mutool_info.hpp"
#include "folium/testing/tools.hpp"

namespace {

using folium_cos::document::Document;
using namespace folium_cos::object;
using folium_model::pages;

// A document read from objects 1.. (1 the catalog), as a file on disk for qpdf too.
struct Fixture {
  std::string bytes;
  Document doc;
};

Fixture from_objects(const std::vector<std::string>& bodies) {
  folium_test_pdf::PdfBuilder b;
  for (const auto& body : bodies) b.add(body);
  Fixture f{b.build(1), {}};
  auto opened = Document::open(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(f.bytes.begin(), f.bytes.end())));
  EXPECT_TRUE(opened) << (opened ? "" : opened.error().message());
  if (opened) f.doc = std::move(*opened);
  return f;
}

std::vector<std::uint32_t> numbers(const std::vector<folium_model::Page>& ps) {
  std::vector<std::uint32_t> out;
  for (const auto& p : ps) out.push_back(p.reference.num);
  return out;
}

int qpdf_pages(const folium_testing::TempDir& dir, const std::string& bytes) {
  const auto path = dir / "tree.pdf";
  folium_testing::write_file(path, bytes);
  const auto r = folium_testing::run_tool({"qpdf", "--show-npages", path.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return std::atoi(r.out.c_str());
}

const std::vector<std::string> INHERITING_TREE = {
    "<< /Type /Catalog /Pages 2 0 R >>",
    // The root sets the media box, resources and rotation for everything below.
    "<< /Type /Pages /Kids [3 0 R 6 0 R 8 0 R] /Count 4 /MediaBox [0 0 500 700] /Rotate 90"
    " /Resources << /Font << /F1 9 0 R >> >> >>",
    // An inner node without Type that overrides the resources and adds a crop box.
    "<< /Kids [4 0 R 5 0 R] /Parent 2 0 R /Count 2 /Resources 10 0 R /CropBox [10 10 400 600] >>",
    "<< /Type /Page /Parent 3 0 R /Contents 11 0 R >>",
    "<< /Type /Page /Parent 3 0 R /Rotate 180 /MediaBox [0 0 300 300] >>",
    // Type Page wins over Kids: a page, whose kid is never visited.
    "<< /Type /Page /Parent 2 0 R /Kids [7 0 R] >>",
    "<< /Type /Page /Parent 6 0 R >>",
    // No Type and no Kids: a page.
    "<< /Parent 2 0 R >>",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    "<< /ProcSet [/PDF] >>",
    "<< /Length 0 >>\nstream\n\nendstream",
};

// The objects of `bodies` (1 the catalog) in a file whose objects 2.. that are no streams
// sit in one object stream, written as given (flate-compressed when `compress`), with a
// cross-reference stream: the twin of `from_objects` whose tree nodes are members.
Fixture from_members(const std::vector<std::string>& bodies, bool compress = false) {
  const std::uint32_t count = static_cast<std::uint32_t>(bodies.size());
  const std::uint32_t stream_num = count + 1, xref_num = count + 2;
  std::string pdf = "%PDF-1.7\n";
  std::vector<std::uint64_t> offsets(count + 3, 0);
  std::vector<std::uint32_t> index(count + 1, 0);
  std::string header, members;
  std::uint32_t listed = 0;
  for (std::uint32_t num = 1; num <= count; ++num) {
    const std::string& body = bodies[num - 1];
    if (num == 1 || body.find("stream") != std::string::npos) {
      offsets[num] = pdf.size();
      pdf += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
      continue;
    }
    header += std::to_string(num) + " " + std::to_string(members.size()) + " ";
    members += body + "\n";
    index[num] = listed++;
  }
  std::string data = header + members;
  std::string filter;
  if (compress) {
    const auto z = folium_filters::encode_flate(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    data.assign(z.begin(), z.end());
    filter = " /Filter /FlateDecode";
  }
  offsets[stream_num] = pdf.size();
  pdf += std::to_string(stream_num) + " 0 obj\n<< /Type /ObjStm /N " + std::to_string(listed) +
         " /First " + std::to_string(header.size()) + filter + " /Length " +
         std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
  offsets[xref_num] = pdf.size();
  std::string rows;
  const auto row = [&](int type, std::uint64_t field, std::uint16_t last) {
    rows.push_back(static_cast<char>(type));
    for (int shift = 24; shift >= 0; shift -= 8) rows.push_back(static_cast<char>(field >> shift));
    rows.push_back(static_cast<char>(last >> 8));
    rows.push_back(static_cast<char>(last));
  };
  row(0, 0, 0xFFFF);
  for (std::uint32_t num = 1; num <= xref_num; ++num) {
    if (offsets[num] || num >= stream_num)
      row(1, offsets[num], 0);
    else
      row(2, stream_num, static_cast<std::uint16_t>(index[num]));
  }
  pdf += std::to_string(xref_num) + " 0 obj\n<< /Type /XRef /Size " +
         std::to_string(xref_num + 1) + " /W [1 4 2] /Root 1 0 R /Length " +
         std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\n";
  pdf += "startxref\n" + std::to_string(offsets[xref_num]) + "\n%%EOF\n";
  Fixture f{pdf, {}};
  auto opened = Document::open(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pdf.begin(), pdf.end())));
  EXPECT_TRUE(opened) << (opened ? "" : opened.error().message());
  if (opened) f.doc = std::move(*opened);
  return f;
}

// `doc` read whole: a copy in which every object is set to what the document reads for it
// (null where that fails), so that a walk parses every node.
Document read_whole(const Document& doc) {
  Document whole = doc.clone();
  for (const std::uint32_t num : doc.object_numbers()) {
    const auto object = doc.try_get(num);
    whole.set(num, doc.generation(num), object && *object ? **object : Object());
  }
  return whole;
}

// The pages of `lazy` as `whole` lists them: places, order and dictionaries.
void expect_same_pages(const folium_model::PageList& lazy, const folium_model::PageList& whole,
                       const std::string& what) {
  ASSERT_EQ(lazy.size(), whole.size()) << what;
  EXPECT_EQ(lazy.has_direct_kids(), whole.has_direct_kids()) << what;
  EXPECT_EQ(lazy.has_childless_inner(), whole.has_childless_inner()) << what;
  for (std::size_t i = 0; i < lazy.size(); ++i) {
    EXPECT_EQ(lazy[i].reference, whole[i].reference) << what << " page " << i;
    EXPECT_EQ(lazy[i].parent, whole[i].parent) << what << " page " << i;
    EXPECT_EQ(lazy[i].slot, whole[i].slot) << what << " page " << i;
    EXPECT_EQ(*lazy[i].inherited, *whole[i].inherited) << what << " page " << i;
    EXPECT_EQ(lazy[i].dict.value(), whole[i].dict.value()) << what << " page " << i;
  }
}

// A tree whose nodes are objects of the file or members of an object stream lists the
// pages, places and dictionaries the same file read whole (every object set as an edit)
// lists, whatever the nodes' bytes hold.
TEST(PageTree, TreesListAsReadWhole) {
  struct Case {
    std::string name;
    std::vector<std::string> bodies;
    std::vector<std::uint32_t> expected;
  };
  const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
  const std::string root = "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>";
  const auto two = [&](std::string first, std::string second) {
    return std::vector<std::string>{catalog, root, std::move(first), std::move(second)};
  };
  const Case cases[] = {
      {"inheritance and node kinds", INHERITING_TREE, {4, 5, 6, 8}},
      {"plain values of every kind",
       two("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612.5 -792] /Rotate -90 /B true "
           "/C false /D null /E [[1 2] << /F 7 0 R >>] /Contents 9 0 R >>",
           "<</Type/Page/Parent 2 0 R/Annots[5 0 R 6 0 R]/UserUnit 2.0/Empty>>"),
       {3, 4}},
      {"a kid without Type and with Kids is an inner node",
       two("<< /Kids [4 0 R] >>", "<< /Type /Page >>"), {4, 4}},
      {"a Type written with an escape",
       two("<< /Type /Pag#65s /Kids [4 0 R] >>", "<< /Type /Page >>"), {4, 4}},
      {"a key written with an escape",
       two("<< /#4bids [4 0 R] >>", "<< /Type /Page >>"), {4, 4}},
      {"Type Page wins over Kids", two("<< /Type /Page /Kids [4 0 R] >>", "<< /Type /Page >>"),
       {3, 4}},
      {"a Type that is no name",
       two("<< /Type 5 /Kids [4 0 R] >>", "<< /Type (Page) >>"), {4, 4}},
      {"the last Type wins",
       two("<< /Type /Page /Type /Pages /Kids [4 0 R] >>", "<< /Type /Pages /Type /Page >>"),
       {4, 4}},
      {"a Type without a value", two("<< /Kids [4 0 R] /Type >>", "<< /Type >>"), {4, 4}},
      {"strings, hex strings and comments",
       two("<< /Type /Page /T (a >> b) >>", "<< /Type /Page % note\n /U <41> >>"), {3, 4}},
      {"numbers the plain look does not follow",
       two("<< /Type /Page /A +1 /B .5 /C -0 /D 1.5.2 >>",
           "<< /Type /Page /A 12345678901 /B 5 0 % c\n R >>"),
       {3, 4}},
      {"a broken number", two("<< /Type /Page /A 1e5 >>", "<< /Type /Page /A 1-2 >>"), {3}},
      {"unfinished dictionaries",
       two("<< /Type /Page /MediaBox [0 0 612 792 >>", "<< /Type /Page /Parent 2 0 R"), {}},
      {"a number and a name as kids", two("42", "/Page"), {}},
      {"a stream as a page",
       two("<< /Type /Page /Length 1 >>\nstream\nx\nendstream", "<< /Type /Page >>"), {3, 4}},
      {"a loop through a member",
       {catalog, root, "<< /Type /Page /Parent 2 0 R >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R 5 0 R 3 0 R] >>", "<< /Type /Page >>"},
       {3, 5, 3}},
  };
  for (const auto& c : cases) {
    // The plain file repairs what it cannot parse its own way: only its pages' agreement
    // with the whole read is checked.
    for (const bool in_stream : {true, false}) {
      const auto f = in_stream ? from_members(c.bodies) : from_objects(c.bodies);
      const std::string what = c.name + (in_stream ? " (object stream)" : " (file)");
      const auto listed = folium_model::page_list(f.doc);
      std::vector<std::uint32_t> listed_numbers;
      for (const auto& page : *listed) listed_numbers.push_back(page.reference.num);
      if (in_stream) {
        EXPECT_EQ(listed_numbers, c.expected) << what;
      }
      expect_same_pages(*listed, *folium_model::page_list(read_whole(f.doc)), what);
      // Read, a page that inherits nothing is the object the tree's other readers get.
      for (const auto& page : *listed) {
        if (!page.inherited->empty()) continue;
        const auto object = folium_model::tree_object(f.doc, page.reference.num);
        const auto* stream = object->as_stream();
        EXPECT_EQ(&page.dict.value(), stream ? &stream->dict : object->as_dict()) << what;
      }
    }
  }
}

// The walk reads each page object for the few entries it needs and steps over the rest. A
// page read that way answers every entry as the page read whole does (its own values, the
// ones it inherits, the ones it lacks), reads itself whole only when asked an entry it
// stepped over, and then is the very object the tree's other readers get; whatever sits in
// the values before the entries the walk needs.
TEST(PageTree, PagesReadForTheWalksEntriesAnswerAsReadWhole) {
  struct Case {
    std::string name;
    std::string page;  // object 3; object 4 is a plain page
    bool skimmed;      // whether the walk can read it for its entries only
  };
  const std::string deep = std::string(120, '[') + std::string(120, ']');
  const Case cases[] = {
      {"Parent and Type after large values",
       "<< /Resources << /Font << /F1 9 0 R /F2 << /Type /Font /Widths [1 2 [3 4]] >> >>"
       " /X (a >> b /Parent 7 0 R) >> /Group << /S /Transparency >> /Thumb 9 0 R"
       " /Type /Page /Parent 2 0 R /Annots [9 0 R] /Contents 9 0 R >>",
       true},
      {"keys named inside strings, hex strings and comments",
       "<< /T (x \\) /Type /Pages /Kids [4 0 R]) % /Kids [4 0 R] >>\n /H <3e3e> /Type /Page"
       " /Parent 2 0 R >>",
       true},
      {"boxes, turn and resources inherited", "<< /Type /Page /Parent 2 0 R /Group << /S /T >> >>",
       true},
      {"its own values win over inherited ones",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 20] /Rotate 0 /Resources << /P 1 >> >>",
       true},
      {"keys with escapes, repeated, without a value",
       "<< /#54ype /Page /Parent 2 0 R /Rotate 90 /Rotate 180 /Group 1 /Group << /S /T >>"
       " /Thumb >>",
       true},
      {"a value nested deep", "<< /Deep " + deep + " /Type /Page /Parent 2 0 R >>", true},
      {"many other keys, longer than a short string holds",
       "<< /PieceInfoOfALongName 1 /Type /Page /SeparationInfoLong << /X 1 >> /Parent 2 0 R"
       " /Contents 9 0 R /AnotherRatherLongKeyName [1 2] >>",
       true},
      {"a stream", "<< /Type /Page /Parent 2 0 R /Length 1 >>\nstream\nx\nendstream", false},
  };
  const std::vector<std::string_view> keys = {
      "Type",   "Parent", "Kids",      "Count", "MediaBox", "CropBox", "Rotate", "UserUnit",
      "Annots", "Contents", "Resources", "Group", "Thumb",  "Deep",    "T",      "Nope",
      "PieceInfoOfALongName", "SeparationInfoLong", "AnotherRatherLongKeyName"};
  for (const auto& c : cases) {
    for (const bool in_stream : {true, false}) {
      // A stream cannot sit in an object stream: it stays a file object there.
      const std::vector<std::string> bodies = {
          "<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R 4 0 R 3 0 R] /Count 3 /MediaBox [0 0 500 700]"
          " /Rotate 270 /Resources << /Font << /F1 9 0 R >> >> >>",
          c.page, "<< /Type /Page /Parent 2 0 R /CropBox [1 1 9 9] >>"};
      const auto f = in_stream ? from_members(bodies) : from_objects(bodies);
      const std::string what = c.name + (in_stream ? " (object stream)" : " (file)");
      const auto listed = folium_model::page_list(f.doc);
      const auto whole = folium_model::page_list(read_whole(f.doc));
      ASSERT_EQ(listed->size(), 3u) << what;
      ASSERT_EQ(whole->size(), 3u) << what;
      const folium_model::Page& page = (*listed)[0];
      EXPECT_EQ(page.dict.skimmed(), c.skimmed) << what;
      EXPECT_TRUE((*listed)[1].dict.skimmed()) << what;
      // The walk's own entries, and those the page lacks, are answered without reading it.
      const auto same = [&](const Object* a, const Object* b, std::string_view key) {
        EXPECT_EQ(a != nullptr, b != nullptr) << what << " " << key;
        if (a && b) {
          EXPECT_EQ(*a, *b) << what << " " << key;
        }
      };
      const auto own = folium_model::tree_object(read_whole(f.doc), 3);
      const Dict* own_dict = own->as_dict() ? own->as_dict() : &own->as_stream()->dict;
      for (const auto key : keys) {
        const bool walks = std::find(std::begin(folium_model::SKIMMED_KEYS),
                                     std::end(folium_model::SKIMMED_KEYS),
                                     key) != std::end(folium_model::SKIMMED_KEYS);
        if (!walks && own_dict->contains(key)) continue;
        same(page.dict.get(key), (*whole)[0].dict.get(key), key);
        same(folium_model::page_object(f.doc, 3).get(key), own_dict->get(key), key);
      }
      EXPECT_EQ(page.dict.skimmed(), c.skimmed) << what << ": read whole for the walk's entries";
      // Any entry, asked of the page, of the page object or of the tree's readers.
      for (const auto key : keys) {
        same(folium_model::page_object(f.doc, 3).get(key), own_dict->get(key), key);
        same(page.dict.get(key), (*whole)[0].dict.get(key), key);
      }
      EXPECT_FALSE(page.dict.skimmed()) << what;
      expect_same_pages(*listed, *whole, what);
      // Read whole once: the place listing it again, its later reads and the tree's other
      // readers share that one object.
      const auto kept = folium_model::tree_object(f.doc, 3);
      EXPECT_EQ(*kept, *own) << what;
      if (!c.skimmed) continue;
      EXPECT_EQ(&(*listed)[0].dict.value(), &(*listed)[2].dict.value()) << what;
      EXPECT_EQ(kept, folium_model::tree_object(f.doc, 3)) << what;
    }
  }
}

// The entries the page list's readers take of every page at once answer as each asked on
// its own, and the geometry read from them as from the tree read whole: boxes, turn and user
// unit own or inherited, broken or by reference, pages skimmed, read whole or filled from
// their ancestors, in an object stream or as file objects.
TEST(PageTree, EachPagesEntriesAtOnceAnswerAsAskedOneByOne) {
  struct Case {
    std::string name;
    std::string inherited;  // entries of the tree's root, object 2
    std::string page;       // the entries of page 3 besides /Type and /Parent
  };
  const Case cases[] = {
      {"own boxes, turn and unit", "",
       "/MediaBox [0 0 10 20] /CropBox [1 1 5 5] /Rotate 90 /UserUnit 2"},
      {"everything inherited", "/MediaBox [0 0 300 400] /CropBox [10 10 200 300] /Rotate 180",
       ""},
      {"own values win over inherited ones", "/MediaBox [0 0 300 400] /Rotate 270",
       "/MediaBox [5 5 50 60] /Rotate -90 /Resources << /Font << /F1 9 0 R >> >>"},
      {"broken boxes, turn and unit", "/CropBox [0 0 /x 1]",
       "/MediaBox [0 0 /a 10] /CropBox (box) /Rotate /R /UserUnit (u)"},
      {"turns and units out of range", "", "/Rotate 450.0 /UserUnit 100000"},
      {"a fractional turn and a small unit", "/Rotate 45", "/Rotate 45.5 /UserUnit 0.5"},
      {"boxes and turn by reference", "/CropBox 9 0 R", "/MediaBox 9 0 R /Rotate 8 0 R"},
      {"kids, count and annotations on a page", "",
       "/Kids [] /Count 0 /Annots [9 0 R] /Contents 9 0 R /Group << /S /Transparency >>"},
      {"a media box in reversed order", "", "/MediaBox [612 792 0 0] /CropBox [700 0 -5 900]"},
  };
  const auto expect_entries = [](const folium_model::PageDict& dict, const std::string& what) {
    const folium_model::PageEntries found = dict.entries();
    const std::pair<const Object*, std::string_view> each[] = {
        {found.type, "Type"},          {found.parent, "Parent"},     {found.kids, "Kids"},
        {found.count, "Count"},        {found.media_box, "MediaBox"}, {found.crop_box, "CropBox"},
        {found.rotate, "Rotate"},      {found.user_unit, "UserUnit"}};
    // The very values `get` gives, not copies of them.
    for (const auto& [value, key] : each) EXPECT_EQ(value, dict.get(key)) << what << " " << key;
  };
  for (const auto& c : cases) {
    for (const bool in_stream : {true, false}) {
      for (const bool stream_page : {false, true}) {
        // A page written as a stream is read whole, and so is one whose object a stream
        // cannot hold.
        if (stream_page && in_stream) continue;
        const std::string page = "<< /Type /Page /Parent 2 0 R " + c.page +
                                 (stream_page ? " /Length 1 >>\nstream\nx\nendstream" : " >>");
        std::vector<std::string> bodies = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 " + c.inherited + " >>", page,
            "<< /Type /Page /Parent 2 0 R >>", "<< >>", "<< >>", "<< >>", "270", "[0 0 99 88]"};
        const auto f = in_stream ? from_members(bodies) : from_objects(bodies);
        const std::string what = c.name + (in_stream ? " (object stream)" : " (file)") +
                                 (stream_page ? " (stream)" : "");
        const auto listed = folium_model::page_list(f.doc);
        const Document whole_doc = read_whole(f.doc);
        const auto whole = folium_model::page_list(whole_doc);
        ASSERT_EQ(listed->size(), 2u) << what;
        ASSERT_EQ(whole->size(), 2u) << what;
        for (std::size_t i = 0; i < 2; ++i) {
          const folium_model::Page& lazy = (*listed)[i];
          const folium_model::Page& read = (*whole)[i];
          const std::string at = what + " page " + std::to_string(i);
          const bool skimmed = lazy.dict.skimmed();
          expect_entries(lazy.dict, at);
          expect_entries(read.dict, at + " read whole");
          EXPECT_EQ(lazy.dict.skimmed(), skimmed) << at << ": the entries read it whole";
          EXPECT_EQ(lazy.crop(f.doc), read.crop(whole_doc)) << at;
          EXPECT_EQ(lazy.rotation(f.doc), read.rotation(whole_doc)) << at;
          EXPECT_EQ(lazy.user_unit(f.doc), read.user_unit(whole_doc)) << at;
          EXPECT_EQ(lazy.display_size(f.doc), read.display_size(whole_doc)) << at;
          // Once read whole for another entry, a skimmed page still answers the same.
          (void)lazy.dict.value();
          expect_entries(lazy.dict, at + " after a whole read");
        }
      }
    }
  }
}

namespace {

// Whether `a` and `b` are the same value: the same kinds throughout, reals of the same bits.
bool exactly(const Object* a, const Object* b) {
  if (!a || !b) return a == b;
  if (a->kind() != b->kind()) return false;
  if (const auto* x = std::get_if<double>(&a->value))
    return std::bit_cast<std::uint64_t>(*x) == std::bit_cast<std::uint64_t>(std::get<double>(b->value));
  if (const auto* x = a->as_array()) {
    const auto* y = b->as_array();
    if (x->size() != y->size()) return false;
    for (std::size_t i = 0; i < x->size(); ++i)
      if (!exactly(&(*x)[i], &(*y)[i])) return false;
    return true;
  }
  return *a == *b;
}

}  // namespace

// Pages in a row whose media boxes are written alike, or nearly (an integer or a real, 0 or
// -0, a fifth number, a name, a reference, none), with their other entries before and after
// the box, and whose type and parent change from one to the next (another parent, another
// generation, none, a string, an array): each page answers every entry the walk read exactly
// as the page read whole.
TEST(PageTree, PagesInARowAnswerTheirOwnBoxesExactly) {
  const std::string pages[] = {
      "/MediaBox [0 0 612 792] /Type /Page /Parent 2 0 R",
      "/Type /Page /Rotate 90 /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [1 1 5 5]",
      "/Type /Page /Parent 2 0 R /MediaBox [0 0 612.0 792] /UserUnit 2",
      "/Type /Page /Parent 2 0 R /MediaBox [-0.0 0 612 792] /Contents 9 0 R",
      "/Type /Page /Parent 2 0 R /MediaBox [0.0 0 612 792]",
      "/Annots [9 0 R] /MediaBox [0.0 0 612 792] /Type /Page /Parent 2 0 R /Rotate 180",
      "/Type /Page /Parent 2 0 R /Rotate 270",
      "/Type /Page /Parent 2 0 R /MediaBox [0 0 612 792 1]",
      "/Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]",
      "/Type /Page /Parent 2 0 R /MediaBox 24 0 R /CropBox [0 0 612 792]",
      "/CropBox [2 2 3 3] /Type /Page /MediaBox [0 0 612 792] /Parent 2 0 R",
      "/Type /Page /Parent 2 0 R /MediaBox [/a 0 612 792]",
      "/Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << >> >>",
      "/Type /Page /Parent 3 0 R /MediaBox [0 0 612 792]",
      "/MediaBox [0 0 612 792] /Parent 3 0 R /Type /Page",
      "/Type /Page /Parent 3 1 R /MediaBox [0 0 612 792]",
      "/Parent 3 0 R /MediaBox [0 0 612 792]",
      "/Type (Page) /Parent 3 0 R /MediaBox [0 0 612 792]",
      "/Type /Page /Parent [3 0 R] /MediaBox [0 0 612 792]",
  };
  const std::size_t count = std::size(pages);
  ASSERT_EQ(count, 19u);  // pages 4 to 22; 24 is the box by reference
  std::string kids;
  for (std::size_t i = 0; i < count; ++i) kids += std::to_string(4 + i) + " 0 R ";
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) +
          " /MediaBox [0 0 100 100] >>",
      "<< >>"};
  for (const auto& page : pages) bodies.push_back("<< " + page + " >>");
  bodies.push_back("<< >>");           // 4 + count
  bodies.push_back("[0 0 612 792]");  // 5 + count
  for (const bool in_stream : {true, false}) {
    const auto f = in_stream ? from_members(bodies) : from_objects(bodies);
    const auto listed = folium_model::page_list(f.doc);
    const Document whole_doc = read_whole(f.doc);
    const auto whole = folium_model::page_list(whole_doc);
    ASSERT_EQ(listed->size(), count);
    ASSERT_EQ(whole->size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string what = pages[i] + (in_stream ? " (object stream)" : " (file)");
      const auto& lazy = (*listed)[i].dict;
      EXPECT_TRUE(lazy.skimmed()) << what;
      for (const auto key : folium_model::SKIMMED_KEYS)
        EXPECT_TRUE(exactly(lazy.get(key), (*whole)[i].dict.get(key))) << what << " " << key;
      EXPECT_TRUE(exactly(lazy.entries().media_box, (*whole)[i].dict.get("MediaBox"))) << what;
      const auto own = folium_model::page_object(f.doc, static_cast<std::uint32_t>(4 + i));
      EXPECT_TRUE(exactly(own.get("MediaBox"), whole_doc.get(4 + i)->as_dict()->get("MediaBox")))
          << what;
    }
  }
}

// An inner node the walk read for its keys is kept as the object a load of it gives, whether
// it has other entries or none, repeated keys or an inherited box, and lists the same pages.
TEST(PageTree, InnerNodesReadForTheWalkAreTheObjectsALoadGives) {
  const std::string roots[] = {
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Count 2 /Kids [3 0 R 4 0 R] /Type /Pages /MediaBox [0 0 10 10] /Rotate 90 >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 /Kids [4 0 R 3 0 R] /Count 2 >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Resources << /Font << >> >> >>",
      "<< /Kids [3 0 R 4 0 R] /Count 2 >>",
  };
  for (const auto& root : roots) {
    const std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>", root,
                                             "<< /Type /Page /Parent 2 0 R >>",
                                             "<< /Type /Page /Parent 2 0 R /Rotate 180 >>"};
    for (const bool in_stream : {true, false}) {
      const auto f = in_stream ? from_members(bodies) : from_objects(bodies);
      const std::string what = root + (in_stream ? " (object stream)" : " (file)");
      const auto listed = folium_model::page_list(f.doc);
      const Document whole_doc = read_whole(f.doc);
      expect_same_pages(*listed, *folium_model::page_list(whole_doc), what);
      const auto fresh = in_stream ? from_members(bodies) : from_objects(bodies);
      EXPECT_EQ(*folium_model::tree_object(f.doc, 2), *fresh.doc.get(2)) << what;
      EXPECT_EQ(*f.doc.get(2), *fresh.doc.get(2)) << what;
    }
  }
}

// A kids array of 1.1 million places, small on disk in a compressed object stream: the
// walk stops at its limit of places, every place sharing the one page object.
TEST(PageTree, AHugeKidsArrayStopsAtTheLimitOfPlaces) {
  std::string kids;
  kids.reserve(7 << 20);
  for (int i = 0; i < 1100000; ++i) kids += "3 0 R ";
  const auto members = from_members({"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [" + kids + "] >>",
                                     "<< /Type /Page /Parent 2 0 R >>"},
                                    true);
  EXPECT_LT(members.bytes.size(), std::size_t{1} << 20);
  const auto list = folium_model::page_list(members.doc);
  // The root and 999,999 places make the million places examined.
  ASSERT_EQ(list->size(), 999999u);
  // Read for the walk's entries only, once for every place.
  EXPECT_TRUE((*list)[0].dict.skimmed());
  EXPECT_TRUE((*list)[999998].dict.skimmed());
  EXPECT_EQ(&(*list)[0].dict.value(), &(*list)[999998].dict.value());
  EXPECT_EQ((*list)[999998].reference, (ObjRef{3, 0}));
  EXPECT_EQ((*list)[999998].slot, 999998u);
}

TEST(PageTree, InheritanceAndNodeKinds) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const auto f = from_objects(INHERITING_TREE);
  const auto ps = pages(f.doc);
  EXPECT_EQ(numbers(ps), (std::vector<std::uint32_t>{4, 5, 6, 8}));
  folium_testing::TempDir dir;
  EXPECT_EQ(static_cast<int>(ps.size()), qpdf_pages(dir, f.bytes));
  ASSERT_EQ(ps.size(), 4u);

  const Dict& first = ps[0].dict;
  // The page's own keys come first, the inherited ones after them.
  std::vector<std::string> keys;
  for (const auto& [k, v] : first) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "Parent", "Contents", "Resources", "MediaBox",
                                            "CropBox", "Rotate"}));
  EXPECT_EQ(first.reference("Resources"), (ObjRef{10, 0}));  // references not followed
  EXPECT_EQ(*first.get("MediaBox"), Object(Array{Object(0), Object(0), Object(500), Object(700)}));
  EXPECT_EQ(first.integer("Rotate"), 90);

  // A page's own values win over inherited ones.
  EXPECT_EQ(ps[1].dict.integer("Rotate"), 180);
  EXPECT_EQ(*ps[1].dict.get("MediaBox"),
            Object(Array{Object(0), Object(0), Object(300), Object(300)}));
  EXPECT_EQ(ps[1].dict.reference("Resources"), (ObjRef{10, 0}));
  // Pages beside the inner node get the root's values only.
  for (const auto& p : {ps[2], ps[3]}) {
    EXPECT_TRUE(p.dict.get("Resources")->as_dict()) << p.reference.num;
    EXPECT_FALSE(p.dict.contains("CropBox")) << p.reference.num;
    EXPECT_EQ(p.dict.integer("Rotate"), 90) << p.reference.num;
  }
}

// A page that sets every inheritable entry itself, or whose ancestors set none it lacks, is
// listed with the dictionary of the object read: a document of many such pages holds each
// page object once. A page that inherits gets a filled copy, and its object is left alone.
TEST(PageTree, PagesShareTheirObjectUnlessTheyInherit) {
  const auto f = from_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Rotate 90 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Rotate 0 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] >>",
  });
  const auto list = folium_model::page_list(f.doc);
  ASSERT_EQ(list->size(), 2u);
  const auto own = folium_model::tree_object(f.doc, 3);
  const auto inheriting = folium_model::tree_object(f.doc, 4);
  ASSERT_TRUE(own->as_dict() && inheriting->as_dict());
  EXPECT_EQ(&(*list)[0].dict.value(), own->as_dict());
  EXPECT_EQ((*list)[0].dict.integer("Rotate"), 0);
  EXPECT_NE(&(*list)[1].dict.value(), inheriting->as_dict());
  EXPECT_EQ((*list)[1].dict.integer("Rotate"), 90);
  EXPECT_FALSE(inheriting->as_dict()->contains("Rotate"));
  // Setting an entry on a listed page's copy changes neither the list nor the object.
  folium_model::Page changed = (*list)[0];
  changed.dict.set("Rotate", 180);
  EXPECT_EQ(changed.dict.integer("Rotate"), 180);
  EXPECT_EQ((*list)[0].dict.integer("Rotate"), 0);
  EXPECT_EQ(own->as_dict()->integer("Rotate"), 0);
}

// Page objects numbered far apart, and out of order: every walk lists them in tree order,
// and each is kept once for the readers of the tree, whatever its number.
TEST(PageTree, PagesNumberedFarApartAreListedAndKept) {
  const std::vector<std::uint32_t> kids = {4000000, 3, 4100, 3000000000u, 5};
  std::string pdf = "%PDF-1.7\n";
  std::vector<std::pair<std::uint32_t, std::size_t>> at;
  const auto put = [&](std::uint32_t num, const std::string& body) {
    at.emplace_back(num, pdf.size());
    pdf += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
  };
  std::string listed;
  for (std::uint32_t k : kids) listed += std::to_string(k) + " 0 R ";
  put(1, "<< /Type /Catalog /Pages 2 0 R >>");
  put(2, "<< /Type /Pages /Kids [" + listed + "] /Count 5 >>");
  for (std::uint32_t k : kids) put(k, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] >>");
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 1\n0000000000 65535 f \n";
  for (const auto& [num, offset] : at) {
    char row[32];
    std::snprintf(row, sizeof row, "%010zu 00000 n \n", offset);
    pdf += std::to_string(num) + " 1\n" + row;
  }
  pdf += "trailer\n<< /Size 3000000001 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
  auto doc = Document::open(folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pdf.begin(), pdf.end())));
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_TRUE(doc->repairs().empty());

  const auto list = folium_model::page_list(*doc);
  ASSERT_EQ(list->size(), kids.size());
  for (std::size_t i = 0; i < kids.size(); ++i) {
    EXPECT_EQ((*list)[i].reference.num, kids[i]);
    const auto kept = folium_model::kept_tree_object(*doc, kids[i]);
    ASSERT_TRUE(kept) << kids[i];
    EXPECT_EQ(kept->as_dict(), &(*list)[i].dict.value()) << kids[i];
  }
  EXPECT_FALSE(folium_model::kept_tree_object(*doc, 4));
  EXPECT_FALSE(folium_model::kept_tree_object(*doc, 3999999));
  const Document copy = *doc;
  EXPECT_EQ(folium_model::page_list(copy), list);
}

TEST(PageTree, TheObjectsKeptForAFileNoDocumentHoldsAreLetGoWhenAsked) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  // Pages inside an object stream: a page read whole holds that stream, a slice of the file.
  folium_test_pdf::PdfBuilder b;
  for (const auto& body : INHERITING_TREE) b.add(body);
  folium_testing::write_file(dir / "plain.pdf", b.build(1));
  const auto made = folium_testing::run_tool({"qpdf", "--object-streams=generate",
                                              (dir / "plain.pdf").string(),
                                              (dir / "packed.pdf").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string packed = folium_testing::read_file(dir / "packed.pdf");
  std::weak_ptr<const folium_cos::bytes::Storage> file;
  {
    auto bytes = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(packed.begin(), packed.end()));
    file = bytes;
    auto doc = Document::open(std::move(bytes));
    ASSERT_TRUE(doc) << doc.error().message();
    const auto list = folium_model::page_list(*doc);
    ASSERT_EQ(list->size(), 4U);
    // An entry the walk skimmed over: each page is read whole.
    for (const auto& page : *list) EXPECT_TRUE(page.dict.get("Resources")) << page.reference.num;
  }
  // The document is gone; what the walks kept of its file is not, until asked.
  ASSERT_FALSE(file.expired());
  folium_model::drop_unheld_trees();
  EXPECT_TRUE(file.expired());
}

TEST(PageTree, CyclesAndSharedKids) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  folium_testing::TempDir dir;
  // A kid that points back at the root: the loop is cut, both pages listed once.
  const auto loop = from_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R >>",
      "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R 5 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 4 0 R >>",
  });
  EXPECT_EQ(numbers(pages(loop.doc)), (std::vector<std::uint32_t>{3, 5}));
  EXPECT_EQ(qpdf_pages(dir, loop.bytes), 2);

  // The same page twice among the kids, and a kid that is its own parent: a page is listed
  // at each place, as qpdf and mutool count it, and an ancestor is not descended again.
  const auto shared = from_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R >>",
  });
  EXPECT_EQ(numbers(pages(shared.doc)), (std::vector<std::uint32_t>{3, 3}));
  EXPECT_EQ(qpdf_pages(dir, shared.bytes), 2);
  const auto both = from_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 3 0 R 2 0 R] /Count 3 >>",
      "<< /Type /Page /Parent 2 0 R >>",
      "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R 5 0 R 4 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 4 0 R >>",
  });
  const auto listed = pages(both.doc);
  EXPECT_EQ(numbers(listed), (std::vector<std::uint32_t>{3, 5, 3}));
  ASSERT_EQ(listed.size(), 3u);
  // Each place knows the node that lists it and where.
  EXPECT_EQ(listed[0].parent, (ObjRef{2, 0}));
  EXPECT_EQ(listed[0].slot, 0u);
  EXPECT_EQ(listed[1].parent, (ObjRef{4, 0}));
  EXPECT_EQ(listed[1].slot, 1u);
  EXPECT_EQ(listed[2].slot, 2u);
}

// Giving one place of a shared page its own object: the place's /Kids entry names a copy
// (its /Annots list its own), every other place still lists the original, and a page
// listed once is left as it is.
TEST(PageTree, OwnPageCopiesOnlyThePlaceChanged) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  struct Case {
    std::string name;
    std::vector<std::string> bodies;
    std::size_t index;
    std::vector<std::uint32_t> before;
    // The places still listing the original object, after.
    std::vector<std::size_t> original_at;
  };
  const std::string page = "<< /Type /Page /Parent 2 0 R /Annots 9 0 R /MediaBox [0 0 200 200] >>";
  const Case cases[] = {
      {"twice in one /Kids, the second place",
       {"<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 3 0 R 4 0 R] /Count 3 >>", page,
        "<< /Type /Page /Parent 2 0 R >>"},
       1,
       {3, 3, 4},
       {0}},
      {"twice in one /Kids, the first place",
       {"<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 3 0 R 4 0 R] /Count 3 >>", page,
        "<< /Type /Page /Parent 2 0 R >>"},
       0,
       {3, 3, 4},
       {1}},
      {"in an indirect /Kids array and again deeper down",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids 5 0 R /Count 2 >>", page,
        "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 >>", "[3 0 R 4 0 R]"},
       0,
       {3, 3},
       {1}},
      {"a page listed once",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page},
       0,
       {3},
       {0}},
  };
  for (const auto& c : cases) {
    auto bodies = c.bodies;
    while (bodies.size() < 8) bodies.push_back("null");
    bodies.push_back("[]");  // 9: the annotation list
    auto f = from_objects(bodies);
    ASSERT_EQ(numbers(pages(f.doc)), c.before) << c.name;
    const auto before = pages(f.doc);
    const auto owned = folium_model::own_page(f.doc, c.index);
    ASSERT_TRUE(owned) << c.name;
    const auto after = pages(f.doc);
    ASSERT_EQ(after.size(), before.size()) << c.name;
    EXPECT_EQ(after[c.index].reference, *owned) << c.name;
    for (std::size_t i = 0; i < after.size(); ++i) {
      const bool original =
          std::find(c.original_at.begin(), c.original_at.end(), i) != c.original_at.end();
      if (original) {
        EXPECT_EQ(after[i].reference, before[i].reference) << c.name << ", " << i;
      }
      if (i == c.index) continue;
      if (before[i].reference != before[c.index].reference) {
        EXPECT_EQ(after[i].reference, before[i].reference) << c.name << ", " << i;
      }
    }
    const bool copied = before.size() > 1 && *owned != before[c.index].reference;
    EXPECT_EQ(copied, c.before.size() > 1) << c.name;
    if (copied) {
      EXPECT_EQ(after[c.index].dict.get("Parent")->as_ref(), after[c.index].parent) << c.name;
      EXPECT_TRUE(after[c.index].dict.get("Annots")->as_array()) << c.name;
      // The place's own copy now: asking again changes nothing.
      EXPECT_EQ(folium_model::own_page(f.doc, c.index), owned) << c.name;
    } else {
      EXPECT_TRUE(f.doc.slots.empty()) << c.name;
    }
    auto saved = folium_cos::writer::write_incremental(f.doc, {});
    ASSERT_TRUE(saved) << c.name;
    folium_testing::TempDir dir;
    const std::string out(saved->begin(), saved->end());
    EXPECT_EQ(qpdf_pages(dir, out), static_cast<int>(before.size())) << c.name;
  }
  Document none = Document::new_empty();
  EXPECT_FALSE(folium_model::own_page(none, 0));
}

// Trees that cannot be read give fewer pages, never an error.
TEST(PageTree, UnreadableTrees) {
  struct Case {
    std::string name;
    std::vector<std::string> bodies;
    std::vector<std::uint32_t> expected;
  };
  const Case cases[] = {
      {"Pages is direct",
       {"<< /Pages << /Type /Pages /Kids [2 0 R] >> >>", "<< /Type /Page >>"},
       {}},
      {"Pages names nothing", {"<< /Pages 9 0 R >>"}, {}},
      {"a Pages node without Kids", {"<< /Pages 2 0 R >>", "<< /Type /Pages /Count 1 >>"}, {}},
      {"Pages is a number", {"<< /Pages 2 0 R >>", "42"}, {}},
      {"Kids is no array",
       {"<< /Pages 2 0 R >>", "<< /Type /Pages /Kids 3 0 R >>", "<< /Type /Page >>"},
       {}},
      {"kids that are no references or no dictionaries",
       {"<< /Pages 2 0 R >>", "<< /Type /Pages /Kids [<< /Type /Page >> 5 3 0 R 4 0 R 9 0 R] >>",
        "(text)", "<< /Type /Page >>"},
       {4}},
      {"indirect Kids",
       {"<< /Pages 2 0 R >>", "<< /Type /Pages /Kids 3 0 R >>", "[4 0 R]", "<< /Type /Page >>"},
       {4}},
      {"a stream as a page",
       {"<< /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] >>",
        "<< /Type /Page /Length 1 >>\nstream\nx\nendstream"},
       {3}},
  };
  for (const auto& c : cases) {
    const auto f = from_objects(c.bodies);
    EXPECT_EQ(numbers(pages(f.doc)), c.expected) << c.name;
  }
  Document no_root = Document::new_empty();
  no_root.trailer.remove("Root");
  EXPECT_TRUE(pages(no_root).empty());
  EXPECT_TRUE(pages(Document::new_empty()).empty());
  Document array_catalog = Document::new_empty();
  const auto root = *array_catalog.root();
  array_catalog.set(root.num, root.gen, Array{Object::name("Pages"), Object(ObjRef{1, 0})});
  EXPECT_TRUE(pages(array_catalog).empty());
}

// Walks of a tree larger than the document's object cache read the same pages every
// time, and copies of a store that share what was read still see their own edits.
TEST(PageTree, RepeatedWalksOfCopiesSeeTheirOwnEdits) {
  constexpr std::size_t COUNT = 1500;
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (std::size_t i = 0; i < COUNT; ++i) {
    kids += std::to_string(3 + i) + " 0 R ";
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 " + std::to_string(i + 1) +
                     "] >>");
  }
  bodies[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(COUNT) + " >>";
  const auto f = from_objects(bodies);
  const auto first = pages(f.doc);
  ASSERT_EQ(first.size(), COUNT);

  Document copy = f.doc.clone();
  const ObjRef turned = first[700].reference;
  ASSERT_TRUE(copy.update_dict(turned.num, turned.gen, [](Dict& d) { d.set("Rotate", 90); }));
  const ObjRef tree{2, 0};
  ASSERT_TRUE(copy.update_dict(tree.num, tree.gen, [&](Dict& d) {
    Array reversed;
    for (auto it = first.rbegin(); it != first.rend(); ++it) reversed.push_back(it->reference);
    d.set("Kids", reversed);
  }));

  for (int walk = 0; walk < 2; ++walk) {
    const auto again = pages(f.doc);
    ASSERT_EQ(again.size(), COUNT);
    for (std::size_t i = 0; i < COUNT; ++i) {
      EXPECT_EQ(again[i].reference, first[i].reference);
      EXPECT_EQ(again[i].dict, first[i].dict);
    }
    const auto edited = pages(copy);
    ASSERT_EQ(edited.size(), COUNT);
    EXPECT_EQ(edited.front().reference, first.back().reference);
    EXPECT_EQ(edited[COUNT - 1 - 700].dict.integer("Rotate"), std::optional<std::int64_t>(90));
    EXPECT_FALSE(again[700].dict.contains("Rotate"));
  }
}

TEST(PageTree, PageReferencesAreSharedOnlyByUneditedStores) {
  const auto f = from_objects(INHERITING_TREE);
  // Type /Page wins over /Kids, and a node without /Kids is a page, as for the readers.
  const std::vector<ObjRef> want = {{4, 0}, {5, 0}, {6, 0}, {8, 0}};
  EXPECT_EQ(folium_model::page_refs(f.doc), want);
  // Another store of the same bytes takes the same walk, and answers the same.
  auto again = Document::open(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(f.bytes.begin(), f.bytes.end())));
  ASSERT_TRUE(again);
  EXPECT_EQ(folium_model::page_refs(*again), want);
  // An edited copy is walked anew; the store it came from still answers as before.
  Document copy = f.doc.clone();
  ASSERT_TRUE(copy.update_dict(2, 0, [](Dict& d) {
    d.set("Kids", Array{Object(ObjRef{8, 0}), Object(ObjRef{3, 0})});
  }));
  EXPECT_EQ(folium_model::page_refs(copy), (std::vector<ObjRef>{{8, 0}, {4, 0}, {5, 0}}));
  EXPECT_EQ(folium_model::page_refs(f.doc), want);
  // A store whose trailer names another root does not take the remembered walk.
  Document rooted = f.doc.clone();
  rooted.trailer.set("Root", ObjRef{9, 0});
  EXPECT_TRUE(folium_model::page_refs(rooted).empty());
}

// The pages of `doc` as its bytes written out and read anew give them: a walk of another
// source, which shares nothing with the walks remembered for `doc`.
std::vector<folium_model::Page> fresh_pages(const Document& doc) {
  auto written = folium_cos::writer::write_incremental(doc, {});
  EXPECT_TRUE(written) << (written ? "" : written.error().message());
  if (!written) return {};
  auto reopened = Document::open(folium_cos::bytes::make_buffer(std::move(*written)));
  EXPECT_TRUE(reopened) << (reopened ? "" : reopened.error().message());
  if (!reopened) return {};
  return pages(*reopened);
}

void expect_pages(const folium_model::PageList& got, const std::vector<folium_model::Page>& want,
                  const std::string& label) {
  ASSERT_EQ(got.size(), want.size()) << label;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].reference, want[i].reference) << label << ", page " << i;
    EXPECT_EQ(got[i].dict, want[i].dict) << label << ", page " << i;
  }
}

// A catalog (1) and one /Pages node (2) listing `count` pages (3 on), each `page`, the node
// with `node_extra` after its /Count.
std::vector<std::string> flat_tree(std::size_t count, const std::string& page,
                                   const std::string& node_extra = "") {
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (std::size_t i = 0; i < count; ++i) {
    kids += std::to_string(3 + i) + " 0 R ";
    bodies.push_back(page);
  }
  bodies[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + node_extra +
              " >>";
  return bodies;
}

// A run of one-page edits, each on a copy of the store before it and each walked in turn (as
// a stamp on every page walks the pages): every answer is a walk of the written bytes, and
// so are those of the copies a few edits back (undo), whose walks are no longer the newest.
TEST(PageTree, ARunOfOnePageEditsAnswersAsAFreshWalkAtEveryStep) {
  constexpr std::size_t COUNT = 40;
  const auto f =
      from_objects(flat_tree(COUNT, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"));
  std::vector<Document> steps;
  steps.push_back(f.doc.clone());
  for (std::size_t i = 0; i < COUNT; ++i) {
    Document next = steps.back().clone();
    const ObjRef page = (*folium_model::page_list(next))[i].reference;
    ASSERT_TRUE(next.update_dict(page.num, page.gen, [i](Dict& d) {
      d.set("Rotate", static_cast<std::int64_t>(90 * (i % 4)));
    }));
    // The same page again, as a stamp edits its resources and then its content.
    ASSERT_TRUE(next.update_dict(page.num, page.gen, [i](Dict& d) {
      d.set("UserUnit", static_cast<std::int64_t>(1 + i % 3));
    }));
    expect_pages(*folium_model::page_list(next), fresh_pages(next), "step " + std::to_string(i));
    steps.push_back(std::move(next));
  }
  for (const std::size_t back : {COUNT - 1, COUNT - 3, COUNT / 2, std::size_t{0}})
    expect_pages(*folium_model::page_list(steps[back]), fresh_pages(steps[back]),
                 "back at step " + std::to_string(back));
}

// Later walks take remembered ones while the objects they read are unchanged and read
// again what changed. Every answer, going to an edited copy, back to the store it was
// made from (undo) and to the copy again (redo), equals a walk of the written bytes.
TEST(PageTree, RememberedWalksAnswerAsAFreshWalkAfterEdits) {
  const std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 /MediaBox [0 0 500 700]"
      " /Resources << /Font << /F1 8 0 R >> >> >>",
      "<< /Type /Pages /Parent 2 0 R /Kids 7 0 R /Count 2 /Rotate 90 >>",
      "<< /Type /Page /Parent 2 0 R >>",
      "<< /Type /Page /Parent 3 0 R >>",
      "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 10 10] >>",
      "[5 0 R 6 0 R]",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /Catalog /Pages 10 0 R >>",
      "<< /Type /Pages /Kids [6 0 R] /Count 1 >>",
  };
  const auto set = [](std::uint32_t num, std::function<void(Dict&)> change) {
    return [num, change](Document& d) { ASSERT_TRUE(d.update_dict(num, 0, change)); };
  };
  struct Case {
    std::string name;
    std::function<void(Document&)> edit;
    // Only page objects change: the untouched pages are those of the earlier walk.
    bool pages_only;
  };
  const Case cases[] = {
      {"a page turned", set(5, [](Dict& d) { d.set("Rotate", 270); }), true},
      {"a page given an annotation list",
       set(4,
           [](Dict& d) {
             d.set("Annots", Array{Object(ObjRef{8, 0})});
           }),
       true},
      {"a page given its own resources", set(6, [](Dict& d) { d.set("Resources", Dict{}); }), true},
      {"a page edited twice",
       [&](Document& d) {
         set(5, [](Dict& p) { p.set("Rotate", 180); })(d);
         set(5, [](Dict& p) { p.set("UserUnit", 2); })(d);
       },
       true},
      {"a page turned among more edits than the tree has nodes",
       [&](Document& d) {
         for (int i = 0; i < 40; ++i) d.add(Object(Dict{}));
         set(5, [](Dict& p) { p.set("Rotate", 90); })(d);
       },
       true},
      {"an inner node turned", set(3, [](Dict& d) { d.set("Rotate", 180); }), false},
      {"inherited resources changed",
       set(2,
           [](Dict& d) {
             d.set("Resources", Object(ObjRef{8, 0}));
           }),
       false},
      {"the inherited media box removed", set(2, [](Dict& d) { d.remove("MediaBox"); }), false},
      {"kids reordered",
       set(2,
           [](Dict& d) {
             d.set("Kids", Array{Object(ObjRef{4, 0}), Object(ObjRef{3, 0})});
           }),
       false},
      {"an indirect Kids array changed",
       [](Document& d) {
         d.set(7, 0, Object(Array{Object(ObjRef{6, 0})}));
       },
       false},
      {"a page that became an inner node",
       set(4,
           [](Dict& d) {
             d.set("Type", Object::name("Pages"));
             d.set("Kids", Array{Object(ObjRef{6, 0})});
           }),
       false},
      {"a page freed", [](Document& d) { d.free(5, 0); }, false},
      {"the catalog names another tree",
       set(1,
           [](Dict& d) {
             d.set("Pages", ObjRef{10, 0});
           }),
       false},
      {"the trailer names another catalog",
       [](Document& d) {
         d.trailer.set("Root", ObjRef{9, 0});
       },
       false},
  };
  for (const auto& c : cases) {
    const auto f = from_objects(bodies);
    const auto before = fresh_pages(f.doc);
    ASSERT_EQ(before.size(), 3u);
    const auto first = folium_model::page_list(f.doc);
    expect_pages(*first, before, c.name + ": first walk");
    EXPECT_EQ(folium_model::page_list(f.doc.clone()), first) << c.name << ": an unedited copy";

    Document edited = f.doc.clone();
    c.edit(edited);
    const auto after = fresh_pages(edited);
    const auto walked = folium_model::page_list(edited);
    expect_pages(*walked, after, c.name + ": edited");
    if (c.pages_only) {
      for (std::size_t i = 0; i < walked->size(); ++i)
        if ((*walked)[i].dict == before[i].dict) {
          EXPECT_EQ(walked->shared(i), first->shared(i)) << c.name << ", page " << i;
        }
    }
    expect_pages(*folium_model::page_list(f.doc), before, c.name + ": undone");
    expect_pages(*folium_model::page_list(edited), after, c.name + ": redone");

    // An edit taken back by dropping its slots reads the file's objects again.
    Document reverted = edited.clone();
    reverted.slots.clear();
    reverted.trailer = f.doc.trailer;
    expect_pages(*folium_model::page_list(reverted), before, c.name + ": reverted");
  }
}

// Edits of a few pages of a large tree, one store after another as a user's edits make
// them: each list answers as a walk of the written bytes, reads the same by index and by
// iterator, and shares every page its edit left alone with the list before it; the list
// before still answers for its own store.
TEST(PageTree, EditsOfAFewPagesOfALargeTreeShareTheRest) {
  constexpr std::size_t COUNT = 200;
  const std::vector<std::string> bodies = flat_tree(
      COUNT, "<< /Type /Page /Parent 2 0 R /Contents 9999 0 R >>", " /MediaBox [0 0 500 700]");
  const auto page_num = [](std::size_t page) { return static_cast<std::uint32_t>(3 + page); };
  const auto set_on = [&](std::vector<std::size_t> pages, std::function<void(Dict&)> change) {
    return [=](Document& d) {
      for (const std::size_t page : pages) ASSERT_TRUE(d.update_dict(page_num(page), 0, change));
    };
  };
  std::vector<std::size_t> many;
  for (std::size_t i = 20; i < 40; ++i) many.push_back(i);
  struct Step {
    std::string name;
    std::function<void(Document&)> edit;
  };
  const Step steps[] = {
      {"one page turned", set_on({10}, [](Dict& d) { d.set("Rotate", 90); })},
      {"another page given comments", set_on({150}, [](Dict& d) { d.set("Annots", Array{}); })},
      {"the first page edited again", set_on({10}, [](Dict& d) { d.set("UserUnit", 2); })},
      {"the first and the last page", set_on({0, COUNT - 1}, [](Dict& d) { d.set("Rotate", 180); })},
      {"twenty pages at once", set_on(many, [](Dict& d) { d.set("Rotate", 270); })},
      {"one more after those", set_on({100}, [](Dict& d) { d.set("Rotate", 90); })},
  };
  const auto f = from_objects(bodies);
  std::vector<Document> stores;
  stores.push_back(f.doc.clone());
  std::vector<std::shared_ptr<const folium_model::PageList>> lists = {
      folium_model::page_list(stores.back())};
  for (const auto& step : steps) {
    Document next = stores.back().clone();
    step.edit(next);
    const auto list = folium_model::page_list(next);
    const auto& before = *lists.back();
    expect_pages(*list, fresh_pages(next), step.name);
    ASSERT_EQ(list->size(), COUNT) << step.name;
    ASSERT_EQ(list->end() - list->begin(), static_cast<std::ptrdiff_t>(COUNT)) << step.name;
    std::size_t at = 0;
    for (const folium_model::Page& page : *list) {
      EXPECT_EQ(&page, &(*list)[at]) << step.name << ", page " << at;
      EXPECT_EQ(&page, list->shared(at).get()) << step.name << ", page " << at;
      ++at;
    }
    EXPECT_EQ(&*std::prev(list->end()), &(*list)[COUNT - 1]) << step.name;
    EXPECT_EQ(&list->begin()[7], &(*list)[7]) << step.name;
    std::size_t shared = 0;
    for (std::size_t i = 0; i < COUNT; ++i) {
      if (next.is_edited(page_num(i)) && next.get(page_num(i)) != stores.back().get(page_num(i)))
        continue;
      EXPECT_EQ(list->shared(i), before.shared(i)) << step.name << ", page " << i;
      ++shared;
    }
    EXPECT_GE(shared, COUNT - many.size()) << step.name;
    stores.push_back(std::move(next));
    lists.push_back(list);
  }
  // Each earlier store still lists its own pages (undo), and the last its own (redo).
  for (std::size_t i = 0; i < stores.size(); ++i)
    expect_pages(*folium_model::page_list(stores[i]), fresh_pages(stores[i]),
                 "store " + std::to_string(i) + " again");
}

// Pages written directly inside /Kids (no object of their own): qpdf and mutool show them,
// so they get object numbers, in a /Kids array of the node or an indirect one and in a
// /Pages node that is direct itself, and a save writes them as objects.
TEST(PageTree, DirectKidsAreNumbered) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  folium_testing::TempDir dir;
  const std::string page = "<< /Type /Page /MediaBox [0 0 300 400] /Contents 3 0 R >>";
  auto f = from_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      // A direct page, a page object, a direct /Pages node holding a direct page, and a node
      // whose indirect /Kids array holds one.
      "<< /Type /Pages /Kids [" + page + " 4 0 R << /Type /Pages /Kids [" + page +
          "] /Count 1 >> 5 0 R] /Count 4 >>",
      "<< /Length 23 >>\nstream\n0 0 1 rg 0 0 50 50 re f\nendstream",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /Pages /Parent 2 0 R /Kids 6 0 R /Count 1 >>",
      "[" + page + "]",
  });
  EXPECT_EQ(qpdf_pages(dir, f.bytes), 4);
  EXPECT_EQ(folium_testing::mutool_info(f.bytes).pages, 4);
  EXPECT_EQ(numbers(pages(f.doc)), (std::vector<std::uint32_t>{4}));
  EXPECT_TRUE(folium_model::page_list(f.doc)->has_direct_kids());

  EXPECT_EQ(folium_model::number_direct_kids(f.doc), 4u);
  EXPECT_EQ(f.doc.repairs(),
            std::vector<std::string>{"the page tree lists 4 dictionaries directly inside /Kids; "
                                     "each was given an object number"});
  const auto listed = pages(f.doc);
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed[1].reference, (ObjRef{4, 0}));
  for (const auto& p : listed) {
    EXPECT_TRUE(p.dict.contains("Parent"));
    if (p.reference.num != 4) {
      EXPECT_EQ(p.dict.get("Contents")->as_ref(), (ObjRef{3, 0}));
    }
  }
  EXPECT_EQ(listed[2].dict.get("Parent")->as_ref(), (ObjRef{8, 0}));  // the numbered /Pages node
  EXPECT_FALSE(folium_model::page_list(f.doc)->has_direct_kids());
  EXPECT_EQ(folium_model::number_direct_kids(f.doc), 0u);

  auto saved = folium_cos::writer::write_incremental(f.doc, {});
  ASSERT_TRUE(saved) << saved.error().message();
  const std::string out(saved->begin(), saved->end());
  const auto path = dir / "saved.pdf";
  folium_testing::write_file(path, out);
  const auto check = folium_testing::run_tool({"qpdf", "--check", path.string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  EXPECT_EQ(check.err, "");  // no kid left to convert
  EXPECT_EQ(qpdf_pages(dir, out), 4);
  EXPECT_EQ(folium_testing::mutool_info(out).pages, 4);
  auto again = Document::open(folium_cos::bytes::make_buffer(*saved));
  ASSERT_TRUE(again);
  EXPECT_EQ(numbers(pages(*again)), numbers(listed));
  EXPECT_EQ(folium_model::number_direct_kids(*again), 0u);
  EXPECT_TRUE(again->slots.empty());
}

// A chain of `levels` inner nodes over one page, the node `rotated` levels above the page
// turning it; the catalog is the document's root.
ObjRef chain_over_page(Document& doc, int levels, int rotated) {
  const ObjRef leaf = doc.add(Object(Dict{}));
  ObjRef below = leaf;
  for (int i = 0; i < levels; ++i) {
    Dict node;
    node.set("Type", Object::name("Pages"));
    node.set("Kids", Array{Object(below)});
    if (i == rotated) node.set("Rotate", 270);
    below = doc.add(Object(std::move(node)));
  }
  Dict catalog;
  catalog.set("Pages", below);
  doc.trailer.set("Root", doc.add(Object(std::move(catalog))));
  return leaf;
}

// The walk keeps its own stack: a tree far deeper than any call stack allows is fine,
// and a wide one lists every page in order.
TEST(PageTree, DeepAndWideTrees) {
  // As deep as the walk descends: the page is listed with what the middle of the chain sets.
  Document doc = Document::new_empty();
  const ObjRef leaf = chain_over_page(doc, static_cast<int>(folium_model::MAX_TREE_DEPTH), 500);
  auto ps = pages(doc);
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(ps[0].reference, leaf);
  EXPECT_EQ(ps[0].dict.integer("Rotate"), 270);
  EXPECT_FALSE(folium_model::page_list(doc)->shape().too_deep);
  // 100,000 levels end at the depth limit, without exhausting any stack.
  Document deeper = Document::new_empty();
  chain_over_page(deeper, 100000, 50000);
  EXPECT_TRUE(pages(deeper).empty());
  EXPECT_TRUE(folium_model::page_list(deeper)->shape().too_deep);

  Array kids;
  std::vector<std::uint32_t> expected;
  for (int i = 0; i < 20000; ++i) {
    Dict page;
    page.set("Type", Object::name("Page"));
    const ObjRef r = doc.add(Object(std::move(page)));
    kids.push_back(Object(r));
    expected.push_back(r.num);
  }
  Dict root;
  root.set("Type", Object::name("Pages"));
  root.set("Kids", std::move(kids));
  Dict catalog2;
  catalog2.set("Pages", doc.add(Object(std::move(root))));
  doc.trailer.set("Root", doc.add(Object(std::move(catalog2))));
  EXPECT_EQ(numbers(pages(doc)), expected);
}

// The shapes other readers refuse or misread: each lists the pages its kids hold, tells what
// the walk met, and a depth past the limit says so in its own words, never as a loop.
TEST(PageTree, ShapesListWhatTheKidsHoldAndSayWhatWasMet) {
  using folium_model::TreeShape;
  const std::string page = "<< /Type /Page /Parent 2 0 R >>";
  struct Case {
    const char* name;
    std::vector<std::string> bodies;
    std::vector<std::uint32_t> pages;
    std::optional<std::uint32_t> loop;
    bool root_moved = false;
    bool counts_differ = false;
  };
  const Case cases[] = {
      {"a plain tree", {"<< /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page},
       {3}},
      {"a loop beside a page, the pages before it kept",
       {"<< /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 7 0 R] /Count 2 >>", page,
        "<< /Type /Pages /Kids [5 0 R] /Count 0 >>", "<< /Type /Pages /Kids [6 0 R] /Count 0 >>",
        "<< /Type /Pages /Kids [4 0 R] /Count 0 >>", page},
       {3, 7},
       4},
      {"/Count past the kids",
       {"<< /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 9999999999 >>", page},
       {3},
       std::nullopt,
       false,
       true},
      {"an inner /Count short of its kids",
       {"<< /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 2 >>", page,
        "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R 5 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 4 0 R >>"},
       {3, 5},
       std::nullopt,
       false,
       true},
      {"/Pages naming a page its parent lists",
       {"<< /Pages 3 0 R >>", "<< /Type /Pages /Kids [5 0 R 3 0 R] /Count 2 >>", page, "",
        page},
       {5, 3},
       std::nullopt,
       true},
      {"/Pages naming a page its parent does not list",
       {"<< /Pages 3 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>", page, page},
       {3},
       std::nullopt,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto f = from_objects(c.bodies);
    const auto list = folium_model::page_list(f.doc);
    std::vector<std::uint32_t> listed;
    for (const auto& p : *list) listed.push_back(p.reference.num);
    EXPECT_EQ(listed, c.pages);
    const TreeShape& shape = list->shape();
    EXPECT_EQ(shape.loop ? std::optional(shape.loop->num) : std::nullopt, c.loop);
    EXPECT_EQ(shape.root_moved, c.root_moved);
    EXPECT_EQ(shape.counts_differ, c.counts_differ);
    EXPECT_FALSE(shape.too_deep);
    EXPECT_EQ(shape.plain(), !c.loop && !c.root_moved && !c.counts_differ);
    // The notes name a loop and nothing else here.
    Document noted = f.doc.clone();
    EXPECT_EQ(folium_model::note_tree_shape(noted), c.loop ? 1u : 0u);
    if (c.loop) {
      ASSERT_FALSE(noted.repairs().empty());
      EXPECT_NE(noted.repairs().back().find("object " + std::to_string(*c.loop) + " loops back"),
                std::string::npos);
    }
  }

  // Past the depth limit: its own note, no word of a loop.
  Document deep = Document::new_empty();
  chain_over_page(deep, static_cast<int>(folium_model::MAX_TREE_DEPTH) + 1, 0);
  const TreeShape shape = folium_model::page_list(deep)->shape();
  EXPECT_TRUE(shape.too_deep);
  EXPECT_FALSE(shape.loop);
  EXPECT_EQ(shape.depth, folium_model::MAX_TREE_DEPTH);
  EXPECT_EQ(folium_model::note_tree_shape(deep), 1u);
  EXPECT_EQ(deep.repairs().back(),
            "the page tree is nested more than 1024 levels deep; the pages below that depth "
            "were left out");
  // And one within it is plain only up to the nesting other readers take.
  Document nested = Document::new_empty();
  chain_over_page(nested, static_cast<int>(TreeShape::PLAIN_DEPTH) + 1, 0);
  EXPECT_FALSE(folium_model::page_list(nested)->shape().plain());
  EXPECT_EQ(folium_model::note_tree_shape(nested), 0u);
}

}  // namespace
