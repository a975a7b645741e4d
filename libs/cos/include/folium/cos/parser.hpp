#pragma once
// Reading PDF object syntax from bytes: one direct object at a time (`Lexer`) or one
// indirect object of a file with its stream data (`parse_indirect_in`). Lenient where
// producers commonly go wrong; every refusal is a CosError::Syntax with a byte offset.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/error.hpp"
#include "folium/cos/object.hpp"

namespace folium_cos::parser {

// Arrays and dictionaries nest at most this deep (the top-level object has depth 0).
inline constexpr std::size_t MAX_DEPTH = 128;

// The values a reading of a few keys found, in the dictionary's order: the i-th of the keys
// asked for that the dictionary holds is `wanted[order[i]]`, and its value `values[i]`.
struct WantedValues {
  static constexpr std::size_t MAX_KEYS = 16;
  static constexpr std::uint8_t ABSENT = 0xFF;
  object::Object values[MAX_KEYS];
  std::uint8_t order[MAX_KEYS] = {};
  // Where each key asked for stands among `values`, or ABSENT.
  std::uint8_t at[MAX_KEYS] = {};
  std::size_t count = 0;
};

// Reads objects and keywords from borrowed bytes. `pos` may be read and set between
// calls. Every reading operation except `token` and `name_body` first skips white space
// and comments.
class Lexer {
 public:
  std::span<const std::uint8_t> input;
  std::size_t pos = 0;

  // A lexer at `start` (or at the end when `start` lies beyond it).
  Lexer(std::span<const std::uint8_t> in, std::size_t start = 0);
  Lexer(std::string_view in, std::size_t start = 0);

  // The run of regular bytes at `pos`, advancing past it; skips nothing first and gives
  // an empty view at white space, a delimiter or the end.
  std::string_view token();
  // Skips white space and comments; then, when `keyword` stands at `pos` followed by the
  // end, white space or a delimiter, moves past it and gives true.
  bool eat_keyword(std::string_view keyword);
  // Skips white space and comments.
  void skip_ws();
  bool at_end() const { return pos >= input.size(); }

  // One object at depth 0.
  std::expected<object::Object, CosError> object();
  // One object at `depth`; a depth above MAX_DEPTH fails with "nesting too deep" and
  // consumes nothing.
  std::expected<object::Object, CosError> object_depth(std::size_t depth);
  // The pairs of a dictionary after its "<<", up to and including ">>". `depth` is the
  // dictionary's own depth.
  std::expected<object::Dict, CosError> dict_body(std::size_t depth);
  // `dict_body` keeping only the pairs whose keys `wanted` lists: every other value is
  // stepped over without being built and its key added to `others` (once each). Consumes
  // what `dict_body` consumes and fails where it fails; the kept pairs are those the whole
  // dictionary holds under those keys. `deepest` is set to the deepest nesting met in the
  // values stepped over (a value of the dictionary itself at `depth` + 1; each array or
  // dictionary around a value adds one), `depth` when none was.
  // At most WantedValues::MAX_KEYS keys may be asked for; more fail without reading.
  std::expected<object::Dict, CosError> dict_body_only(std::size_t depth,
                                                       std::span<const std::string_view> wanted,
                                                       std::vector<std::string>& others,
                                                       std::size_t& deepest);
  // `dict_body_only` giving the kept values in `found` instead of a dictionary's pairs.
  // With `references`, a dictionary read in the plain syntax (nearly every page's) also
  // leaves there the highest object number its references name, kept and stepped-over
  // values alike, as stepping over it noting references finds (0 for none); a dictionary
  // read the general way leaves it empty.
  std::expected<void, CosError> dict_body_wanted(
      std::size_t depth, std::span<const std::string_view> wanted, std::vector<std::string>& others,
      std::size_t& deepest, WantedValues& found,
      std::optional<std::uint32_t>* references = nullptr);
  // The bytes of a name after its slash (#xx decoded); never fails.
  std::string name_body();
  // Steps over one object at depth 0 as `object` reads it, without building its arrays and
  // dictionaries, raising `highest` to the object number of every reference in it.
  std::expected<void, CosError> skip_noting_references(std::uint32_t& highest);
  // The same for an object in the plain syntax nearly every object is written in: false,
  // nothing changed, for anything the general reading must judge, and wherever the input
  // ends in the object or just after it, so that a success over bytes cut short is the
  // success over the whole.
  bool skip_plain_noting_references(std::uint32_t& highest);

 private:
  std::expected<object::Object, CosError> literal_string();
  std::expected<object::Object, CosError> hex_string();
  std::expected<object::Object, CosError> array_body(std::size_t depth);
  std::expected<object::Object, CosError> number();
  std::expected<object::Object, CosError> keyword();
  // The reading of `object_depth`, `array_body` and `dict_body` without building the value.
  std::expected<void, CosError> skip_depth(std::size_t depth);
  std::expected<void, CosError> skip_array_body(std::size_t depth);
  std::expected<void, CosError> skip_dict_body(std::size_t depth);
  std::size_t skipped_deepest_ = 0;
  std::uint32_t* references_ = nullptr;  // see skip_noting_references
};

// Answers an indirect /Length: the length for (object number, generation), or nothing.
using LengthResolver = std::function<std::optional<std::uint64_t>(std::uint32_t, std::uint16_t)>;

// A resolver that never answers, for callers that cannot resolve references.
std::optional<std::uint64_t> no_lengths(std::uint32_t, std::uint16_t);

// One indirect object read from a file.
struct Indirect {
  std::uint32_t num = 0;
  std::uint16_t gen = 0;
  object::Object object;
};

// Reads "N G obj" and the object at byte `offset` of `input` (a whole file). A stream's
// data is located through /Length (resolved with `lengths` when indirect) and repaired
// from "endstream" when wrong; its dictionary then carries the true direct /Length. With
// `shared` (a buffer holding the same bytes as `input`) the data points into it,
// otherwise it is copied. endobj is not required.
std::expected<Indirect, CosError> parse_indirect_in(std::span<const std::uint8_t> input,
                                                    const bytes::Buffer& shared,
                                                    std::uint64_t offset,
                                                    const LengthResolver& lengths);

}  // namespace folium_cos::parser
