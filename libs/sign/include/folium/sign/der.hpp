#pragma once
// ASN.1 elements in DER, and in BER where the caller allows it (CMS and PKCS #12 input):
// a reader that cuts one element out of borrowed bytes without copying, writers that each
// build one complete DER element, and the library's UTC time.

#include <compare>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/sign/error.hpp"

namespace folium_sign::der {

using Bytes = std::span<const std::uint8_t>;

// The malformed-data error with one of the codec's fixed texts.
SignError bad(std::string_view message);

// A date and time in UTC. The readers keep what they read; only the conversions through
// seconds normalise the fields. Ordered field by field, as validity periods are compared.
struct Time {
  std::uint32_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t day = 0;
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  std::uint32_t second = 0;

  // A PDF date ("D:YYYYMMDDHHmmSS" and a zone), turned into UTC; absent when the text
  // holds no readable date.
  static std::optional<Time> from_pdf(std::string_view text);
  // Seconds since 1970-01-01 00:00:00 UTC; negative ones count back.
  static Time from_unix(std::int64_t seconds);
  // Seconds since 1970 of this time.
  std::int64_t unix_seconds() const;
  Time add_seconds(std::int64_t seconds) const;
  // The DER element of a certificate validity field: UTCTime for 1950 to 2049, else
  // GeneralizedTime.
  std::vector<std::uint8_t> encode() const;
  // e.g. "2024.03.15 08:05:00 UTC".
  std::string display() const;

  friend auto operator<=>(const Time&, const Time&) = default;
};

struct Tlv;
// An element read, with the input left after it.
using Read = std::pair<Tlv, Bytes>;

// One element of borrowed input; it lives as long as those bytes.
struct Tlv {
  Bytes contents;  // for an indefinite length, without the end-of-contents octets
  Bytes raw;       // the whole encoding, identifier to end-of-contents
  std::uint8_t tag = 0;
  bool ber = false;  // BER was allowed when read; children inherit it

  // The first element of `input`. `depth` counts the indefinite lengths around it.
  static std::expected<Read, SignError> read(Bytes input, bool ber, unsigned depth = 0);
  // One element that fills `input` exactly.
  static std::expected<Tlv, SignError> only(Bytes input, bool ber);

  std::expected<std::vector<Tlv>, SignError> children() const;
  // This element when its identifier is `tag`; otherwise an error naming `what`.
  std::expected<Tlv, SignError> expect(std::uint8_t want, std::string_view what) const;
  // The value of an OCTET STRING, joined from its segments when BER allows them.
  std::expected<std::vector<std::uint8_t>, SignError> join(std::string_view what,
                                                           unsigned depth = 0) const;
  std::expected<std::string, SignError> oid() const;
  std::expected<std::uint64_t, SignError> u64() const;
  std::expected<Bytes, SignError> bits() const;
  // The text of a string type it knows, else absent.
  std::optional<std::string> text() const;
  std::expected<Time, SignError> time() const;
};

using Encoded = std::vector<std::uint8_t>;

Encoded tlv(std::uint8_t tag, Bytes contents);
Encoded seq(std::span<const Encoded> elements);
Encoded seq(std::initializer_list<Encoded> elements);
// Sorted byte-wise, a proper prefix first, as DER orders a SET OF.
Encoded set_of(std::span<const Encoded> elements);
Encoded set_of(std::initializer_list<Encoded> elements);
// An INTEGER of a big-endian magnitude.
Encoded uint(Bytes magnitude);
// An identifier that is a constant of the program; a malformed one stops the program.
Encoded oid(std::string_view dotted);
// An identifier from outside.
std::expected<Encoded, SignError> try_oid(std::string_view dotted);
Encoded null();
Encoded bit_string(Bytes data);
// An AlgorithmIdentifier; no parameters field at all when `parameters` is absent.
Encoded algorithm(std::string_view dotted, std::optional<Bytes> parameters = std::nullopt);

}  // namespace folium_sign::der
