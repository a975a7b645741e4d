#pragma once
// The kinds of key a new digital ID is made with, in the order they are offered: the ID
// dialog lists their labels, and commands and files name them by their short names.

#include <array>
#include <expected>
#include <string_view>

#include "folium/sign/error.hpp"
#include "folium/sign/keys.hpp"

namespace folium_sign::keys {

struct NewKeyKind {
  std::string_view label;  // shown as it is in every language
  std::string_view name;   // "rsa2048", "rsa3072", "rsa4096" or "p256"
};

// The first is the default.
inline constexpr std::array<NewKeyKind, 4> NEW_KEY_KINDS{{
    {"2048-bit RSA", "rsa2048"},
    {"3072-bit RSA", "rsa3072"},
    {"4096-bit RSA", "rsa4096"},
    {"256-bit ECDSA (P-256)", "p256"},
}};

// A new key of the kind named `name` (one of NEW_KEY_KINDS); Unsupported for any other.
std::expected<PrivateKey, SignError> generate_key(std::string_view name);

}  // namespace folium_sign::keys
