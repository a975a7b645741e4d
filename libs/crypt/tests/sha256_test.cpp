// The public SHA-256 against the published test vectors and openssl's own digest.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "folium/crypt/sha256.hpp"
#include "hex.hpp"

namespace {

using crypt_test::bytes;
using crypt_test::hex;

TEST(Sha256, GivesThePublishedDigests) {
  struct Case {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (const auto& c : cases) {
    const auto d = folium_crypt::sha256(bytes(c.message));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(hex(*d), c.digest) << c.message;
  }
}

TEST(Sha256, AgreesWithOpensslOnALargeInput) {
  // 3 MiB and 7 bytes: the length is no multiple of the 64-byte block, so the last block is a
  // partial one.
  std::string data(3 * 1024 * 1024 + 7, '\0');
  // The shifted term keeps the pattern from repeating every 256 bytes, so blocks swapped or hashed
  // twice would change the digest.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131) ^ (i >> 7));
  const auto file = std::filesystem::temp_directory_path() / "folium_sha256_input.bin";
  // The stream is a temporary, closed at the end of this statement; the data is therefore written
  // out before openssl reads the file.
  std::ofstream(file, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
  const std::string command = "openssl dgst -sha256 -r " + file.string() + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  std::filesystem::remove(file);
  // A missing openssl prints nothing to the pipe, so the read fails. Skipping only here leaves the
  // pipe closed and the file removed.
  if (!read) GTEST_SKIP() << "openssl is not available";
  const auto d = folium_crypt::sha256(bytes(data));
  ASSERT_TRUE(d.has_value());
  // With -r the digest comes first on the line: 32 bytes as 64 hex digits.
  EXPECT_EQ(hex(*d), std::string(line).substr(0, 64));
}

}  // namespace
