// The datasets packet stored back: one new stream per open document however often it is
// written, the packet's own encoding kept, a missing packet added, the AcroForm stored
// where it lives, and results too large or ill-formed refused with the document unchanged.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/xfa/data.hpp"
#include "folium/xfa/packets.hpp"
#include "xfa_fixtures.hpp"

namespace {

using namespace folium_xfa::data;
using namespace xfa_fixtures;
using folium_xfa::XfaReasonKind;

// Must stay above the packet below, which is built from it: constants of one file are initialised
// in the order they are written.
const std::string kNsUri = "http://www.xfa.org/schema/xfa-data/1.0/";
// The line feeds and indentation matter: the tests compare whole packets, so they show that a
// rewrite changes the value and leaves the white space around it alone.
const std::string kDatasets = "<xfa:datasets xmlns:xfa=\"" + kNsUri +
                              "\">\n  <xfa:data>\n    <form1><name>Ann</name></form1>\n  "
                              "</xfa:data>\n</xfa:datasets>\n";

// One change with one wanted value, for the field form1.name. The path to its node is given as
// steps, each a name with an index.
std::vector<DatasetsChange> set_name(std::string value) {
  return {Values{{Want{"form1.name", {{"form1", 0}, {"name", 0}}, std::move(value), false}}}};
}

// Follows the entry if it is a reference and undoes the stream's filters. The bound of 1 << 26 is
// 64 MiB, above the limit for stored data, so a packet the code may store still fits.
std::string decoded(const Document& store, const Object& entry) {
  const auto s = store.resolve(entry);
  const auto bytes = s->as_stream()->decoded_within(1 << 26);
  return std::string(bytes->begin(), bytes->end());
}

// Gives the bytes and not text, as the encoding test has to look at them before they are decoded.
std::vector<std::uint8_t> store_bytes(const Document& store, ObjRef r) {
  return *store.get(r.num)->as_stream()->decoded_within(1 << 26);
}

// The result refers into the document, so it has to be fetched again after a rewrite; an entry
// needed later is copied out first.
const Array& xfa_array(const Document& store, ObjRef form) {
  return *store.get(form.num)->dict_view()->get("XFA")->as_array();
}

using Packets = std::vector<std::pair<std::string, std::string>>;

// A form whose XFA entry is an array of names and streams in turn. The default five packets make
// ten entries; a test may pass fewer, or others.
struct FivePackets {
  FormDoc doc{std::nullopt};
  explicit FivePackets(std::vector<std::pair<std::string, std::string>> packets = {
                  {"preamble", "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">"},
                  {"config", "<config/>"},
                  {"template", "<template/>"},
                  {"datasets", kDatasets},
                  {"postamble", "</xdp:xdp>"}}) {
    // The streams are made before the form is updated, since the array has to be complete when it
    // is moved into the dictionary.
    Array a = FormDoc::pairs(doc, packets);
    (void)doc.store.update_dict(doc.form.num, doc.form.gen,
                                [&](Dict& d) { d.set("XFA", std::move(a)); });
  }
};

TEST(Rewrite, TwiceAddsOneStreamAndLeavesTheOriginal) {
  FivePackets f{};
  Document& store = f.doc.store;
  // Datasets is the fourth pair, so its name is entry 6 and its stream entry 7. The copy keeps
  // hold of the old stream once the array points to the new one.
  const Object original = xfa_array(store, f.doc.form)[7];
  // The next free object number serves as a count of added objects: it must rise by one at the
  // first write and not at all at the second.
  const std::uint32_t before = store.next_number;
  const Object catalog = *store.get(f.doc.catalog.num);

  // No earlier stream is passed, so a new one is added and its reference returned in the result.
  auto first = rewrite(store, set_name("Bob"), std::nullopt);
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->changed);
  EXPECT_EQ(store.next_number, before + 1);
  EXPECT_EQ(xfa_array(store, f.doc.form)[7], Object(*first->stored));
  EXPECT_EQ(decoded(store, original), kDatasets);  // the document's own stream is unchanged
  EXPECT_EQ(*store.get(f.doc.catalog.num), catalog);  // the AcroForm is held by reference
  std::string expected = kDatasets;
  expected.replace(expected.find("Ann"), 3, "Bob");
  EXPECT_EQ(decoded(store, Object(*first->stored)), expected);

  // Passing the reference from the first write makes this one overwrite that stream instead of
  // adding another.
  auto second = rewrite(store, set_name("Cy"), first->stored);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->stored, first->stored);
  EXPECT_EQ(store.next_number, before + 1);
  expected.replace(expected.find("Bob"), 3, "Cy");
  EXPECT_EQ(decoded(store, Object(*second->stored)), expected);
  // The new stream is stored compressed; the comparisons above see plain text only because the
  // helper decodes it.
  const auto* stream = store.get(second->stored->num)->as_stream();
  EXPECT_EQ(stream->dict.name("Filter"), "FlateDecode");
}

TEST(Rewrite, KeepsThePacketEncoding) {
  using K = folium_xfa::packets::PacketEncoding::Kind;
  // Utf8 appears with its flag both on and off, so a rewrite that lost the flag would fail as well
  // as one that changed the kind.
  const std::vector<folium_xfa::packets::PacketEncoding> encodings = {
      {K::Utf16Le, true}, {K::Utf16Be, true}, {K::Utf8, true}, {K::Utf8, false}};
  for (const auto& enc : encodings) {
    FormDoc doc(std::nullopt);
    const auto bytes = folium_xfa::packets::encode(kDatasets, enc);
    Array a;
    a.push_back(name_string("datasets"));
    a.push_back(doc.store.add(Stream::from_raw(Dict{}, bytes)));
    (void)doc.store.update_dict(doc.form.num, doc.form.gen,
                                [&](Dict& d) { d.set("XFA", std::move(a)); });
    auto w = rewrite(doc.store, set_name("Bob"), std::nullopt);
    ASSERT_TRUE(w && w->changed);
    const auto stored = store_bytes(doc.store, *w->stored);
    const auto back = folium_xfa::packets::decode(stored);
    ASSERT_TRUE(back);
    // Decoding reports the encoding it found in the stored bytes, so equality means the changed
    // text was written back in the encoding it came in.
    EXPECT_EQ(back->second, enc);
    EXPECT_NE(back->first.find("<name>Bob</name>"), std::string::npos);
  }
}

TEST(Rewrite, AddsADatasetsPacketBeforeThePostamble) {
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, std::string>> packets;
    std::size_t at;  // where the new name lands
  };
  // Three packets fill entries 0 to 5 with the postamble's name at 4, so the new name takes 4 and
  // its stream 5. With the template alone there are two entries, and the new pair starts at 2.
  const std::vector<Row> rows = {
      {"before the postamble",
       {{"preamble", "<xdp:xdp>"}, {"template", "<template/>"}, {"postamble", "</xdp:xdp>"}}, 4},
      {"at the end", {{"template", "<template/>"}}, 2},
  };
  for (const Row& r : rows) {
    FivePackets f(r.packets);
    auto w = rewrite(f.doc.store, set_name("Bob"), std::nullopt);
    ASSERT_TRUE(w && w->changed) << r.what;
    const Array& a = xfa_array(f.doc.store, f.doc.form);
    ASSERT_EQ(a.size(), r.packets.size() * 2 + 2) << r.what;
    EXPECT_EQ(a[r.at].as_string()->to_text(), "datasets") << r.what;
    EXPECT_EQ(a[r.at + 1], Object(*w->stored)) << r.what;
    // A packet made from nothing holds just the elements on the path to the value, with no white
    // space between them.
    EXPECT_EQ(decoded(f.doc.store, a[r.at + 1]),
              "<xfa:datasets xmlns:xfa=\"" + kNsUri +
                  "\"><xfa:data><form1><name>Bob</name></form1></xfa:data></xfa:datasets>");
  }
  FivePackets with_picture(Packets{{"template", "<template/>"}});
  // The node is created by the first change and filled by the second. The picture text is already
  // base64 and goes in unaltered, with its type as an attribute.
  const std::vector<DatasetsChange> picture = {
      Values{{Want{"", {{"photo", 0}}, "", true}}}, Image{{{"photo", 0}}, "image/png", "QQ=="}};
  auto pic = rewrite(with_picture.doc.store, picture, std::nullopt);
  ASSERT_TRUE(pic && pic->changed);
  EXPECT_EQ(decoded(with_picture.doc.store, Object(*pic->stored)),
            "<xfa:datasets xmlns:xfa=\"" + kNsUri +
                "\"><xfa:data><photo xfa:contentType=\"image/png\">QQ==</photo></xfa:data>"
                "</xfa:datasets>");

  FivePackets only_remove(Packets{{"template", "<template/>"}});
  // Removing a node from data that does not exist is no change: no packet is added for it, and no
  // note is made.
  auto w = rewrite(only_remove.doc.store, {RemoveNode{{{"a", 0}}}}, std::nullopt);
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->changed);
  EXPECT_TRUE(w->notes.empty());
}

TEST(Rewrite, SingleStreamAndInlineAcroForm) {
  Document store;
  const std::string xdp = "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">" + kDatasets + "</xdp:xdp>";
  Dict acro;
  // The whole form is one stream held directly in the AcroForm, which itself lies directly in the
  // catalog, so neither has an object number of its own.
  acro.set("XFA", Object(raw_stream(xdp)));
  Dict cat;
  cat.set("Type", Object::name("Catalog"));
  cat.set("AcroForm", Object(std::move(acro)));
  const ObjRef catalog = store.add(cat);
  store.trailer.set("Root", catalog);
  auto w = rewrite(store, set_name("Bob"), std::nullopt);
  ASSERT_TRUE(w && w->changed);
  // The AcroForm must still be readable in the catalog as a dictionary, which shows that it was
  // updated in place and not moved to a separate object.
  const auto* form = store.get(catalog.num)->dict_view()->get("AcroForm")->as_dict();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(*form->get("XFA"), Object(*w->stored));
  // The stored stream keeps the outer element around the datasets, since the one stream has to
  // carry all the packets.
  EXPECT_NE(decoded(store, Object(*w->stored)).find("<xdp:xdp"), std::string::npos);
}

TEST(Rewrite, RefusalsLeaveTheDocumentUnchanged) {
  FivePackets f(Packets{{"datasets", "not xml at all <"}});
  const std::uint32_t before = f.doc.store.next_number;
  auto w = rewrite(f.doc.store, set_name("Bob"), std::nullopt);
  // Data that cannot be parsed is not an error of the call: the result says that nothing changed
  // and gives the reason as a note.
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->changed);
  ASSERT_EQ(w->notes.size(), 1u);
  EXPECT_EQ(w->notes[0].kind(), XfaReasonKind::NoteUnreadable);
  EXPECT_EQ(f.doc.store.next_number, before);
}

TEST(Rewrite, ResultPastTheSizeLimitIsNotStored) {
  // A packet one byte short of the limit: a value one byte longer fills it exactly, two
  // bytes longer pass it.
  const std::string head = "<xfa:datasets xmlns:xfa=\"" + kNsUri + "\"><xfa:data><a>x</a><!--";
  const std::string tail = "--></xfa:data></xfa:datasets>";
  // The filler lies inside an XML comment, so it adds to the size of the packet without touching
  // the value that is changed.
  const std::string packet =
      head + std::string(kMaxStoredBytes - 1 - head.size() - tail.size(), 'p') + tail;
  for (const auto& [value, stored] : {std::pair{"xyz", false}, std::pair{"xy", true}}) {
    FivePackets f(Packets{{"datasets", packet}});
    const std::uint32_t before = f.doc.store.next_number;
    auto w = rewrite(f.doc.store, {Values{{Want{"a", {{"a", 0}}, value, false}}}}, std::nullopt);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->changed, stored) << value;
    // A refused result must not leave an unused stream behind, so the number rises only when the
    // packet was stored.
    EXPECT_EQ(f.doc.store.next_number, before + (stored ? 1 : 0)) << value;
    if (!stored) {
      ASSERT_EQ(w->notes.size(), 1u);
      EXPECT_EQ(w->notes[0].message(), "The XFA data would be larger than 48 MB; it was not written");
    }
  }
}

TEST(Readable, SizeLimitAndWellFormedness) {
  // The two tags take 3 + 4 = 7 characters, so the text is exactly n long. A value of n below 7
  // would wrap round to a huge length.
  auto sized = [](std::size_t n) { return "<a>" + std::string(n - 7, 'x') + "</a>"; };
  Notes notes;
  // The limit is inclusive: a text of exactly this size passes, and one character more is refused.
  EXPECT_TRUE(readable(sized(kMaxStoredBytes), false, notes));
  EXPECT_TRUE(notes.empty());
  EXPECT_FALSE(readable(sized(kMaxStoredBytes + 1), false, notes));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].message(), "The XFA data would be larger than 48 MB; it was not written");
  // Notes are appended to the list given, so it is emptied for the next count to cover one call
  // only.
  notes.clear();
  EXPECT_FALSE(readable("<a>", false, notes));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].message(),
            "The XFA data would not be well-formed XML after this change; it was not written");
  EXPECT_TRUE(readable("<xfa:datasets/>", false, notes));
  // The xfa prefix is not declared in this text. The same text passes with the flag off, so the
  // flag is what makes the undeclared prefix count.
  EXPECT_FALSE(readable("<xfa:datasets/>", true, notes));
}

}  // namespace
