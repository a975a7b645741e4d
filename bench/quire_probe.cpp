// A whole-process probe for timing the program's own work from outside, beside the peer
// tools' processes on the same file: `pages FILE` opens the file as the program opens a
// document (the session's open with the program's allocator policy) and prints its page
// count; `text FILE` prints the text of every page as the program reads it. Not a user
// feature: it exists so that a start, an open and a read are measured as users pay for them.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/session.hpp"
#include "folium/platform/memory.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/render/text/queries.hpp"

namespace {

// The file's bytes, or nothing; at most 1 GiB, as the program reads no larger document.
std::optional<std::vector<std::uint8_t>> read_all(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::vector<std::uint8_t>> out;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= (1LL << 30)) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    if (at == bytes.size()) out = std::move(bytes);
  }
  ::close(fd);
  return out;
}

int pages(const char* path, std::vector<std::uint8_t> bytes) {
  folium_engine::Session session;
  auto id = session.open(path, std::string(path), folium_cos::bytes::make_buffer(std::move(bytes)),
                         std::nullopt);
  if (!id) {
    std::fprintf(stderr, "quire_probe: %s\n", id.error().message().c_str());
    return 1;
  }
  std::printf("%zu\n", session.get(*id)->info.pages.size());
  return 0;
}

int text(std::vector<std::uint8_t> bytes) {
  folium_render::raster::PageRenderer renderer(folium_cos::bytes::make_buffer(std::move(bytes)),
                                               {});
  folium_render::raster::RenderRequest request;
  request.kind = folium_render::raster::RequestKind::Text;
  std::string out;
  for (std::size_t page = 0;; ++page) {
    request.page = page;
    const auto done = renderer.render(request);
    if (done.error || !done.text) break;
    out = folium_render::text::plain_text(*done.text);
    out += "\n\f";
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  folium_platform::keep_working_memory();
  if (argc != 3) {
    std::fprintf(stderr, "usage: quire_probe pages|text FILE\n");
    return 2;
  }
  const std::string_view what = argv[1];
  auto bytes = read_all(argv[2]);
  if (!bytes) {
    std::fprintf(stderr, "quire_probe: can't read %s\n", argv[2]);
    return 1;
  }
  if (what == "pages") return pages(argv[2], std::move(*bytes));
  if (what == "text") return text(std::move(*bytes));
  std::fprintf(stderr, "usage: quire_probe pages|text FILE\n");
  return 2;
}
