#include "folium/cos/bytes.hpp"
#include "folium/cos/resident.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <unordered_map>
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

// Address space reserved behind each mapping, where one storage extending it at a time
// shows its tail (reserved only: it costs no memory).
constexpr std::size_t EXTEND_RESERVE = std::size_t{256} << 20;

// The extension state of mapped storages, kept beside them. A storage with a reserve may
// be extended in place by one storage at a time; that storage shows the base's own mapped
// pages and maps its tail into the reserve, so reading the shared part costs no new page
// mappings. A reserve whose remapping failed is never used again, and its storage then
// unmaps only the pages it mapped itself.
struct ExtensionState {
  bool extended = false;  // a storage extends it in place now
  bool broken = false;
  std::size_t own_length = 0;  // the pages its own runs cover
};
struct Extension {
  Buffer base;
  void* tail = nullptr;  // where its tail pages are mapped, inside the base's reserve
  std::size_t tail_length = 0;
};
struct ExtensionTable {
  std::mutex mutex;
  std::unordered_map<const void*, ExtensionState> bases;
  std::unordered_map<const void*, Extension> extensions;
};
ExtensionTable& extension_table() {
  static ExtensionTable* table = new ExtensionTable();  // outlives every storage
  return *table;
}

// Puts the reserve back over a range of it that showed an extension's tail; false when
// that failed, and the range may be a hole.
bool restore_reserve(void* at, std::size_t length) {
  if (length == 0) return true;
  return ::mmap(at, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
         MAP_FAILED;
}

// Writes `bytes` into `file` at `offset`; false on failure.
bool write_at(const MemoryFile& file, std::size_t offset, std::span<const std::uint8_t> bytes);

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

bool write_at(const MemoryFile& file, std::size_t offset, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(file.fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
    offset += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

Storage::Storage(std::vector<std::uint8_t> bytes)
    : heap_(std::move(bytes)), data_(heap_.data()), size_(heap_.size()) {}

Storage::~Storage() {
  if (map_ == nullptr && segments_.empty()) return;  // heap bytes
  ExtensionTable& table = extension_table();
  std::size_t unmap = map_length_;
  Buffer base;  // an extension's base, let go after the lock: this may be its last holder
  {
    const std::lock_guard lock(table.mutex);
    if (map_ != nullptr) {
      if (auto it = table.bases.find(this); it != table.bases.end()) {
        if (it->second.broken) unmap = it->second.own_length;
        table.bases.erase(it);
      }
    } else if (auto it = table.extensions.find(this); it != table.extensions.end()) {
      if (auto b = table.bases.find(it->second.base.get()); b != table.bases.end()) {
        if (!restore_reserve(it->second.tail, it->second.tail_length)) b->second.broken = true;
        b->second.extended = false;
      }
      base = std::move(it->second.base);
      table.extensions.erase(it);
    }
  }
  if (map_ != nullptr) ::munmap(map_, unmap);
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
  std::shared_ptr<const MemoryFile> rest;
  if (size > whole) {
    rest = memory_file(base->span().subspan(whole), tail);
    if (!rest) return concatenated();
    segments.push_back(Storage::Segment{rest, 0, size - whole});
  }

  // In place: shown over the base's own mapping, with the tail in the range reserved behind
  // it. The runs above stay what a later append to the result copies from.
  const auto extend_in_place = [&]() -> Buffer {
    if (base->map_ == nullptr) return nullptr;
    const std::size_t partial = base->size() - whole;
    const std::size_t own = round_up(base->size(), page);
    const std::size_t span_end = round_up(size, page);
    if (span_end > base->map_length_) return nullptr;
    // The base's last page: the first tail bytes go into its padding past the base's end,
    // which nothing else shows (the base reads up to its size; other storages over the
    // base copy that page).
    const Storage::Segment* last = nullptr;
    std::size_t last_offset = 0;
    if (partial != 0) {
      std::size_t at = 0;
      for (const Storage::Segment& s : base->segments_) {
        if (whole >= at && whole < at + round_up(s.length, page)) {
          last = &s;
          last_offset = s.offset + (whole - at);
        }
        at += s.length;
      }
      if (last == nullptr) return nullptr;
    }
    ExtensionTable& table = extension_table();
    const std::lock_guard lock(table.mutex);
    auto state = table.bases.find(base.get());
    if (state == table.bases.end() || state->second.extended || state->second.broken)
      return nullptr;
    const std::size_t in_padding = partial == 0 ? 0 : std::min(tail.size(), page - partial);
    if (in_padding != 0 && !write_at(*last->file, last_offset + partial, tail.first(in_padding)))
      return nullptr;
    void* tail_at = nullptr;
    std::size_t tail_length = 0;
    if (span_end > own) {
      tail_at = static_cast<std::uint8_t*>(base->map_) + own;
      tail_length = span_end - own;
      // The new file's pages after the one that copies the base's last page.
      const std::size_t from = partial == 0 ? 0 : page;
      if (::mmap(tail_at, tail_length, PROT_READ, MAP_SHARED | MAP_FIXED, rest->fd,
                 static_cast<off_t>(from)) == MAP_FAILED) {
        if (!restore_reserve(tail_at, tail_length)) state->second.broken = true;
        return nullptr;
      }
    }
    auto out = std::shared_ptr<Storage>(new Storage());
    out->data_ = base->data_;
    out->size_ = size;
    out->segments_ = segments;
    state->second.extended = true;
    table.extensions[out.get()] = Extension{base, tail_at, tail_length};
    return out;
  };
  if (rest)
    if (Buffer in_place = extend_in_place()) return in_place;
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

namespace {

// The most one read or copy asks for: below what the system moves in one call.
constexpr std::size_t READ_STEP = std::size_t{1} << 30;

// How many bytes to ask for next so that reading one past `limit` is seen.
std::size_t next_step(std::uint64_t total, std::uint64_t limit, std::size_t step) {
  const std::uint64_t room = limit - total;  // total never passes limit here
  return room >= step ? step : static_cast<std::size_t>(room + 1);
}

// A small file's bytes, read onto the heap.
std::expected<Buffer, FileReadError> read_to_heap(int fd, std::uint64_t limit,
                                                  std::size_t expected_size) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(expected_size, limit)));
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, next_step(bytes.size(), limit, sizeof chunk));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(FileReadError{false, errno});
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > limit)
      return std::unexpected(FileReadError{true, 0});
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return make_buffer(std::move(bytes));
}

// Copies the rest of `fd` to the end of the memory file; the count copied. The system
// copies from the file's cache into the memory file's pages itself (full pages are never
// cleared first); where it cannot, the bytes go through a buffer a step at a time.
std::expected<std::uint64_t, FileReadError> copy_into(int fd, const MemoryFile& file,
                                                      std::uint64_t limit) {
  std::uint64_t total = 0;
  bool direct = true;
  std::unique_ptr<std::uint8_t[]> buffer;
  constexpr std::size_t BUFFER_STEP = std::size_t{1} << 20;
  for (;;) {
    ssize_t n = 0;
    if (direct) {
      n = ::sendfile(file.fd, fd, nullptr, next_step(total, limit, READ_STEP));
      if (n < 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        direct = false;
        continue;
      }
    } else {
      if (!buffer) buffer.reset(new std::uint8_t[BUFFER_STEP]);
      n = ::read(fd, buffer.get(), next_step(total, limit, BUFFER_STEP));
      if (n > 0 && !write_at(file, static_cast<std::size_t>(total),
                             {buffer.get(), static_cast<std::size_t>(n)}))
        return std::unexpected(FileReadError{false, errno != 0 ? errno : EIO});
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(FileReadError{false, errno});
    }
    if (n == 0) return total;
    total += static_cast<std::uint64_t>(n);
    if (total > limit) return std::unexpected(FileReadError{true, 0});
  }
}

}  // namespace

std::expected<Buffer, FileReadError> read_file(int fd, std::uint64_t limit) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(FileReadError{false, errno});
  const std::uint64_t claimed = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  if (claimed > limit) return std::unexpected(FileReadError{true, 0});
  if (claimed < MAP_FILE_MIN) return read_to_heap(fd, limit, static_cast<std::size_t>(claimed));
  const int memory = ::memfd_create("folium-bytes", MFD_CLOEXEC);
  if (memory < 0) return read_to_heap(fd, limit, static_cast<std::size_t>(claimed));
  const auto file = std::make_shared<const MemoryFile>(memory);
  auto copied = copy_into(fd, *file, limit);
  if (!copied) return std::unexpected(copied.error());
  const auto size = static_cast<std::size_t>(*copied);
  // Whole pages, as every memory file is: a mapping's last page then ends inside the file.
  if (::ftruncate(memory, static_cast<off_t>(round_up(std::max<std::size_t>(size, 1), page_size()))) !=
      0)
    return std::unexpected(FileReadError{false, errno});
  if (auto made = Storage::map_segments({Storage::Segment{file, 0, size}}, size)) return made;
  // No address space for a mapping: the copy is read back onto the heap.
  std::vector<std::uint8_t> bytes(size);
  std::size_t at = 0;
  while (at < size) {
    const ssize_t n = ::pread(memory, bytes.data() + at, size - at, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::unexpected(FileReadError{false, n < 0 ? errno : EIO});
    at += static_cast<std::size_t>(n);
  }
  return make_buffer(std::move(bytes));
}

namespace {

// Writes `data` to `fd` whole; 0 or the error number.
int write_all(int fd, std::span<const std::uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, std::min(data.size() - done, READ_STEP));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Copies `length` bytes of the memory file from `offset` to `fd`'s position by the system;
// 0, the error number, or -1 when nothing was copied because the system can't copy this way
// (the caller writes from memory instead). A copy that stops part-way is finished from memory.
int send_run(const MemoryFile& file, std::size_t offset, std::size_t length, int fd,
             const std::uint8_t* shown) {
  std::size_t done = 0;
  while (done < length) {
    off_t from = static_cast<off_t>(offset + done);
    const ssize_t n = ::sendfile(fd, file.fd, &from, std::min(length - done, READ_STEP));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && done == 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
      return -1;
    if (n < 0) return errno;
    // The memory file ended early (nothing else writes it, so never): the rest from memory.
    if (n == 0) return write_all(fd, {shown + done, length - done});
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

int write_to(const Storage& storage, int fd) {
  std::size_t at = 0;
  for (const Storage::Segment& s : storage.segments_) {
    const std::size_t length = std::min(s.length, storage.size_ - at);
    const std::uint8_t* shown = storage.data_ + at;
    int err = send_run(*s.file, s.offset, length, fd, shown);
    if (err < 0) err = write_all(fd, {shown, length});
    if (err != 0) return err;
    at += length;
  }
  return write_all(fd, storage.span().subspan(at));
}

std::size_t copy_out(const Storage& storage, std::size_t at, std::span<std::uint8_t> out) {
  if (at >= storage.size_) return 0;
  const std::size_t total = std::min(out.size(), storage.size_ - at);
  std::size_t done = 0;
  std::size_t start = 0;  // where the current run starts in the storage
  for (const Storage::Segment& s : storage.segments_) {
    if (done == total) break;
    const std::size_t length = std::min(s.length, storage.size_ - start);
    const std::size_t from = at + done;
    if (from < start + length) {
      const std::size_t want = std::min(total - done, start + length - from);
      std::size_t got = 0;
      while (got < want) {
        const ssize_t n = ::pread(s.file->fd, out.data() + done + got, want - got,
                                  static_cast<off_t>(s.offset + (from - start) + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      // What the memory file would not give, from memory.
      if (got < want) std::copy_n(storage.data_ + from + got, want - got, out.data() + done + got);
      done += want;
    }
    start += length;
  }
  std::copy_n(storage.data_ + at + done, total - done, out.data() + done);
  return total;
}

std::expected<Buffer, FileReadError> read_regular_file(const std::string& path, std::uint64_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::unexpected(FileReadError{false, errno});
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(FileReadError{false, errno});
  if (!S_ISREG(st.st_mode))
    return std::unexpected(FileReadError{false, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, true});
  return read_file(fd, limit);
}

std::shared_ptr<Storage> Storage::map_segments(std::vector<Storage::Segment> segments,
                                               std::size_t size) {
  const std::size_t own = round_up(std::max<std::size_t>(size, 1), page_size());
  std::size_t length = own + EXTEND_RESERVE;
  auto out = std::shared_ptr<Storage>(new Storage());
  // One reserved range, then each run mapped over its part of it; the rest stays reserved
  // for an extension in place. Where address space is limited, the runs alone.
  void* range = ::mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (range == MAP_FAILED) {
    length = own;
    range = ::mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  }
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
  ExtensionTable& table = extension_table();
  const std::lock_guard lock(table.mutex);
  table.bases[out.get()] = ExtensionState{false, false, own};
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

void release_resident(const Bytes& range) {
  const auto bytes = range.slice();
  if (!range.buf || !range.buf->mapped() || bytes.empty()) return;
  const std::size_t page = page_size();
  const auto base = reinterpret_cast<std::uintptr_t>(bytes.data());
  // Only pages the range covers whole: a page it shares with its neighbours stays.
  const std::uintptr_t from = round_up(base, page), to = (base + bytes.size()) / page * page;
  // The mappings are shared and read-only: dropping their pages loses nothing.
  if (from < to) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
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
