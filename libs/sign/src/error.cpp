// The values each kind of signing error quotes.

#include "folium/sign/error.hpp"

#include <cstdio>

#include "folium/cos/utf8.hpp"
#include "folium/sign/der.hpp"

namespace folium_sign {
namespace {

// The day of a time in seconds since 1970 (kept in an unsigned value), as YYYY-MM-DD.
std::string day(std::uint64_t seconds) {
  const der::Time t = der::Time::from_unix(static_cast<std::int64_t>(seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", t.year, t.month, t.day);
  return text;
}

}  // namespace

folium_feature::Args SignError::args(folium_feature::Translate translate) const {
  using K = SignError::Kind;
  using folium_feature::number;
  const auto field = [&] { return folium_cos::utf8::quoted(folium_feature::data(text)); };
  switch (kind()) {
    case K::Malformed:
      return {{"detail", folium_feature::data(text)}};
    case K::Unsupported:
      // The library's own words for what it does not support, in which each value taken
      // from the bytes (an object identifier, a key's description) was bounded as data
      // where it was read; a character the standard fonts cannot draw is named whole.
      return {{"detail", text}};
    case K::Cos:
      return {folium_feature::carried_arg(cos, translate)};
    case K::NotBuilt:
      return {folium_feature::not_built_arg(text, translate)};
    case K::CryptoFailed:
      return {{"operation", folium_feature::data(text)}};
    case K::LibcryptoLacks:
      return {{"what", folium_feature::data(text)}};
    case K::NoRandomness:
    case K::TimestampUnreachable:
    case K::WindowsStoreClosed:
    case K::WindowsDidNotSign:
    case K::WindowsKeyClosed:
      return {{"reason", folium_feature::data(text)}};
    case K::InvalidStoreSignature:
      return {{"curve", folium_feature::data(text)}};
    case K::NoWindowsIdentity:
      return {{"identity", folium_feature::data(text)}};
    case K::GraphicTooManyPoints:
      return {{"count", number(n)}};
    case K::GraphicImageTooLarge:
      return {{"width", number(n)}, {"height", number(m)}};
    case K::NoPage:
      return {{"page", number(n + 1)}};
    case K::NoSignatureField:
    case K::FieldSigned:
    case K::FieldNotSignature:
      return {{"field", field()}};
    case K::CertificateNotValid:
      return {{"start", day(n)}, {"end", day(m)}};
    default:
      // A kind whose template names nothing; the error table test checks that every
      // template's names are filled.
      break;
  }
  return {};
}

}  // namespace folium_sign
