#pragma once
// The built-in functions of FormCalc, in three families (arithmetic, financial and logical;
// dates and times; text, units and the rest), each a table of lower-case names.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/js/formcalc.hpp"

namespace folium_js::formcalc::builtins {

using Builtin = Result<Val> (*)(Interp& in, const std::string& name, const std::vector<Expr>& args);

struct Entry {
  std::string_view name;
  Builtin run;
};

std::span<const Entry> arithmetic();
std::span<const Entry> dates();
std::span<const Entry> texts();

// A number used as a count: NaN gives `low`, then clamped to [low, high] and cut toward zero.
double clamp_count(double n, double low, double high);

}  // namespace folium_js::formcalc::builtins
