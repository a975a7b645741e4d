#pragma once
// Shared by the test binaries: the real-world corpus, outside judges run as child
// processes (never through a shell), and scratch folders that clean up after themselves.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace folium_testing {

// The folder of real-world PDF files that nobody here made (may be absent).
std::filesystem::path corpus_dir();
// Every *.pdf in the corpus, sorted by name; empty when the corpus is absent.
std::vector<std::filesystem::path> corpus_files();
// The repository's root folder.
std::filesystem::path source_dir();

struct ToolResult {
  int exit_code = -1;  // -1 when the program could not be started or was killed
  std::string out;
  std::string err;
};

// True when `name` is found on PATH.
bool have_tool(std::string_view name);
// Runs argv[0] (looked up on PATH) with the given arguments and standard input,
// collecting both outputs. `env` entries ("NAME=value") are added to the environment.
ToolResult run_tool(const std::vector<std::string>& argv, std::string_view input = {},
                    const std::vector<std::string>& env = {});

// `pdf` as qpdf writes it with `options` (e.g. "--object-streams=generate"); empty when qpdf
// fails, which fails the test that asked.
std::string qpdf_rewrite(std::string_view pdf, const std::vector<std::string>& options);

// `plain` encrypted by qpdf with 256-bit AES: open password `user`, permissions password
// `owner`, and qpdf's `restrictions` flags ("--extract=n", ...). A failure of qpdf fails
// the test that asked.
std::string qpdf_encrypt(std::string_view plain, const std::string& user = "user",
                         const std::string& owner = "owner",
                         const std::vector<std::string>& restrictions = {});

std::string read_file(const std::filesystem::path& path);
// The bytes of a text, for the interfaces that take a byte vector.
inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}
void write_file(const std::filesystem::path& path, std::string_view bytes);

// A fresh folder under the system temporary folder, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace folium_testing

// Skips the current test when an outside judge is not installed.
#define FOLIUM_REQUIRE_TOOL(name)                                                     \
  do {                                                                                \
    if (!::folium_testing::have_tool(name)) GTEST_SKIP() << name " is not installed"; \
  } while (0)
