// Indic vowel signs between the order a one-glyph-per-character font draws them in and
// Unicode's logical order, with HarfBuzz's shaping of the logical text as the judge of where
// a pre-base sign is drawn.

#include <gtest/gtest.h>
#include <hb.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/utf8.hpp"
#include "folium/edit/indic.hpp"

namespace {

namespace indic = folium_edit::indic;

// Takes a list of characters so that the cases can name them in braces.
std::string indic_utf8(const std::u32string& chars) { return folium_cos::utf8::from_utf32(chars); }

// Devanagari and Bengali by name, so that the cases read as they are stored.
constexpr char32_t kKa = 0x0915, kSsa = 0x0937, kI = 0x093F, kVirama = 0x094D, kAnusvara = 0x0902,
                   kNukta = 0x093C, kVisarga = 0x0903, kAa = 0x093E, kZwj = 0x200D;
constexpr char32_t kBnKa = 0x0995, kBnSsa = 0x09B7, kBnI = 0x09BF, kBnE = 0x09C7, kBnAi = 0x09C8,
                   kBnVirama = 0x09CD;

struct Case {
  const char* name;
  std::u32string visual;
  std::u32string logical;
  bool round_trips;  // every pre-base sign of the visual text is followed by a cluster
};

std::vector<Case> cases() {
  return {
      {"sign before a consonant", {kI, kKa}, {kKa, kI}, true},
      {"sign before a conjunct", {kI, kKa, kVirama, kSsa}, {kKa, kVirama, kSsa, kI}, true},
      {"sign and anusvara before a consonant", {kI, kAnusvara, kKa}, {kKa, kI, kAnusvara}, true},
      {"sign and two trailing signs", {kI, kAnusvara, kVisarga, kKa}, {kKa, kI, kAnusvara, kVisarga}, true},
      {"consonant with nukta", {kI, kKa, kNukta}, {kKa, kNukta, kI}, true},
      {"two words", {kI, kKa, U' ', kKa, kAa, kI, kKa}, {kKa, kI, U' ', kKa, kAa, kKa, kI}, true},
      {"sign at the end", {kKa, kI}, {kKa, kI}, false},
      {"sign before a space", {kI, U' ', kKa}, {kI, U' ', kKa}, false},
      {"sign and anusvara at the end", {kKa, kI, kAnusvara}, {kKa, kI, kAnusvara}, false},
      {"half form with joiner", {kI, kKa, kVirama, kZwj}, {kKa, kVirama, kZwj, kI}, true},
      {"bengali i", {kBnI, kBnKa}, {kBnKa, kBnI}, true},
      {"bengali e", {kBnE, kBnKa}, {kBnKa, kBnE}, true},
      {"bengali ai before a conjunct", {kBnAi, kBnKa, kBnVirama, kBnSsa}, {kBnKa, kBnVirama, kBnSsa, kBnAi}, true},
      {"gurmukhi", {0x0A3F, 0x0A15}, {0x0A15, 0x0A3F}, true},
      {"gujarati", {0x0ABF, 0x0A95}, {0x0A95, 0x0ABF}, true},
      {"oriya, unassigned consonant", {0x0B3F, 0x0B5E}, {0x0B5E, 0x0B3F}, true},
      {"tamil", {0x0BC6, 0x0B95}, {0x0B95, 0x0BC6}, true},
      {"malayalam", {0x0D48, 0x0D15, 0x0D4D, 0x0D15}, {0x0D15, 0x0D4D, 0x0D15, 0x0D48}, true},
      {"no indic characters", U"Invoice 12 (\u05D0) \u00E9", U"Invoice 12 (\u05D0) \u00E9", true},
  };
}

TEST(IndicOrder, VowelSignsMoveBetweenVisualAndLogicalOrder) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(indic::to_logical(indic_utf8(c.visual)), indic_utf8(c.logical));
    if (c.round_trips) {
      EXPECT_EQ(indic::to_visual(indic::to_logical(indic_utf8(c.visual))), indic_utf8(c.visual));
    }
  }
  // Logical text whose sign follows a cluster ending in virama and joiner: the sign goes in
  // front of all three.
  EXPECT_EQ(indic::to_visual(indic_utf8({kKa, kVirama, kZwj, kI})),
            indic_utf8({kI, kKa, kVirama, kZwj}));
  // A sign with nothing to stand in front of stays; text of other scripts passes unchanged.
  EXPECT_EQ(indic::to_visual(indic_utf8({kI, kKa})), indic_utf8({kI, kKa}));
  EXPECT_EQ(indic::to_visual("abc \u05D0 \u200D"), "abc \u05D0 \u200D");
  // Bad bytes read as U+FFFD, on either side of the scripts' block.
  EXPECT_EQ(indic::to_logical("a\xFF"), "a\uFFFD");
  EXPECT_EQ(indic::to_visual("\xE0\xA4" + indic_utf8({kKa, kI})), "\uFFFD" + indic_utf8({kI, kKa}));
}

TEST(IndicOrder, ClusterEndStepsOverConsonantsJoinedByVirama) {
  struct End {
    std::u32string chars;
    std::size_t start;
    std::size_t end;
  };
  const std::vector<End> ends = {
      {{kKa}, 0, 1},
      {{kKa, kNukta, kVirama, kSsa, kI}, 0, 4},
      {{kKa, kVirama}, 0, 2},
      {{kKa, kVirama, kZwj}, 0, 3},
      {{kKa, kVirama, kZwj, kSsa, kVirama, kKa}, 0, 6},
      {{kKa, kVirama, U'a'}, 0, 2},
      {{kKa, kNukta, kNukta}, 0, 2},  // one nukta belongs to the consonant
      {{kI, kKa}, 0, 0},
      {{kKa}, 1, 1},
      {{kKa}, 5, 5},
  };
  for (const auto& e : ends) {
    EXPECT_EQ(indic::cluster_end(e.chars.data(), e.chars.size(), e.start), e.end)
        << indic_utf8(e.chars);
  }
}

// --- HarfBuzz as the judge: in the logical text shaped by a real face, the glyph of each
// pre-base sign comes first, before the characters of its cluster.

struct Face {
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  explicit Face(const char* path) {
    blob = hb_blob_create_from_file_or_fail(path);
    if (blob == nullptr) return;
    face = hb_face_create(blob, 0);
    font = hb_font_create(face);
  }
  ~Face() {
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
};

// Where the face draws the sign at logical index `sign`: the number of characters drawn to
// its left, which are the characters before the first one drawn to its right.
std::size_t shaped_position(hb_font_t* font, const std::u32string& logical, std::size_t sign) {
  hb_buffer_t* buffer = hb_buffer_create();
  // Character-level clusters: reordering does not merge the sign into its cluster.
  hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
  hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(logical.data()),
                      static_cast<int>(logical.size()), 0, static_cast<int>(logical.size()));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
  std::size_t at = count;
  for (unsigned g = 0; g < count; ++g) {
    if (glyphs[g].cluster == sign) {
      at = g;
      break;
    }
  }
  std::size_t right = logical.size();
  for (unsigned g = static_cast<unsigned>(at) + 1; g < count; ++g) {
    if (glyphs[g].cluster != sign) right = std::min<std::size_t>(right, glyphs[g].cluster);
  }
  for (unsigned g = 0; g < at && g < count; ++g) EXPECT_LT(glyphs[g].cluster, right);
  hb_buffer_destroy(buffer);
  return at == count ? logical.size() : right;
}

bool pre_base(char32_t c) { return c == kI || c == kBnI || c == kBnE || c == kBnAi; }

TEST(IndicJudge, HarfBuzzDrawsThePreBaseSignWhereToVisualPutsIt) {
  struct Script {
    const char* face;
    char32_t from;
    char32_t to;
  };
  const std::vector<Script> scripts = {{FOLIUM_TEST_DEVANAGARI_FILE, 0x0900, 0x097F},
                                       {FOLIUM_TEST_BENGALI_FILE, 0x0980, 0x09FF}};
  int judged = 0;
  for (const auto& script : scripts) {
    if (!std::filesystem::exists(script.face)) {
      std::cout << "no face at \"" << script.face << "\" (fonts-noto-core): not judged\n";
      continue;
    }
    const Face face(script.face);
    ASSERT_NE(face.font, nullptr);
    for (const auto& c : cases()) {
      if (c.logical.empty() || c.logical[0] < script.from || c.logical[0] > script.to) continue;
      // A sign after a virama and a joiner has no consonant to stand on in OpenType shaping,
      // which draws it on a dotted circle of its own.
      if (c.logical.find(kZwj) != std::u32string::npos) continue;
      SCOPED_TRACE(c.name);
      const std::u32string visual = folium_cos::utf8::to_utf32(indic::to_visual(indic_utf8(c.logical)));
      // The k-th pre-base sign of the logical text is the k-th of the visual one.
      std::vector<std::size_t> in_visual;
      for (std::size_t i = 0; i < visual.size(); ++i) {
        if (pre_base(visual[i])) in_visual.push_back(i);
      }
      std::size_t k = 0;
      for (std::size_t i = 0; i < c.logical.size(); ++i) {
        if (!pre_base(c.logical[i])) continue;
        ASSERT_LT(k, in_visual.size());
        // A sign that follows no consonant is a broken syllable to a shaper, drawn on a
        // dotted circle; only signs of whole syllables are judged.
        const char32_t before = i > 0 ? c.logical[i - 1] : U' ';
        if (before != kNukta && indic::cluster_end(&before, 1, 0) == 0) {
          ++k;
          continue;
        }
        EXPECT_EQ(shaped_position(face.font, c.logical, i), in_visual[k]) << "sign at " << i;
        ++k;
        ++judged;
      }
    }
  }
  if (judged == 0) GTEST_SKIP() << "no Devanagari or Bengali face installed";
  std::cout << judged << " vowel signs judged\n";
}

}  // namespace
