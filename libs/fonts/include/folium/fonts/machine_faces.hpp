#pragma once
// The faces the machine itself has for document text in Arabic, Thai and Japanese, for a
// build whose own face table is empty: Debian's Noto Naskh Arabic, Noto Sans Thai and Noto
// Sans CJK JP, all Regular. The user interface never draws with them.

#include <optional>
#include <string_view>

#include "folium/fonts/loom.hpp"

namespace folium_fonts::machine {

/// The machine's face for `script` ("Arab", "Thai" or "Jpan"): found through fontconfig
/// once per run, its file read and a face of a font collection cut out into a font file of
/// its own. Every font given shares those bytes while any is held; once none is, they are
/// freed, and the next call reads the file again. None for other scripts, or when the face
/// is absent or unreadable.
std::optional<loom::LoomFont> face(std::string_view script);

}  // namespace folium_fonts::machine
