#pragma once
// What an operation that failed inside left behind: the text of the exception it threw,
// shown as data, or that it threw nothing readable. A library that catches a fault keeps
// this whole in its own error, so that the screens say it in the user's language.

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "folium/feature/error_base.hpp"

namespace folium_feature {

enum class FaultKind : std::uint8_t {
  Threw,    // `what`: the exception's own text
  Unknown,  // an exception with no text, or not a standard one
};

// The exception's text is its own words, so its template is the text alone.
inline constexpr Templates<FaultKind, 2> kFaultTemplates{{
    {FaultKind::Threw, "{what}"},
    {FaultKind::Unknown, "unknown error"},
}};
static_assert(in_kind_order(kFaultTemplates));

class Fault : public ErrorBase<Fault, FaultKind, kFaultTemplates> {
 public:
  Fault() : ErrorBase(Kind::Unknown) {}
  // A fault that said `what`; one that said nothing is unknown.
  static Fault threw(std::string what) {
    Fault f;
    if (!what.empty()) {
      f.set_kind(Kind::Threw);
      f.what_ = std::move(what);
    }
    return f;
  }
  static Fault unknown() { return {}; }
  // The exception in flight (called inside a catch block).
  static Fault current() {
    try {
      throw;
    } catch (const std::exception& e) {
      return threw(e.what());
    } catch (...) {
      return unknown();
    }
  }

  // The exception's text; empty for an unknown fault.
  const std::string& what() const { return what_; }
  Args args(Translate) const {
    if (kind() != Kind::Threw) return {};
    // Qualified: `std::data` would take the string by argument-dependent lookup.
    return {{"what", folium_feature::data(what_)}};
  }
  friend bool operator==(const Fault&, const Fault&) = default;

 private:
  std::string what_;
};

}  // namespace folium_feature
