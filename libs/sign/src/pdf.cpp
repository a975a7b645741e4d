// Signing and listing signatures: not written yet.

#include "folium/sign/pdf.hpp"

namespace folium_sign::pdf {

std::expected<std::vector<SignatureInfo>, SignError> list_signatures(
    const folium_cos::document::Document&, const folium_cos::bytes::Buffer&, const TrustStore&,
    DigestCache&) {
  return std::unexpected(SignError::not_built("listing signatures"));
}

std::expected<std::vector<std::uint8_t>, SignError> sign_inner(
    const folium_cos::document::Document&, const Signer&, const SignOptions&) {
  return std::unexpected(SignError::not_built("signing"));
}

}  // namespace folium_sign::pdf

namespace folium_sign::pdf {
namespace {

// The template with its arguments filled, the texts of a list through `translate`.
std::string filled(std::string_view translated, const Detail::Args& args,
                   const std::function<std::string(std::string_view)>& translate) {
  std::string out(translated);
  const auto replace_first = [&](const std::string& with) {
    const auto at = out.find("{}");
    if (at != std::string::npos) out.replace(at, 2, with);
  };
  if (const auto* list = std::get_if<Detail::List>(&args)) {
    std::string joined;
    for (const auto text : list->texts) {
      if (!joined.empty()) joined += ", ";
      joined += translate(text);
    }
    replace_first(joined);
  } else if (const auto* one = std::get_if<Detail::One>(&args)) {
    replace_first(one->text);
  } else if (const auto* two = std::get_if<Detail::Two>(&args)) {
    const auto a = out.find("{}");
    const auto b = a == std::string::npos ? a : out.find("{}", a + 2);
    if (b == std::string::npos) return out;
    out = out.substr(0, a) + two->first + out.substr(a + 2, b - a - 2) + two->second +
          out.substr(b + 2);
  }
  return out;
}

}  // namespace

std::string in_english(std::string_view text) { return std::string(text); }

Detail Detail::of(std::string_view template_text, Args args) {
  Detail d;
  d.template_text = template_text;
  d.args = std::move(args);
  d.text = filled(template_text, d.args, in_english);
  return d;
}

Detail Detail::plain(std::string_view template_text) { return of(template_text, None{}); }

std::string Detail::said(const std::function<std::string(std::string_view)>& translate) const {
  return filled(translate(template_text), args, translate);
}

}  // namespace folium_sign::pdf
