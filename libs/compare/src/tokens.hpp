#pragma once
// A word as the diff sees it: its hash, and its text when the caller has one. Two tokens
// are equal only when both agree, so a hash collision never hides a changed word.

#include "folium/compare/compare.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace folium_compare::detail {

struct Token {
  std::uint64_t hash = 0;
  std::string_view text;
  bool operator==(const Token& other) const { return hash == other.hash && text == other.text; }
};

void diff_tokens(std::span<const Token> a, std::span<const Token> b, std::vector<Op>& ops,
                 unsigned depth);

}  // namespace folium_compare::detail
