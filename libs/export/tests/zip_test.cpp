// The ZIP writer: the plain records byte for byte, and the ZIP64 records once a count or
// size no longer fits, read back by outside readers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/export/zip.hpp"
#include "folium/testing/tools.hpp"
#include "package.hpp"

namespace {

using export_tests::le;
using folium_export::zip::Zip;
using folium_testing::bytes_of;

// The check value, the empty input and a table entry together pin down the polynomial, the bit
// order and the inversions at start and end.
TEST(Zip, CrcOfTheStandardCheckValue) {
  EXPECT_EQ(folium_export::zip::crc32(bytes_of("123456789")), 0xCBF43926u);
  EXPECT_EQ(folium_export::zip::crc32({}), 0u);
  EXPECT_EQ(folium_export::zip::crc32_table()[1], 0x77073096u);
}

TEST(Zip, TheEmptyArchiveIsTheEndRecordAlone) {
  // Every call of finish() in these tests is on a temporary or a moved archive: finishing consumes
  // the Zip, which is not used again.
  const auto bytes = Zip{}.finish();
  std::vector<std::uint8_t> expected(22, 0);
  expected[0] = 0x50, expected[1] = 0x4b, expected[2] = 0x05, expected[3] = 0x06;
  EXPECT_EQ(bytes, expected);
}

TEST(Zip, AStoredEntryByteForByte) {
  Zip zip;
  zip.add("a", bytes_of("hi"), false);
  const auto bytes = std::move(zip).finish();
  // The numbers are little-endian. 0x0800 marks the name as UTF-8, and the date 0x0021 is 1
  // January 1980 (year 0, month 1 << 5, day 1). The record takes 30 fixed bytes, 1 of name and 2
  // of data: 33 in all.
  const std::vector<std::uint8_t> local = {
      0x50, 0x4b, 0x03, 0x04, 20, 0, 0x00, 0x08, 0, 0, 0, 0, 0x21, 0,
      // CRC-32 of "hi" is 0xD8932AAC
      0xAC, 0x2A, 0x93, 0xD8, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 'a', 'h', 'i'};
  // 46 fixed bytes and the one-byte name make 47. The four zeros before the name are the offset of
  // the local record, which starts the archive.
  const std::vector<std::uint8_t> central = {
      0x50, 0x4b, 0x01, 0x02, 20, 0, 20, 0, 0x00, 0x08, 0, 0, 0, 0, 0x21, 0,
      0xAC, 0x2A, 0x93, 0xD8, 2,  0, 0,  0, 2,    0,    0, 0, 1, 0, 0,    0,
      0,    0,    0,    0,    0,  0, 0,  0, 0,    0,    0, 0, 0, 0, 'a'};
  // The 47 and 33 here are the size of the central directory and its offset, so they must follow
  // any change in the length of the two records above.
  const std::vector<std::uint8_t> end = {0x50, 0x4b, 0x05, 0x06, 0, 0,  0, 0, 1, 0, 1,
                                         0,    47,   0,    0,    0, 33, 0, 0, 0, 0, 0};
  std::vector<std::uint8_t> expected = local;
  expected.insert(expected.end(), central.begin(), central.end());
  expected.insert(expected.end(), end.begin(), end.end());
  EXPECT_EQ(bytes, expected);
}

TEST(Zip, EntriesCarryTheFixedFieldsAndReadBack) {
  const std::string text(5000, 'x');
  // Stored and compressed, empty and not, with a name outside ASCII.
  const auto fill = [&](Zip& z) {
    z.add("empty-stored", std::span<const std::uint8_t>{}, false);
    z.add("empty-compressed", std::span<const std::uint8_t>{}, true);
    z.add("word/document.xml", bytes_of(text), true);
    // The name is split into two literals because a hex escape takes every hex digit after it:
    // written together, the "d" of "dia" would be read as part of \xA9.
    z.add(
        "m\xC3\xA9"
        "dia/caf\xC3\xA9.png",
        bytes_of("\x89PNG"), false);
  };
  Zip zip;
  fill(zip);
  const auto bytes = std::move(zip).finish();
  const auto entries = export_tests::entries(bytes);
  ASSERT_EQ(entries.size(), 4u);
  for (const auto& e : entries) {
    EXPECT_EQ(e.flags, 0x0800) << e.name;
    // A fixed date instead of the clock's is needed for the equal bytes checked at the end of this
    // test.
    EXPECT_EQ(e.date, 0x0021) << e.name;
    EXPECT_EQ(e.time, 0) << e.name;
    EXPECT_EQ(e.version, 20) << e.name;
  }
  EXPECT_EQ(entries[0].method, 0);
  EXPECT_EQ(entries[0].crc, 0u);
  EXPECT_EQ(entries[0].csize, 0u);
  EXPECT_EQ(entries[0].size, 0u);
  EXPECT_EQ(entries[1].method, 8);
  EXPECT_EQ(entries[1].crc, 0u);
  // Even an empty deflate stream holds a final block, so the compressed size is above zero
  // although the content is empty.
  EXPECT_GT(entries[1].csize, 0u);
  EXPECT_EQ(entries[1].data, "");
  EXPECT_EQ(entries[2].method, 8);
  EXPECT_LT(entries[2].csize, 200u);
  EXPECT_EQ(entries[2].data, text);
  EXPECT_EQ(entries[2].crc, folium_export::zip::crc32(bytes_of(text)));
  EXPECT_EQ(entries[3].name,
            "m\xC3\xA9"
            "dia/caf\xC3\xA9.png");
  EXPECT_EQ(entries[3].data, "\x89PNG");

  // The same input gives the same bytes.
  Zip again;
  fill(again);
  EXPECT_EQ(std::move(again).finish(), bytes);

  // Within the plain limits nothing of ZIP64 is written.
  EXPECT_FALSE(export_tests::has(export_tests::text(bytes), "PK\x06\x06"));
  EXPECT_FALSE(export_tests::has(export_tests::text(bytes), "PK\x06\x07"));
}

TEST(Zip, AnEntryGivenInPiecesIsTheEntryGivenWhole) {
  std::string text;
  // The products stay below 160 million, within an int. The numbers repeat only after 10007 steps,
  // which gives varied text of about 97,800 characters, unlike the single repeated letter above.
  for (int i = 0; i < 20000; ++i) text += std::to_string(i * 7919 % 10007) + " ";
  for (const bool compress : {true, false}) {
    Zip whole;
    whole.add("part.xml", text, compress);
    whole.add("after", bytes_of("x"), false);
    Zip pieces;
    pieces.begin("part.xml", compress);
    // This makes 98 pieces; substr shortens the last one to what is left.
    for (std::size_t at = 0; at < text.size(); at += 1000)
      pieces.write(std::string_view(text).substr(at, 1000));
    // The local record holds the CRC and sizes ahead of the data, but they are known only once the
    // last piece is in. The entry has to be ended before the next one is added, and "after" shows
    // that later offsets still agree.
    pieces.end();
    pieces.add("after", bytes_of("x"), false);
    const auto bytes = std::move(pieces).finish();
    EXPECT_EQ(bytes, std::move(whole).finish()) << compress;
    EXPECT_EQ(export_tests::entries(bytes).at(0).data, text) << compress;
  }
}

TEST(Zip, ANameTooLongForItsFieldIsCutAtAWholeCharacter) {
  // The name has 65536 bytes, one more than a 16-bit length can hold. Cutting at 65535 would keep
  // half of the two-byte "é", so the whole character goes and 65534 bytes remain.
  const std::string name = std::string(65534, 'a') + "\xC3\xA9";
  Zip zip;
  zip.add(name, bytes_of("x"), false);
  const auto entries = export_tests::entries(std::move(zip).finish());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, std::string(65534, 'a'));
  EXPECT_EQ(entries[0].data, "x");
}

TEST(Zip, MoreEntriesThanTheCountFieldHoldsGetTheZip64Records) {
  // Above 65535, the largest value of the 16-bit count fields. Even entries are compressed and odd
  // ones stored, so both kinds occur throughout.
  constexpr int kEntries = 70'000;
  Zip zip;
  for (int i = 0; i < kEntries; ++i)
    zip.add("e" + std::to_string(i), bytes_of(std::to_string(i)), i % 2 == 0);
  const auto bytes = std::move(zip).finish();
  // The end record says "see ZIP64" in its count fields; the locator before it points to the
  // ZIP64 end record that holds the real count.
  const std::size_t end = bytes.size() - 22;
  EXPECT_EQ(le(bytes, end, 4), 0x06054b50u);
  EXPECT_EQ(le(bytes, end + 8, 2), 0xFFFFu);
  EXPECT_EQ(le(bytes, end + 10, 2), 0xFFFFu);
  // The locator is 20 bytes long and stands directly before the end record. Its offset field
  // begins 8 bytes in, hence end - 12 below; the low four of its eight bytes suffice for an
  // archive this small.
  EXPECT_EQ(le(bytes, end - 20, 4), 0x07064b50u);
  const std::size_t record = le(bytes, end - 12, 4);
  EXPECT_EQ(le(bytes, record, 4), 0x06064b50u);
  // Byte 32 of the ZIP64 end record begins the total entry count, an eight-byte field whose low
  // half is read here.
  EXPECT_EQ(le(bytes, record + 32, 4), static_cast<std::uint32_t>(kEntries));

  // The byte checks above need no outside program, so they come before the tools are asked for.
  FOLIUM_REQUIRE_TOOL("unzip");
  FOLIUM_REQUIRE_TOOL("python3");
  const folium_testing::TempDir dir;
  const auto path = dir / "many.zip";
  folium_testing::write_file(path, export_tests::text(bytes));
  const auto tested = folium_testing::run_tool({"unzip", "-tqq", path.string()});
  EXPECT_EQ(tested.exit_code, 0) << tested.out << tested.err;
  const auto read =
      folium_testing::run_tool({"python3", "-c",
                                "import sys, zipfile\n"
                                "z = zipfile.ZipFile(sys.argv[1])\n"
                                "names = z.namelist()\n"
                                "assert z.testzip() is None\n"
                                "assert z.read('e69999') == b'69999', z.read('e69999')\n"
                                "print(len(names), names[0], names[-1])\n",
                                path.string()});
  EXPECT_EQ(read.exit_code, 0) << read.err;
  // The count shows that the reader used the ZIP64 value, and the first and last names show that
  // the entries keep the order in which they were added.
  EXPECT_EQ(read.out, "70000 e0 e69999\n");
}

}  // namespace
