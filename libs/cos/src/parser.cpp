/*
 * Reads one indirect object, from its header through its body and any stream data, starting at a
 * byte offset. Control runs through parse_indirect_in on one Lexer, whose pos marks how far
 * reading has got. Stream data is measured by the dictionary's Length and, if that fails its
 * checks, by a search for endstream. The caller's LengthResolver supplies lengths held in other
 * objects.
 */
#include <string_view>

#include "folium/cos/parser.hpp"
#include "number_syntax.hpp"

namespace folium_cos::parser {

using object::Object;

namespace {

std::unexpected<CosError> syntax_fail(std::string message, std::uint64_t at) {
  return std::unexpected(CosError::syntax(std::move(message), at));
}

// An object header number: an optional "+", then digits, within 64 bits.
std::optional<std::uint64_t> header_number(std::string_view t) {
  if (t.starts_with('+')) t.remove_prefix(1);
  return detail::parse_u64_digits(t);
}

// The data length from /Length when it checks out: not negative, inside the input, and
// followed by endstream.
std::optional<std::size_t> declared_length(const object::Dict& dict,
                                           std::span<const std::uint8_t> input,
                                           std::size_t data_start, const LengthResolver& lengths) {
  const Object* len = dict.get("Length");
  if (len == nullptr) return std::nullopt;
  std::optional<std::uint64_t> candidate;
  if (const auto* i = std::get_if<std::int64_t>(&len->value)) {
    if (*i >= 0) candidate = static_cast<std::uint64_t>(*i);
  } else if (const auto r = len->as_ref()) {
    // With an empty resolver candidate stays unset, which counts as no declared length.
    if (lengths) candidate = lengths(r->num, r->gen);
  }
  // Comparing with the bytes left, before adding to data_start, keeps a huge length from wrapping
  // the sum. The subtraction itself needs data_start to be at most input.size().
  if (!candidate || *candidate > input.size() - data_start) return std::nullopt;
  const auto n = static_cast<std::size_t>(*candidate);
  Lexer probe(input, data_start + n);
  if (!probe.eat_keyword("endstream")) return std::nullopt;
  return n;
}

// The data length found by searching for the first "endstream", without the line end
// before it.
std::optional<std::size_t> searched_length(std::span<const std::uint8_t> input,
                                           std::size_t data_start) {
  static constexpr std::string_view END = "endstream";
  if (input.size() - data_start < END.size()) return std::nullopt;
  const std::string_view rest(reinterpret_cast<const char*>(input.data()) + data_start,
                              input.size() - data_start);
  std::size_t end = rest.find(END);
  if (end == std::string_view::npos) return std::nullopt;
  // At most one line end is dropped, newline first: for "abc\r\nendstream" end goes from 5 to 4 to
  // 3.
  if (end > 0 && rest[end - 1] == '\n') --end;
  if (end > 0 && rest[end - 1] == '\r') --end;
  return end;
}

}  // namespace

// With this resolver a Length given by reference is never resolved, so the endstream search
// decides.
std::optional<std::uint64_t> no_lengths(std::uint32_t, std::uint16_t) { return std::nullopt; }

std::expected<Indirect, CosError> parse_indirect_in(std::span<const std::uint8_t> input,
                                                    const bytes::Buffer& shared,
                                                    std::uint64_t offset,
                                                    const LengthResolver& lengths) {
  const std::size_t start = offset > input.size() ? input.size() : static_cast<std::size_t>(offset);
  Lexer lx(input, start);
  lx.skip_ws();
  const auto num = header_number(lx.token());
  lx.skip_ws();
  const auto gen = header_number(lx.token());
  if (!num || !gen) return syntax_fail("expected object header", offset);
  if (!lx.eat_keyword("obj")) return syntax_fail("expected 'obj'", lx.pos);

  Indirect out;
  // Oversized numbers saturate; a bare cast would turn 4294967297 into 1 and name a different
  // object.
  out.num = static_cast<std::uint32_t>(*num > 0xFFFFFFFFULL ? 0xFFFFFFFFULL : *num);
  out.gen = static_cast<std::uint16_t>(*gen > 0xFFFF ? 0xFFFF : *gen);

  const std::size_t body = lx.pos;
  auto obj = lx.object_depth(0);
  if (!obj) {
    // The failed parse may have moved pos, so it is put back to test for an empty body: "1 0 obj
    // endobj" yields a default Object, anything else the original error.
    lx.pos = body;
    if (!lx.eat_keyword("endobj")) return std::unexpected(std::move(obj.error()));
    obj = Object();
  }
  out.object = std::move(*obj);

  object::Dict* dict = out.object.as_dict_mut();
  // Only a dictionary can head a stream. Other objects are complete here, and a closing endobj is
  // not demanded.
  if (dict == nullptr || !lx.eat_keyword("stream")) return out;

  // Skips a single line end after the keyword: CR LF, LF or a lone CR. Skipping more would eat
  // data bytes.
  std::size_t data_start = lx.pos;
  if (data_start < input.size() && input[data_start] == '\r') {
    ++data_start;
    if (data_start < input.size() && input[data_start] == '\n') ++data_start;
  } else if (data_start < input.size() && input[data_start] == '\n') {
    ++data_start;
  }

  auto length = declared_length(*dict, input, data_start, lengths);
  if (!length) length = searched_length(input, data_start);
  if (!length) return syntax_fail("stream without endstream", data_start);

  object::Stream stream;
  // The same offsets index input and shared, so both must begin at the same byte. Without shared,
  // the data is copied out of input.
  if (shared) {
    if (data_start + *length > shared->size())
      return syntax_fail("stream data past the end of the file", data_start);
    stream.data = bytes::Bytes(shared, data_start, data_start + *length);
  } else {
    if (data_start + *length > input.size())
      return syntax_fail("stream data past the end of the file", data_start);
    const auto first = input.begin() + static_cast<std::ptrdiff_t>(data_start);
    stream.data = bytes::Bytes::from_vec(
        std::vector<std::uint8_t>(first, first + static_cast<std::ptrdiff_t>(*length)));
  }
  // The dictionary carries the true, direct length from here on.
  dict->set("Length", Object(static_cast<std::int64_t>(*length)));
  // dict points into out.object, so its contents must be moved out before the next statement
  // replaces that object.
  stream.dict = std::move(*dict);
  out.object = Object(std::move(stream));
  return out;
}

}  // namespace folium_cos::parser
