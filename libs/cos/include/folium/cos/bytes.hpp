#pragma once
// Stream data as a read-only range of a shared, reference-counted buffer, so that a
// stream read from a file points into the file's bytes instead of copying them.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folium_cos::bytes {

class Storage;
struct MemoryFile;

// Why `read_file` gave no buffer: more than its limit, or the system's error number.
struct FileReadError {
  bool too_large = false;
  int error = 0;
  // `read_regular_file` met something else than a regular file (`error` is EISDIR for a
  // folder, EINVAL for a pipe, a device or a socket).
  bool not_regular = false;
};

// An immutable byte buffer shared by reference count (the count is atomic: copies may
// be made and dropped on any thread). A document's file bytes are held this way.
using Buffer = std::shared_ptr<const Storage>;

// The bytes behind a `Buffer`: one contiguous, read-only run of memory, either owned on the
// heap or mapped from memory files. Mapped storage lets a buffer that extends another one
// (a file and its incremental update) use the other's pages instead of copying them, so
// that appending to a large file costs the size of what is appended.
class Storage {
 public:
  explicit Storage(std::vector<std::uint8_t> bytes);
  ~Storage();
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const std::uint8_t* begin() const { return data_; }
  const std::uint8_t* end() const { return data_ + size_; }
  const std::uint8_t* cbegin() const { return data_; }
  const std::uint8_t* cend() const { return data_ + size_; }
  std::uint8_t operator[](std::size_t i) const { return data_[i]; }
  std::uint8_t front() const { return data_[0]; }
  std::uint8_t back() const { return data_[size_ - 1]; }
  std::span<const std::uint8_t> span() const { return {data_, size_}; }
  operator std::span<const std::uint8_t>() const { return span(); }  // NOLINT: implicit on purpose
  std::vector<std::uint8_t> to_vec() const { return {begin(), end()}; }
  // True when the bytes live in mapped memory files (and can be extended without copying).
  bool mapped() const { return !segments_.empty(); }

  friend bool operator==(const Storage& a, const Storage& b);
  friend bool operator==(const Storage& a, const std::vector<std::uint8_t>& b);

  // A run of a memory file that a mapped storage shows; every run but the last of a
  // storage is a whole number of pages long.
  struct Segment {
    std::shared_ptr<const MemoryFile> file;
    std::size_t offset = 0;
    std::size_t length = 0;
  };

 private:
  friend Buffer append(const Buffer& head, std::span<const std::uint8_t> tail);
  friend Buffer shareable(Buffer buffer);
  friend std::expected<Buffer, FileReadError> read_file(int fd, std::uint64_t limit);
  friend int write_to(const Storage& storage, int fd);
  friend std::size_t copy_out(const Storage& storage, std::size_t at, std::span<std::uint8_t> out);
  Storage() = default;
  // A storage showing `segments` one after another (`size` bytes), or null when mapping fails.
  static std::shared_ptr<Storage> map_segments(std::vector<Segment> segments, std::size_t size);

  std::vector<std::uint8_t> heap_;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  void* map_ = nullptr;
  std::size_t map_length_ = 0;
  std::vector<Segment> segments_;
  // A heap storage's mapped copy, made by the first `append` to it and kept for the next.
  mutable std::mutex mirror_mutex_;
  mutable Buffer mirror_;
};

// Makes a shared buffer that owns `bytes`.
Buffer make_buffer(std::vector<std::uint8_t> bytes);

// A buffer holding the bytes of `head` followed by `tail`. A large head's pages are shared
// (a heap head is copied into mapped storage once, on its first append): only its last
// partial page and the tail are copied. Where memory files are unavailable the bytes are copied
// instead.
Buffer append(const Buffer& head, std::span<const std::uint8_t> tail);

// `buffer` itself when it is small or already mapped, else the same bytes moved into mapped
// storage, so that later appends share them; `buffer` itself when that fails.
Buffer shareable(Buffer buffer);

// Buffers at least this large are shared by `append` and moved by `shareable`.
inline constexpr std::size_t SHARE_MIN = std::size_t{1} << 20;

// Files at least this large are read into mapped storage by `read_file`: the system copies
// them without a pass through a buffer of ours and maps their pages many at a time, where a
// copy onto the heap takes a fault for every page it fills. Below it a memory file's set-up
// costs more than the faults it saves.
inline constexpr std::size_t MAP_FILE_MIN = std::size_t{256} << 10;

// The bytes of the open file `fd` from its current position to its end. A file of at least
// MAP_FILE_MIN bytes goes straight into mapped storage; a smaller one onto the heap. Either way the
// bytes are a copy: the file written, truncated or replaced later never changes them. More than
// `limit` bytes (the file may grow while it is read) fail as too large.
std::expected<Buffer, FileReadError> read_file(int fd, std::uint64_t limit);

// Writes every byte of `storage` to the open file `fd` from its current position; 0, or the
// error number of the call that failed. The runs of a mapped storage are copied by the system
// from their memory files to `fd` (`sendfile`), so that writing a large file out does not make
// its pages resident in this process a second time, as writing from its mapping would; heap
// bytes, and runs the system will not copy that way, are written from memory.
int write_to(const Storage& storage, int fd);

// Copies the bytes of `storage` from `at` into `out` (fewer where it ends first) and gives how
// many. The runs of a mapped storage are read from their memory files, so that a reader that
// passes once over a large file's bytes, a few at each of many places, does not make the
// file's pages resident in this process; heap bytes, and runs the system will not read that
// way, are copied from memory.
std::size_t copy_out(const Storage& storage, std::size_t at, std::span<std::uint8_t> out);

// The bytes of the regular file at `path`, read as `read_file` reads them. The file is opened
// without blocking and anything but a regular file is refused before a byte is read, so that a
// pipe or a device named by the user can't hold the caller.
std::expected<Buffer, FileReadError> read_regular_file(const std::string& path, std::uint64_t limit);

// The bytes of `buf` from `start` up to `end` (exclusive). A range that does not fit
// its buffer (start > end, end past the buffer, no buffer) reads as empty; reading never
// fails. Copying shares the buffer.
struct Bytes {
  Buffer buf;
  std::size_t start = 0;
  std::size_t end = 0;

  Bytes() = default;
  Bytes(Buffer buffer, std::size_t start_pos, std::size_t end_pos)
      : buf(std::move(buffer)), start(start_pos), end(end_pos) {}
  // A range covering a new buffer that owns exactly `bytes`.
  static Bytes from_vec(std::vector<std::uint8_t> bytes);
  // A range covering the whole of `buffer`.
  static Bytes whole(Buffer buffer);

  // The content as a slice (empty when the range is invalid).
  std::span<const std::uint8_t> slice() const;
  // The content viewed as characters (same bytes as `slice`).
  std::string_view view() const;
  std::size_t size() const { return slice().size(); }
  bool empty() const { return slice().empty(); }
  const std::uint8_t* data() const { return slice().data(); }
  // An owned copy of the content.
  std::vector<std::uint8_t> to_vec() const;
  // True when both ranges name the same buffer with the same start and end.
  bool same_range(const Bytes& other) const {
    return buf == other.buf && start == other.start && end == other.end;
  }

  // Equal at once when the ranges are the same, otherwise compared byte for byte.
  friend bool operator==(const Bytes& a, const Bytes& b);
};

}  // namespace folium_cos::bytes
