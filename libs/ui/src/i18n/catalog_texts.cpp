// The 21 catalogues, assembled into the read-only data from libs/ui/i18n/<code>.tsv
// (the build passes that folder, quoted, as FOLIUM_I18N_DIR).
#include "i18n/catalog_texts.hpp"

#include <cstdint>
#include <span>

#include "folium/platform/embedded_file.hpp"

// Each of these lines defines a function, named by the first argument, that gives the file's
// bytes; the accessors below call it. The path is built by joining adjacent string literals, which
// is why the folder must arrive already quoted.
FOLIUM_EMBED_FILE(folium_i18n_ja, FOLIUM_I18N_DIR "/ja.tsv");
// File names carry a hyphen where the C++ name needs an underscore, so the two spellings must be
// kept in step by hand.
FOLIUM_EMBED_FILE(folium_i18n_zh_hans, FOLIUM_I18N_DIR "/zh-hans.tsv");
FOLIUM_EMBED_FILE(folium_i18n_zh_hant, FOLIUM_I18N_DIR "/zh-hant.tsv");
FOLIUM_EMBED_FILE(folium_i18n_cs, FOLIUM_I18N_DIR "/cs.tsv");
FOLIUM_EMBED_FILE(folium_i18n_pt_br, FOLIUM_I18N_DIR "/pt-br.tsv");
FOLIUM_EMBED_FILE(folium_i18n_de, FOLIUM_I18N_DIR "/de.tsv");
FOLIUM_EMBED_FILE(folium_i18n_es, FOLIUM_I18N_DIR "/es.tsv");
FOLIUM_EMBED_FILE(folium_i18n_fr, FOLIUM_I18N_DIR "/fr.tsv");
FOLIUM_EMBED_FILE(folium_i18n_ru, FOLIUM_I18N_DIR "/ru.tsv");
FOLIUM_EMBED_FILE(folium_i18n_kk, FOLIUM_I18N_DIR "/kk.tsv");
FOLIUM_EMBED_FILE(folium_i18n_bg, FOLIUM_I18N_DIR "/bg.tsv");
FOLIUM_EMBED_FILE(folium_i18n_te, FOLIUM_I18N_DIR "/te.tsv");
FOLIUM_EMBED_FILE(folium_i18n_hu, FOLIUM_I18N_DIR "/hu.tsv");
FOLIUM_EMBED_FILE(folium_i18n_uk, FOLIUM_I18N_DIR "/uk.tsv");
FOLIUM_EMBED_FILE(folium_i18n_it, FOLIUM_I18N_DIR "/it.tsv");
FOLIUM_EMBED_FILE(folium_i18n_ar, FOLIUM_I18N_DIR "/ar.tsv");
FOLIUM_EMBED_FILE(folium_i18n_pl, FOLIUM_I18N_DIR "/pl.tsv");
FOLIUM_EMBED_FILE(folium_i18n_sl, FOLIUM_I18N_DIR "/sl.tsv");
FOLIUM_EMBED_FILE(folium_i18n_el, FOLIUM_I18N_DIR "/el.tsv");
FOLIUM_EMBED_FILE(folium_i18n_tr, FOLIUM_I18N_DIR "/tr.tsv");
FOLIUM_EMBED_FILE(folium_i18n_lt, FOLIUM_I18N_DIR "/lt.tsv");

namespace folium_ui::i18n::texts {

namespace {

// The catalogues are UTF-8 text: their bytes read in place as characters.
std::string_view as_text(std::span<const std::uint8_t> bytes) {
  // Reading bytes through a const char pointer is allowed by the aliasing rules. The length comes
  // from the span, so no terminating zero is needed, and nothing is copied.
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

// Each accessor returns the raw file text, with its comments, tabs and backslash escapes still in
// place; it becomes usable entries only after catalog::parse. The work is repeated on each call
// but amounts to wrapping a pointer and a length. A further language needs an embed line above, an
// accessor here and a declaration in the header.
std::string_view ja() { return as_text(folium_i18n_ja()); }
std::string_view zh_hans() { return as_text(folium_i18n_zh_hans()); }
std::string_view zh_hant() { return as_text(folium_i18n_zh_hant()); }
std::string_view cs() { return as_text(folium_i18n_cs()); }
std::string_view pt_br() { return as_text(folium_i18n_pt_br()); }
std::string_view de() { return as_text(folium_i18n_de()); }
std::string_view es() { return as_text(folium_i18n_es()); }
std::string_view fr() { return as_text(folium_i18n_fr()); }
std::string_view ru() { return as_text(folium_i18n_ru()); }
std::string_view kk() { return as_text(folium_i18n_kk()); }
std::string_view bg() { return as_text(folium_i18n_bg()); }
std::string_view te() { return as_text(folium_i18n_te()); }
std::string_view hu() { return as_text(folium_i18n_hu()); }
std::string_view uk() { return as_text(folium_i18n_uk()); }
std::string_view it() { return as_text(folium_i18n_it()); }
std::string_view ar() { return as_text(folium_i18n_ar()); }
std::string_view pl() { return as_text(folium_i18n_pl()); }
std::string_view sl() { return as_text(folium_i18n_sl()); }
std::string_view el() { return as_text(folium_i18n_el()); }
std::string_view tr() { return as_text(folium_i18n_tr()); }
std::string_view lt() { return as_text(folium_i18n_lt()); }

}  // namespace folium_ui::i18n::texts
