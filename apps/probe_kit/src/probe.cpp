/*
 * Helpers for the probes: whole-file reads, PDF opening, output files, standard output and command
 * dispatch. Reading works in layers, from raw bytes to a shared buffer to an opened document, and
 * each layer hands a failure up as a value without printing it. Writing an output file and
 * dispatch instead report on standard error and give an exit status that a command can return as
 * its own. Nothing here keeps state between calls.
 */
#include "folium/probe/probe.hpp"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "folium/platform/atomic_file.hpp"

namespace folium_probe {

int fail(std::string_view message) {
  std::cerr << message << "\n";
  return 1;
}

std::optional<std::vector<std::uint8_t>> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  // A file of known length is read into a buffer of that length: growing one while reading
  // touches about twice the file's size, which is what a memory figure of a run then shows.
  if (const std::streamoff size = in.tellg(); size >= 0 && in.seekg(0)) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    // The count shows that the file was not shorter than its told length, the peek that nothing
    // follows. A file that tells length 0 yet has content passes the first test and is caught by
    // the second.
    if (in.gcount() == size && in.peek() == std::char_traits<char>::eof()) return bytes;
    // A short read leaves failbit set, and seekg does nothing on a failed stream, so the state is
    // cleared before going back to the start.
    in.clear();
    in.seekg(0);
  } else {
    in.clear();
  }
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<folium_cos::bytes::Buffer> read_buffer(const std::string& path) {
  auto bytes = read_bytes(path);
  if (!bytes) return std::nullopt;
  return std::make_shared<const folium_cos::bytes::Storage>(std::move(*bytes));
}

std::expected<folium_cos::document::Document, OpenFailure> open_document(const std::string& path) {
  auto bytes = read_buffer(path);
  if (!bytes) return std::unexpected(OpenFailure::unreadable(path));
  auto doc = folium_cos::document::Document::open(std::move(*bytes));
  if (!doc) return std::unexpected(OpenFailure::refused(std::move(doc.error())));
  return std::move(*doc);
}

int write_out(const std::string& path, std::span<const std::uint8_t> bytes) {
  // A probe's output is read by the test that ran it, never kept through a crash.
  if (auto written = folium_platform::write_atomically(path, bytes, {.sync = false}); !written)
    return fail("cannot write " + path + ": " + folium_platform::error_message(written.error()));
  return 0;
}

int write_out(const std::string& path, std::string_view bytes) {
  return write_out(path,
                   std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

int wrong_command_line(std::string_view usage) {
  fail(usage);
  return kWrongCommandLine;
}

int run_command(int argc, char** argv, std::span<const Command> commands, std::string_view usage,
                int usage_status) {
  const Words words(argv + 1, argv + argc);
  if (!words.empty())
    for (const auto& command : commands) {
      // The name is not counted: "marks FILE" is two words and a count of 1. A matching name with
      // a wrong count does not end the search, so one name may have several entries with different
      // counts.
      const std::size_t count = words.size() - 1;
      if (words[0] == command.name && count >= command.least && count <= command.most)
        return command.run(words);
    }
  fail(usage);
  return usage_status;
}

Words after_name(const Words& words) {
  return words.empty() ? Words{} : Words(words.begin() + 1, words.end());
}

int print(std::string_view text) {
  // The flush is part of the test because fwrite may only fill the buffer; a full disk can show up
  // first in fflush.
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0
             ? 0
             : 1;
}

}  // namespace folium_probe
