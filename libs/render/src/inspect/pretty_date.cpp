// Dates of annotations and document information as the panels show them.

#include "folium/render/inspect/inspect.hpp"

namespace folium_render::inspect {

std::string pretty_date(std::string_view date) {
  std::string_view rest = date;
  while (rest.starts_with("D:")) rest.remove_prefix(2);
  if (rest.size() < 12) return std::string(date);
  // Twelve ASCII digits are whole characters by themselves, so no UTF-8 check is needed.
  for (std::size_t i = 0; i < 12; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return std::string(date);
  }
  std::string out;
  out.reserve(16);
  out.append(rest.substr(0, 4)).append("-").append(rest.substr(4, 2)).append("-");
  out.append(rest.substr(6, 2)).append(" ").append(rest.substr(8, 2)).append(":");
  out.append(rest.substr(10, 2));
  return out;
}

}  // namespace folium_render::inspect
