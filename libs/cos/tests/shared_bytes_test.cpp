// Buffers that extend other buffers: the bytes are exactly the head followed by the tail
// whatever the sizes, large heads are shared rather than copied, either side may be
// dropped first, and an incremental update of a large file written this way is a sound
// file that qpdf accepts and that reads back.

#include <gtest/gtest.h>

#include <folium/testing/pdf_writer.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/resident.hpp"
#include "folium/cos/writer.hpp"
#include "resident_memory.hpp"
#include "writer_judge.hpp"

namespace {

using folium_cos::bytes::append;
using folium_cos::bytes::Buffer;
using folium_cos::bytes::make_buffer;
using folium_cos::bytes::MAP_FILE_MIN;
using folium_cos::bytes::read_file;
using folium_cos::bytes::SHARE_MIN;
using folium_cos::bytes::shareable;

std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 131 + seed) ^ (i >> 9));
  return v;
}

std::vector<std::uint8_t> joined(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SharedBytes, AppendGivesHeadThenTailAtEverySize) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t heads[] = {0,
                               10,
                               SHARE_MIN - 1,
                               SHARE_MIN,
                               SHARE_MIN + 1,
                               SHARE_MIN + page,
                               SHARE_MIN + page - 1,
                               3 * SHARE_MIN + 123};
  const std::size_t tails[] = {0, 1, page, 5000};
  for (bool mapped_head : {false, true}) {
    for (std::size_t h : heads) {
      for (std::size_t t : tails) {
        SCOPED_TRACE(testing::Message()
                     << "head " << h << " tail " << t << " mapped " << mapped_head);
        const auto head_bytes = pattern(h, 1);
        const auto tail_bytes = pattern(t, 7);
        Buffer head = make_buffer(head_bytes);
        if (mapped_head) head = shareable(head);
        Buffer out = append(head, tail_bytes);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->mapped(), h >= SHARE_MIN);
        EXPECT_TRUE(*out == joined(head_bytes, tail_bytes));
        EXPECT_TRUE(*head == head_bytes);
      }
    }
  }
}

// Each append extends the previous result, as edits saved one after another do; the
// earlier buffers are dropped along the way and the newest still reads right.
TEST(SharedBytes, ChainedAppendsOutliveTheirHeads) {
  auto expected = pattern(2 * SHARE_MIN + 77, 3);
  Buffer current = make_buffer(expected);
  for (int i = 0; i < 100; ++i) {
    const auto tail = pattern(static_cast<std::size_t>(1 + i * 97), static_cast<std::uint8_t>(i));
    current = append(current, tail);
    expected = joined(std::move(expected), tail);
  }
  EXPECT_TRUE(current->mapped());
  EXPECT_TRUE(*current == expected);
  Buffer copy = make_buffer(current->to_vec());
  EXPECT_TRUE(*copy == *current);
}

// One buffer at a time extends a large head over the head's own mapping; others, and
// buffers extending that one, get their own. Every buffer keeps its bytes whatever is
// made or dropped after it, the head's included.
TEST(SharedBytes, OneAppendAtATimeSharesTheHeadsMapping) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (std::size_t h : {3 * SHARE_MIN + 123, 2 * SHARE_MIN}) {
    SCOPED_TRACE(h);
    const auto head_bytes = pattern(h, 1);
    Buffer head = shareable(make_buffer(head_bytes));
    const auto t1 = pattern(page + 10, 2), t2 = pattern(77, 3), t3 = pattern(3 * page, 4),
               t4 = pattern(500, 5), t5 = pattern(page - 1, 6);
    Buffer first = append(head, t1);
    EXPECT_EQ(first->data(), head->data());
    Buffer second = append(head, t2);
    EXPECT_NE(second->data(), head->data());
    // A buffer over the one in place, then another in place once that one is gone.
    Buffer over_first = append(first, t4);
    first.reset();
    Buffer third = append(head, t3);
    EXPECT_EQ(third->data(), head->data());
    EXPECT_TRUE(*third == joined(head_bytes, t3));
    EXPECT_TRUE(*second == joined(head_bytes, t2));
    EXPECT_TRUE(*over_first == joined(joined(head_bytes, t1), t4));
    EXPECT_TRUE(*head == head_bytes);
    // The head lives as long as the buffer in place over it.
    head.reset();
    third.reset();
    EXPECT_TRUE(*over_first == joined(joined(head_bytes, t1), t4));
    Buffer last = append(second, t5);
    EXPECT_TRUE(*last == joined(joined(head_bytes, t2), t5));
  }
}

// A file larger than the sharing threshold: one stream of incompressible bytes that the
// catalog holds (not page content, which qpdf would parse).
std::string large_pdf() {
  std::string data;
  for (const auto b : pattern(SHARE_MIN + 4096 * 3 + 17, 9)) data += static_cast<char>(b);
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /FLData 4 0 R >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       folium_testing::stream_object(data)},
      1);
}

TEST(SharedBytes, IncrementalUpdatesOfALargeFileShareItsBytesAndPassQpdf) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  using folium_cos::document::Document;
  const std::string original = large_pdf();
  Buffer bytes = shareable(writer_judge::buffer_of(original));
  ASSERT_TRUE(bytes->mapped());
  // Three edits, each saved over the bytes the previous one wrote.
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    auto doc = Document::open_with_password(bytes, std::nullopt);
    ASSERT_TRUE(doc) << doc.error().message();
    const auto info = doc->add(folium_cos::object::Dict{});
    doc->trailer.set("Info", info);
    ASSERT_TRUE(doc->update_dict(info.num, info.gen, [&](folium_cos::object::Dict& d) {
      d.set("Title", folium_cos::object::PdfString{"round " + std::to_string(round), false});
    }));
    auto shared = folium_cos::writer::write_incremental_buffer(*doc, writer_judge::plain_options());
    auto copied = folium_cos::writer::write_incremental(*doc, writer_judge::plain_options());
    ASSERT_TRUE(shared && copied);
    EXPECT_TRUE((*shared)->mapped());
    EXPECT_TRUE(**shared == *copied);
    const std::string text((*shared)->begin(), (*shared)->end());
    EXPECT_EQ(text.substr(0, bytes->size()), std::string(bytes->begin(), bytes->end()));
    const auto check = writer_judge::qpdf_check(text);
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_EQ(check.err, "");
    bytes = *shared;
    auto again = Document::open_with_password(bytes, std::nullopt);
    ASSERT_TRUE(again);
    const auto* info_dict = again->get(again->trailer.get("Info")->as_ref()->num)->as_dict();
    ASSERT_TRUE(info_dict);
    EXPECT_EQ(*info_dict->get("Title"), folium_cos::object::Object(folium_cos::object::PdfString{
                                            "round " + std::to_string(round), false}));
  }
}

// A file on disk holding `bytes`, removed with it.
struct TempFile {
  std::string path;
  explicit TempFile(const std::vector<std::uint8_t>& bytes) {
    std::string name = ::testing::TempDir() + "folium-read-XXXXXX";
    const int fd = ::mkstemp(name.data());
    EXPECT_GE(fd, 0);
    path = name;
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  ~TempFile() { std::remove(path.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
};

std::expected<Buffer, folium_cos::bytes::FileReadError> read_path(const std::string& path,
                                                                  std::uint64_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  auto read = read_file(fd, limit);
  ::close(fd);
  return read;
}

TEST(SharedBytes, ReadingAFileGivesItsBytesInMappedStorageWhenLarge) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (const std::size_t n :
       {std::size_t{0}, std::size_t{10}, MAP_FILE_MIN - 1, MAP_FILE_MIN, SHARE_MIN - 1, SHARE_MIN,
        SHARE_MIN + page + 1, 3 * SHARE_MIN + 123}) {
    SCOPED_TRACE(n);
    const auto bytes = pattern(n, 3);
    TempFile file(bytes);
    auto read = read_path(file.path, std::uint64_t{1} << 32);
    ASSERT_TRUE(read);
    EXPECT_TRUE(**read == bytes);
    EXPECT_EQ((*read)->mapped(), n >= MAP_FILE_MIN);
    // A large file read this way is extended without copying it; a smaller one's bytes are
    // copied by the append, mapped or not.
    Buffer extended = append(*read, pattern(100, 9));
    EXPECT_EQ(extended->mapped(), n >= SHARE_MIN);
    EXPECT_TRUE(*extended == joined(bytes, pattern(100, 9)));
  }
}

TEST(SharedBytes, ReadingAFileRefusesMoreThanTheLimit) {
  struct Case {
    std::size_t size;
    std::uint64_t limit;
    bool fits;
  };
  for (const Case c : {Case{10, 10, true}, Case{11, 10, false}, Case{SHARE_MIN + 5, SHARE_MIN + 5, true},
                       Case{SHARE_MIN + 5, SHARE_MIN + 4, false}, Case{SHARE_MIN + 5, SHARE_MIN, false}}) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes, limit " << c.limit);
    TempFile file(pattern(c.size, 5));
    auto read = read_path(file.path, c.limit);
    EXPECT_EQ(read.has_value(), c.fits);
    if (!read) {
      EXPECT_TRUE(read.error().too_large);
    }
  }
}

TEST(SharedBytes, ReadingARegularFileRefusesEverythingElseWithoutWaiting) {
  const auto bytes = pattern(300, 7);
  TempFile file(bytes);
  char folder_template[] = "/tmp/folium-regular-XXXXXX";
  ASSERT_NE(::mkdtemp(folder_template), nullptr);
  const std::string folder = folder_template;
  const std::string pipe = folder + "/pipe";
  // A pipe nobody writes to: opened without waiting, it must be refused, not read.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::uint64_t limit;
    int error;  // 0: read whole
    bool not_regular;
    bool too_large;
  };
  for (const Case& c : {Case{file.path, 300, 0, false, false}, Case{file.path, 299, 0, false, true},
                        Case{folder, 1000, EISDIR, true, false}, Case{pipe, 1000, EINVAL, true, false},
                        Case{"/dev/zero", 1000, EINVAL, true, false},
                        Case{folder + "/missing", 1000, ENOENT, false, false}}) {
    SCOPED_TRACE(c.path);
    auto read = folium_cos::bytes::read_regular_file(c.path, c.limit);
    ASSERT_EQ(read.has_value(), c.error == 0 && !c.too_large);
    if (read) {
      EXPECT_TRUE(**read == bytes);
      continue;
    }
    EXPECT_EQ(read.error().error, c.error);
    EXPECT_EQ(read.error().not_regular, c.not_regular);
    EXPECT_EQ(read.error().too_large, c.too_large);
  }
  std::remove(pipe.c_str());
  ::rmdir(folder.c_str());
}

TEST(SharedBytes, AFileChangedOnDiskAfterItWasReadLeavesItsBytesAlone) {
  // Written in place, cut short, and replaced: each must leave the bytes read before as
  // they were, and readable (a mapping of the file itself would show the writes, or fault
  // on the pages past the cut).
  enum class Change { Overwrite, Truncate, Replace };
  for (const Change change : {Change::Overwrite, Change::Truncate, Change::Replace}) {
    for (const std::size_t n : {std::size_t{4000}, 2 * SHARE_MIN + 77}) {
      SCOPED_TRACE(testing::Message() << "change " << static_cast<int>(change) << " size " << n);
      const auto bytes = pattern(n, 11);
      TempFile file(bytes);
      auto read = read_path(file.path, std::uint64_t{1} << 32);
      ASSERT_TRUE(read);
      const int fd = ::open(file.path.c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      const auto other = pattern(n, 200);
      switch (change) {
        case Change::Overwrite:
          ASSERT_EQ(::pwrite(fd, other.data(), other.size(), 0), static_cast<ssize_t>(n));
          break;
        case Change::Truncate: ASSERT_EQ(::ftruncate(fd, 0), 0); break;
        case Change::Replace:
          ASSERT_EQ(::ftruncate(fd, 0), 0);
          ASSERT_EQ(::pwrite(fd, other.data(), n / 2, 0), static_cast<ssize_t>(n / 2));
          break;
      }
      ::close(fd);
      EXPECT_TRUE(**read == bytes);
    }
  }
}

// The bytes a file written by `write_to` holds past the `prefix` written before it.
std::vector<std::uint8_t> written_after_prefix(const folium_cos::bytes::Storage& storage) {
  TempFile file(pattern(333, 1));
  const int fd = ::open(file.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(folium_cos::bytes::write_to(storage, fd), 0);
  ::close(fd);
  auto read = read_path(file.path, std::uint64_t{1} << 32);
  EXPECT_TRUE(read);
  if (!read) return {};
  auto all = (*read)->to_vec();
  EXPECT_TRUE(std::equal(all.begin(), all.begin() + 333, pattern(333, 1).begin()));
  return {all.begin() + 333, all.end()};
}

// One storage of every kind: heap bytes small and large (`large`), a heap buffer's mapped copy,
// the file `read` (which holds `large`) in mapped storage, an update over the file's own
// mapping, a second update copying that mapping, an update of an update, an update larger
// than a page, and a long chain of updates.
struct StorageCase {
  const char* name;
  Buffer buffer;
  bool mapped;
};
std::vector<StorageCase> every_storage(const std::vector<std::uint8_t>& large, const Buffer& read) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  Buffer chain = make_buffer(pattern(SHARE_MIN + page, 6));
  for (int i = 0; i < 40; ++i)
    chain = append(chain, pattern(static_cast<std::size_t>(1 + i * 211), static_cast<std::uint8_t>(i)));
  const Buffer in_place = append(read, pattern(page + 9, 2));
  return {
      {"empty", make_buffer({}), false},
      {"small heap", make_buffer(pattern(10, 3)), false},
      {"large heap", make_buffer(large), false},
      {"mapped copy", shareable(make_buffer(large)), true},
      {"read file", read, true},
      {"update in place", in_place, true},
      {"second update", append(read, pattern(77, 5)), true},
      {"update of an update", append(in_place, pattern(3 * page, 8)), true},
      {"large update", append(read, pattern(2 * SHARE_MIN + 5, 9)), true},
      {"chain", chain, true},
  };
}

// Every kind of storage goes out whole after what the file already holds.
TEST(SharedBytes, WritingOutGivesEveryStoragesBytesAfterWhatTheFileHeld) {
  const auto large = pattern(3 * SHARE_MIN + 123, 4);
  TempFile on_disk(large);
  Buffer read = *read_path(on_disk.path, std::uint64_t{1} << 32);
  for (const StorageCase& c : every_storage(large, read)) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.buffer->mapped(), c.mapped);
    EXPECT_TRUE(written_after_prefix(*c.buffer) == c.buffer->to_vec());
  }
}

// Bytes copied out of every kind of storage, from any place (a run's first and last bytes,
// across the runs of an update, at and past the end) and of any length, are the storage's
// own, and as many as it holds from there; a mapped storage's are read from its memory
// files, and copying all of one out leaves its pages out of resident memory.
TEST(SharedBytes, CopyingOutGivesEveryStoragesBytesFromAnyPlace) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const auto large = pattern(3 * SHARE_MIN + 123, 4);
  TempFile on_disk(large);
  Buffer read = *read_path(on_disk.path, std::uint64_t{1} << 32);
  for (const StorageCase& c : every_storage(large, read)) {
    SCOPED_TRACE(c.name);
    const std::span<const std::uint8_t> all = c.buffer->span();
    const std::size_t size = all.size();
    if (c.mapped) {
      std::vector<std::uint8_t> whole(size);
      const std::size_t before = cos_tests::resident_shared();
      EXPECT_EQ(folium_cos::bytes::copy_out(*c.buffer, 0, whole), size);
      EXPECT_LT(cos_tests::resident_shared(), before + size / 4 + page);
      EXPECT_TRUE(std::ranges::equal(whole, all));
    }
    for (const std::size_t at : {std::size_t{0}, std::size_t{1}, page - 1, page, 3 * SHARE_MIN - 7,
                                 3 * SHARE_MIN + 120, size / 2, size - 1, size, size + 10}) {
      for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{7}, page + 3,
                                       3 * page, size}) {
        std::vector<std::uint8_t> out(length, 0xEE);
        const std::size_t got = folium_cos::bytes::copy_out(*c.buffer, at, out);
        const std::size_t held = at < size ? std::min(length, size - at) : 0;
        ASSERT_EQ(got, held) << at << " " << length;
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got),
                               all.begin() + static_cast<std::ptrdiff_t>(std::min(at, size))))
            << at << " " << length;
      }
    }
  }
}

TEST(SharedBytes, WritingOutGivesTheSystemsErrorAndLeavesTheMappingUnread) {
  const auto bytes = pattern(32 * SHARE_MIN, 12);
  TempFile on_disk(bytes);
  Buffer read = *read_path(on_disk.path, std::uint64_t{1} << 32);
  ASSERT_TRUE(read->mapped());
  Buffer saved = append(read, pattern(500, 13));
  // A descriptor open for reading only, and none at all, whatever the storage.
  const int read_only = ::open(on_disk.path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(read_only, 0);
  for (const Buffer& b : {saved, make_buffer(pattern(100, 1))}) {
    EXPECT_EQ(folium_cos::bytes::write_to(*b, read_only), EBADF);
    EXPECT_EQ(folium_cos::bytes::write_to(*b, -1), EBADF);
  }
  ::close(read_only);
  // The system copies the memory file's pages: the 32 MiB never become resident here, as
  // writing them from the mapping would make them.
  TempFile out(std::vector<std::uint8_t>{});
  const int fd = ::open(out.path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::size_t before = cos_tests::resident_shared();
  EXPECT_EQ(folium_cos::bytes::write_to(*saved, fd), 0);
  EXPECT_LT(cos_tests::resident_shared(), before + bytes.size() / 4);
  ::close(fd);
  EXPECT_TRUE(**read_path(out.path, std::uint64_t{1} << 32) == joined(bytes, pattern(500, 13)));
}

// A reader done with part of a file lets its pages go: the shared memory resident here falls
// by about that part, the bytes read the same afterwards (the whole file, and the pages at
// both ends of the part that it shares with its neighbours), and heap bytes are left alone.
TEST(SharedBytes, ReleasedPagesLeaveResidentMemoryAndReadTheSame) {
  const auto bytes = pattern(32 * SHARE_MIN + 777, 21);
  TempFile on_disk(bytes);
  Buffer read = *read_path(on_disk.path, std::uint64_t{1} << 32);
  ASSERT_TRUE(read->mapped());
  std::uint64_t sum = 0;
  for (const std::uint8_t b : read->span()) sum += b;
  const std::size_t touched = cos_tests::resident_shared();
  const folium_cos::bytes::Bytes part(read, 1001, read->size() - 3003);
  folium_cos::bytes::release_resident(part);
  EXPECT_LT(cos_tests::resident_shared() + bytes.size() * 3 / 4, touched);
  EXPECT_TRUE(*read == bytes);
  std::uint64_t again = 0;
  for (const std::uint8_t b : read->span()) again += b;
  EXPECT_EQ(again, sum);
  // Heap bytes, an empty range and one past its buffer are no-ops.
  Buffer heap = make_buffer(pattern(3 * SHARE_MIN, 4));
  folium_cos::bytes::release_resident(folium_cos::bytes::Bytes::whole(heap));
  folium_cos::bytes::release_resident(folium_cos::bytes::Bytes(read, 10, 10));
  folium_cos::bytes::release_resident(folium_cos::bytes::Bytes(read, 0, read->size() + 1));
  folium_cos::bytes::release_resident(folium_cos::bytes::Bytes{});
  EXPECT_TRUE(*heap == pattern(3 * SHARE_MIN, 4));
  EXPECT_TRUE(*read == bytes);
}

// Bytes read here and there of a file leave its pages out of resident memory, where reading
// them through the mapping would bring all of it in.
TEST(SharedBytes, BytesCopiedHereAndThereLeaveTheMappingUnread) {
  const auto large = pattern(3 * SHARE_MIN + 123, 14);
  TempFile on_disk(large);
  Buffer read = *read_path(on_disk.path, std::uint64_t{1} << 32);
  ASSERT_TRUE(read->mapped());
  folium_cos::bytes::release_resident(folium_cos::bytes::Bytes::whole(read));
  const std::size_t before = cos_tests::resident_shared();
  const std::size_t step = large.size() / 4096;
  std::uint8_t b = 0;
  for (std::size_t i = 0; i < 4096; ++i) {
    ASSERT_EQ(folium_cos::bytes::copy_out(*read, i * step, {&b, 1}), 1u);
    ASSERT_EQ(b, large[i * step]);
  }
  EXPECT_LT(cos_tests::resident_shared(), before + large.size() / 8);
}

// A file's identifier made from its storage is the one made from its bytes, whatever the
// storage, and making it from a large mapped file leaves the file's pages out of resident
// memory (sampled through the mapping, a run of pages around each sample would come in: the
// whole of this file).
TEST(SharedBytes, AFilesIdentifierIsTheSameFromItsStorageAndLeavesItsPagesUnread) {
  using folium_cos::object::Dict;
  const auto large = pattern(32 * SHARE_MIN + 777, 15);
  TempFile on_disk(large);
  Buffer read = *read_path(on_disk.path, std::uint64_t{1} << 32);
  ASSERT_TRUE(read->mapped());
  const Buffer updated = append(read, pattern(5000, 3));
  const Buffer small = shareable(make_buffer(pattern(3 * SHARE_MIN, 9)));
  for (const Buffer& buffer :
       {read, make_buffer(large), updated, small, make_buffer(pattern(100, 2))}) {
    Dict from_storage, from_bytes;
    folium_cos::writer::ensure_file_id(from_storage, folium_cos::writer::WRITER_TAG, *buffer);
    folium_cos::writer::ensure_id(from_bytes, folium_cos::writer::WRITER_TAG, buffer->to_vec());
    ASSERT_TRUE(from_storage.get("ID"));
    EXPECT_EQ(*from_storage.get("ID"), *from_bytes.get("ID"));
  }
  folium_cos::bytes::release_resident(folium_cos::bytes::Bytes::whole(read));
  const std::size_t before = cos_tests::resident_shared();
  Dict trailer;
  folium_cos::writer::ensure_file_id(trailer, folium_cos::writer::WRITER_TAG, *read);
  EXPECT_LT(cos_tests::resident_shared(), before + large.size() / 8);
}

}  // namespace
