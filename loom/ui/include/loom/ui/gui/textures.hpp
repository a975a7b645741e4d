#pragma once
// Textures by (address, pixel size): a screen asks for a texture each frame it draws
// one; the first ask decodes and uploads it, a texture no frame asked for is freed
// after that frame. Decoders are pluggable (by address prefix); the upload goes
// through the renderer's backend.

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct ImDrawList;
struct ImDrawCmd;

namespace loom_ui::gui {

// A draw-list callback of the renderer (Dear ImGui's ImDrawCallback).
using DrawCallback = void (*)(const ImDrawList*, const ImDrawCmd*);

// Two callbacks around what a layer draws that moves with its content (a scrolled
// document): the first carries the content's origin, so that a renderer that keeps its
// last frame can move those pixels instead of drawing them again. None where the renderer
// keeps no frame.
struct ContentMarks {
  DrawCallback begin = nullptr;
  DrawCallback end = nullptr;
};

// The begin mark's data: the content's origin in points, both numbers' bits.
inline void* pack_content_origin(float x, float y) {
  const std::uint64_t bits = (std::uint64_t{std::bit_cast<std::uint32_t>(x)} << 32) |
                             std::bit_cast<std::uint32_t>(y);
  void* data = nullptr;
  static_assert(sizeof(data) == sizeof(bits));
  std::memcpy(&data, &bits, sizeof bits);
  return data;
}
inline std::pair<float, float> content_origin(const void* data) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &data, sizeof bits);
  return {std::bit_cast<float>(static_cast<std::uint32_t>(bits >> 32)),
          std::bit_cast<float>(static_cast<std::uint32_t>(bits))};
}

// 8-bit RGBA pixels, straight alpha, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// An image's size and pixels, as an Image holds them, in memory someone else owns: a
// picture another part made (a page's raster) goes to the renderer without being copied
// into an Image first.
struct ImageView {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgba;
  ImageView() = default;
  ImageView(int w, int h, std::span<const std::uint8_t> pixels)
      : width(w), height(h), rgba(pixels) {}
  // NOLINTNEXTLINE(google-explicit-constructor): every Image is one.
  ImageView(const Image& image) : width(image.width), height(image.height), rgba(image.rgba) {}
};

// The renderer's side: uploads an image and frees it. The handle is what draw commands
// carry as their texture id; null when the renderer cannot take the image.
class TextureBackend {
 public:
  virtual ~TextureBackend() = default;
  // The pixels are read during the call only.
  virtual void* upload(const ImageView& image) = 0;
  void* upload(const Image& image) { return upload(ImageView(image)); }
  virtual void free(void* handle) = 0;
  // A callback that switches blending to premultiplied colours until the draw list resets
  // the renderer's state; none when the renderer has no such switch.
  virtual DrawCallback premultiplied_blend() const { return nullptr; }
  virtual ContentMarks content_marks() const { return {}; }
};

// Decodes the bytes behind an address into an image of the wanted pixel size; none when
// it cannot.
using Decoder =
    std::function<std::optional<Image>(const std::string& address, int width, int height)>;

class Textures {
 public:
  void set_backend(TextureBackend* backend) { backend_ = backend; }
  // Whether the renderer keeps the textures' pixels in this process's memory (it draws in
  // software) rather than in a graphics processor's: the holders of large images then
  // hold fewer of them.
  void set_in_process_memory(bool in_process) { in_process_ = in_process; }
  bool in_process_memory() const { return in_process_; }
  // A decoder for addresses that begin with `prefix` (the longest prefix wins). One that
  // `may_wait` has its images made later while decoding is put off (`put_off_decoding`),
  // then perhaps on another thread as well: it must be safe to call there, also after
  // `decode_put_off` has returned.
  void add_decoder(std::string prefix, Decoder decoder, bool may_wait = false);

  // While on, a texture of a decoder that may wait, asked for and not held, is noted and
  // answered with none instead of being decoded, so that a frame can lay itself out (and
  // hand out its other work) before it spends the time on those images.
  void put_off_decoding(bool on) { putting_off_ = on; }
  // Runs work on another thread; false when it cannot take it.
  using Helper = std::function<bool(std::function<void()>)>;
  // Decodes and uploads what was noted while decoding was put off, each (address, size)
  // once, as used by this frame; answers how many were noted. A `helper` decodes beside
  // this thread; what it has not finished when this thread runs out of images is decoded
  // here again, so that this thread never waits for it.
  std::size_t decode_put_off(const Helper& helper = {});

  // The texture for (address, size), uploaded on first use; none when no decoder
  // serves the address or decoding fails.
  std::optional<void*> get(const std::string& address, int width, int height);
  // Adds an image already in hand under (address, size); null when the image is not
  // width × height × 4 bytes or the renderer refused it.
  void* put(const std::string& address, const ImageView& image);

  // Takes the texture out of the registry so that the address can be filled anew; the
  // renderer frees it after the frame that may still draw it.
  void retire(const std::string& address, int width, int height);

  // Frees the textures this frame did not ask for, then starts counting the next.
  void end_frame();
  // Frees every texture (before the backend goes).
  void clear();
  std::size_t size() const { return live_.size(); }
  DrawCallback premultiplied_blend() const {
    return backend_ != nullptr ? backend_->premultiplied_blend() : nullptr;
  }
  ContentMarks content_marks() const {
    return backend_ != nullptr ? backend_->content_marks() : ContentMarks{};
  }

 private:
  struct Entry {
    void* handle = nullptr;
    bool used = false;
  };
  using Key = std::pair<std::string, std::pair<int, int>>;
  struct Source {
    Decoder decode;
    bool may_wait = false;
  };
  const Source* source_of(const std::string& address) const;
  std::optional<void*> upload_decoded(const Key& key, const std::optional<Image>& image);
  std::optional<void*> decode_and_upload(const Key& key, const Source& source);
  TextureBackend* backend_ = nullptr;
  bool in_process_ = false;
  bool putting_off_ = false;
  std::map<std::string, Source> decoders_;
  std::vector<Key> put_off_;
  std::map<Key, Entry> live_;
  std::vector<void*> retired_;
  std::vector<void*> retiring_;
};

}  // namespace loom_ui::gui
