#pragma once
// What reading a dictionary for a few keys only is to give, worked out from the dictionary
// read whole: the entries under the wanted keys, and the other keys in the order they stand.

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/object.hpp"

namespace cos_tests {

template <class Key>
struct WantedSplit {
  folium_cos::object::Dict kept;
  std::vector<Key> others;
};

// `Key` is the type the reader under test lists the other keys as; a string_view points
// into `whole`.
template <class Key>
WantedSplit<Key> split_wanted(const folium_cos::object::Dict& whole,
                              std::span<const std::string_view> wanted) {
  WantedSplit<Key> out;
  for (const auto& [key, value] : whole) {
    if (std::find(wanted.begin(), wanted.end(), key) != wanted.end())
      out.kept.set(key, value);
    else
      out.others.push_back(key);
  }
  return out;
}

}  // namespace cos_tests
