#include "folium/cos/bytes.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace folium_cos::bytes {

// An anonymous memory file, closed with its last holder. Mappings of it outlive the
// descriptor, but new mappings (of a storage that extends this one) need it open.
struct MemoryFile {
  int fd = -1;
  explicit MemoryFile(int f) : fd(f) {}
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile() {
    if (fd >= 0) ::close(fd);
  }
};

namespace {

std::size_t page_size() {
  static const std::size_t size = [] {
    const long s = ::sysconf(_SC_PAGESIZE);
    return s > 0 ? static_cast<std::size_t>(s) : std::size_t{4096};
  }();
  return size;
}

std::size_t round_up(std::size_t n, std::size_t page) { return (n + page - 1) / page * page; }

// A mapped storage that is never extended further keeps at most this many runs; beyond
// it an append copies into a single new run.
constexpr std::size_t MAX_SEGMENTS = 64;

// A new memory file holding `bytes`, padded with zeros to whole pages; null on failure.
std::shared_ptr<const MemoryFile> memory_file(std::span<const std::uint8_t> first,
                                              std::span<const std::uint8_t> second) {
  const int fd = ::memfd_create("folium-bytes", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  auto file = std::make_shared<const MemoryFile>(fd);
  const std::size_t total = first.size() + second.size();
  if (::ftruncate(fd, static_cast<off_t>(round_up(std::max<std::size_t>(total, 1), page_size()))) !=
      0)
    return nullptr;
  for (std::span<const std::uint8_t> part : {first, second}) {
    while (!part.empty()) {
      const ssize_t n = ::write(fd, part.data(), part.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return nullptr;
      part = part.subspan(static_cast<std::size_t>(n));
    }
  }
  return file;
}

}  // namespace

Storage::Storage(std::vector<std::uint8_t> bytes)
    : heap_(std::move(bytes)), data_(heap_.data()), size_(heap_.size()) {}

Storage::~Storage() {
  if (map_ != nullptr) ::munmap(map_, map_length_);
}

bool operator==(const Storage& a, const Storage& b) {
  return std::ranges::equal(a.span(), b.span());
}

bool operator==(const Storage& a, const std::vector<std::uint8_t>& b) {
  return std::ranges::equal(a.span(), b);
}

Buffer make_buffer(std::vector<std::uint8_t> bytes) {
  return std::make_shared<const Storage>(std::move(bytes));
}

Buffer append(const Buffer& head, std::span<const std::uint8_t> tail) {
  const auto concatenated = [&] {
    std::vector<std::uint8_t> out;
    out.reserve((head ? head->size() : 0) + tail.size());
    if (head) out.insert(out.end(), head->begin(), head->end());
    out.insert(out.end(), tail.begin(), tail.end());
    return make_buffer(std::move(out));
  };
  if (!head || head->size() < SHARE_MIN) return concatenated();
  Buffer base = head;
  if (!head->mapped()) {
    const std::lock_guard lock(head->mirror_mutex_);
    if (!head->mirror_) {
      // Kept only when it is a copy: the head holding itself would never be freed.
      Buffer copy = shareable(head);
      if (copy != head) head->mirror_ = std::move(copy);
    }
    if (head->mirror_) base = head->mirror_;
  }
  if (!base->mapped() || base->segments_.size() >= MAX_SEGMENTS) return concatenated();

  // Whole pages of the head are shown as they are; its last partial page joins the tail.
  const std::size_t page = page_size();
  const std::size_t whole = base->size() / page * page;
  std::vector<Storage::Segment> segments;
  std::size_t covered = 0;
  for (const Storage::Segment& s : base->segments_) {
    if (covered >= whole) break;
    Storage::Segment kept = s;
    kept.length = std::min(s.length, whole - covered);
    covered += kept.length;
    segments.push_back(std::move(kept));
  }
  const std::size_t size = base->size() + tail.size();
  if (size > whole) {
    auto rest = memory_file(base->span().subspan(whole), tail);
    if (!rest) return concatenated();
    segments.push_back(Storage::Segment{std::move(rest), 0, size - whole});
  }
  auto made = Storage::map_segments(std::move(segments), size);
  if (!made) return concatenated();
  return made;
}

Buffer shareable(Buffer buffer) {
  if (!buffer || buffer->mapped() || buffer->size() < SHARE_MIN) return buffer;
  auto file = memory_file(buffer->span(), {});
  if (!file) return buffer;
  auto made =
      Storage::map_segments({Storage::Segment{std::move(file), 0, buffer->size()}}, buffer->size());
  if (!made) return buffer;
  return made;
}

std::shared_ptr<Storage> Storage::map_segments(std::vector<Storage::Segment> segments,
                                               std::size_t size) {
  const std::size_t length = round_up(std::max<std::size_t>(size, 1), page_size());
  auto out = std::shared_ptr<Storage>(new Storage());
  // One reserved range, then each run mapped over its part of it.
  void* range = ::mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (range == MAP_FAILED) return nullptr;
  std::size_t at = 0;
  for (const Storage::Segment& s : segments) {
    const std::size_t len = round_up(s.length, page_size());
    void* got = ::mmap(static_cast<std::uint8_t*>(range) + at, len, PROT_READ,
                       MAP_SHARED | MAP_FIXED, s.file->fd, static_cast<off_t>(s.offset));
    if (got == MAP_FAILED) {
      ::munmap(range, length);
      return nullptr;
    }
    at += s.length;
  }
  out->map_ = range;
  out->map_length_ = length;
  out->data_ = static_cast<const std::uint8_t*>(range);
  out->size_ = size;
  out->segments_ = std::move(segments);
  return out;
}

Bytes Bytes::from_vec(std::vector<std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  return Bytes(make_buffer(std::move(bytes)), 0, n);
}

Bytes Bytes::whole(Buffer buffer) {
  const std::size_t n = buffer ? buffer->size() : 0;
  return Bytes(std::move(buffer), 0, n);
}

std::span<const std::uint8_t> Bytes::slice() const {
  if (!buf || start > end || end > buf->size()) return {};
  return std::span<const std::uint8_t>(buf->data() + start, end - start);
}

std::string_view Bytes::view() const {
  const auto s = slice();
  return std::string_view(reinterpret_cast<const char*>(s.data()), s.size());
}

std::vector<std::uint8_t> Bytes::to_vec() const {
  const auto s = slice();
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

bool operator==(const Bytes& a, const Bytes& b) {
  if (a.same_range(b)) return true;
  const auto x = a.slice();
  const auto y = b.slice();
  return std::ranges::equal(x, y);
}

}  // namespace folium_cos::bytes
