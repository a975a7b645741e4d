// The 21 catalogues, assembled into the read-only data from libs/ui/i18n/<code>.tsv
// (the build passes that folder, quoted, as FOLIUM_I18N_DIR).
#include "i18n/catalog_texts.hpp"

#include <cstddef>

__asm__(
    ".section .rodata\n"
    "folium_i18n_ja_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/ja.tsv\"\n"
    "folium_i18n_ja_end:\n"
    "folium_i18n_zh_hans_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/zh-hans.tsv\"\n"
    "folium_i18n_zh_hans_end:\n"
    "folium_i18n_zh_hant_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/zh-hant.tsv\"\n"
    "folium_i18n_zh_hant_end:\n"
    "folium_i18n_cs_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/cs.tsv\"\n"
    "folium_i18n_cs_end:\n"
    "folium_i18n_pt_br_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/pt-br.tsv\"\n"
    "folium_i18n_pt_br_end:\n"
    "folium_i18n_de_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/de.tsv\"\n"
    "folium_i18n_de_end:\n"
    "folium_i18n_es_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/es.tsv\"\n"
    "folium_i18n_es_end:\n"
    "folium_i18n_fr_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/fr.tsv\"\n"
    "folium_i18n_fr_end:\n"
    "folium_i18n_ru_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/ru.tsv\"\n"
    "folium_i18n_ru_end:\n"
    "folium_i18n_kk_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/kk.tsv\"\n"
    "folium_i18n_kk_end:\n"
    "folium_i18n_bg_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/bg.tsv\"\n"
    "folium_i18n_bg_end:\n"
    "folium_i18n_te_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/te.tsv\"\n"
    "folium_i18n_te_end:\n"
    "folium_i18n_hu_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/hu.tsv\"\n"
    "folium_i18n_hu_end:\n"
    "folium_i18n_uk_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/uk.tsv\"\n"
    "folium_i18n_uk_end:\n"
    "folium_i18n_it_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/it.tsv\"\n"
    "folium_i18n_it_end:\n"
    "folium_i18n_ar_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/ar.tsv\"\n"
    "folium_i18n_ar_end:\n"
    "folium_i18n_pl_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/pl.tsv\"\n"
    "folium_i18n_pl_end:\n"
    "folium_i18n_sl_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/sl.tsv\"\n"
    "folium_i18n_sl_end:\n"
    "folium_i18n_el_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/el.tsv\"\n"
    "folium_i18n_el_end:\n"
    "folium_i18n_tr_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/tr.tsv\"\n"
    "folium_i18n_tr_end:\n"
    "folium_i18n_lt_begin:\n"
    ".incbin \"" FOLIUM_I18N_DIR
    "/lt.tsv\"\n"
    "folium_i18n_lt_end:\n"
    ".previous\n");

extern "C" {
extern const char folium_i18n_ja_begin[] __asm__("folium_i18n_ja_begin");
extern const char folium_i18n_ja_end[] __asm__("folium_i18n_ja_end");
extern const char folium_i18n_zh_hans_begin[] __asm__("folium_i18n_zh_hans_begin");
extern const char folium_i18n_zh_hans_end[] __asm__("folium_i18n_zh_hans_end");
extern const char folium_i18n_zh_hant_begin[] __asm__("folium_i18n_zh_hant_begin");
extern const char folium_i18n_zh_hant_end[] __asm__("folium_i18n_zh_hant_end");
extern const char folium_i18n_cs_begin[] __asm__("folium_i18n_cs_begin");
extern const char folium_i18n_cs_end[] __asm__("folium_i18n_cs_end");
extern const char folium_i18n_pt_br_begin[] __asm__("folium_i18n_pt_br_begin");
extern const char folium_i18n_pt_br_end[] __asm__("folium_i18n_pt_br_end");
extern const char folium_i18n_de_begin[] __asm__("folium_i18n_de_begin");
extern const char folium_i18n_de_end[] __asm__("folium_i18n_de_end");
extern const char folium_i18n_es_begin[] __asm__("folium_i18n_es_begin");
extern const char folium_i18n_es_end[] __asm__("folium_i18n_es_end");
extern const char folium_i18n_fr_begin[] __asm__("folium_i18n_fr_begin");
extern const char folium_i18n_fr_end[] __asm__("folium_i18n_fr_end");
extern const char folium_i18n_ru_begin[] __asm__("folium_i18n_ru_begin");
extern const char folium_i18n_ru_end[] __asm__("folium_i18n_ru_end");
extern const char folium_i18n_kk_begin[] __asm__("folium_i18n_kk_begin");
extern const char folium_i18n_kk_end[] __asm__("folium_i18n_kk_end");
extern const char folium_i18n_bg_begin[] __asm__("folium_i18n_bg_begin");
extern const char folium_i18n_bg_end[] __asm__("folium_i18n_bg_end");
extern const char folium_i18n_te_begin[] __asm__("folium_i18n_te_begin");
extern const char folium_i18n_te_end[] __asm__("folium_i18n_te_end");
extern const char folium_i18n_hu_begin[] __asm__("folium_i18n_hu_begin");
extern const char folium_i18n_hu_end[] __asm__("folium_i18n_hu_end");
extern const char folium_i18n_uk_begin[] __asm__("folium_i18n_uk_begin");
extern const char folium_i18n_uk_end[] __asm__("folium_i18n_uk_end");
extern const char folium_i18n_it_begin[] __asm__("folium_i18n_it_begin");
extern const char folium_i18n_it_end[] __asm__("folium_i18n_it_end");
extern const char folium_i18n_ar_begin[] __asm__("folium_i18n_ar_begin");
extern const char folium_i18n_ar_end[] __asm__("folium_i18n_ar_end");
extern const char folium_i18n_pl_begin[] __asm__("folium_i18n_pl_begin");
extern const char folium_i18n_pl_end[] __asm__("folium_i18n_pl_end");
extern const char folium_i18n_sl_begin[] __asm__("folium_i18n_sl_begin");
extern const char folium_i18n_sl_end[] __asm__("folium_i18n_sl_end");
extern const char folium_i18n_el_begin[] __asm__("folium_i18n_el_begin");
extern const char folium_i18n_el_end[] __asm__("folium_i18n_el_end");
extern const char folium_i18n_tr_begin[] __asm__("folium_i18n_tr_begin");
extern const char folium_i18n_tr_end[] __asm__("folium_i18n_tr_end");
extern const char folium_i18n_lt_begin[] __asm__("folium_i18n_lt_begin");
extern const char folium_i18n_lt_end[] __asm__("folium_i18n_lt_end");
}

namespace folium_ui::i18n::texts {

std::string_view ja() {
  return {folium_i18n_ja_begin,
          static_cast<std::size_t>(folium_i18n_ja_end - folium_i18n_ja_begin)};
}
std::string_view zh_hans() {
  return {folium_i18n_zh_hans_begin,
          static_cast<std::size_t>(folium_i18n_zh_hans_end - folium_i18n_zh_hans_begin)};
}
std::string_view zh_hant() {
  return {folium_i18n_zh_hant_begin,
          static_cast<std::size_t>(folium_i18n_zh_hant_end - folium_i18n_zh_hant_begin)};
}
std::string_view cs() {
  return {folium_i18n_cs_begin,
          static_cast<std::size_t>(folium_i18n_cs_end - folium_i18n_cs_begin)};
}
std::string_view pt_br() {
  return {folium_i18n_pt_br_begin,
          static_cast<std::size_t>(folium_i18n_pt_br_end - folium_i18n_pt_br_begin)};
}
std::string_view de() {
  return {folium_i18n_de_begin,
          static_cast<std::size_t>(folium_i18n_de_end - folium_i18n_de_begin)};
}
std::string_view es() {
  return {folium_i18n_es_begin,
          static_cast<std::size_t>(folium_i18n_es_end - folium_i18n_es_begin)};
}
std::string_view fr() {
  return {folium_i18n_fr_begin,
          static_cast<std::size_t>(folium_i18n_fr_end - folium_i18n_fr_begin)};
}
std::string_view ru() {
  return {folium_i18n_ru_begin,
          static_cast<std::size_t>(folium_i18n_ru_end - folium_i18n_ru_begin)};
}
std::string_view kk() {
  return {folium_i18n_kk_begin,
          static_cast<std::size_t>(folium_i18n_kk_end - folium_i18n_kk_begin)};
}
std::string_view bg() {
  return {folium_i18n_bg_begin,
          static_cast<std::size_t>(folium_i18n_bg_end - folium_i18n_bg_begin)};
}
std::string_view te() {
  return {folium_i18n_te_begin,
          static_cast<std::size_t>(folium_i18n_te_end - folium_i18n_te_begin)};
}
std::string_view hu() {
  return {folium_i18n_hu_begin,
          static_cast<std::size_t>(folium_i18n_hu_end - folium_i18n_hu_begin)};
}
std::string_view uk() {
  return {folium_i18n_uk_begin,
          static_cast<std::size_t>(folium_i18n_uk_end - folium_i18n_uk_begin)};
}
std::string_view it() {
  return {folium_i18n_it_begin,
          static_cast<std::size_t>(folium_i18n_it_end - folium_i18n_it_begin)};
}
std::string_view ar() {
  return {folium_i18n_ar_begin,
          static_cast<std::size_t>(folium_i18n_ar_end - folium_i18n_ar_begin)};
}
std::string_view pl() {
  return {folium_i18n_pl_begin,
          static_cast<std::size_t>(folium_i18n_pl_end - folium_i18n_pl_begin)};
}
std::string_view sl() {
  return {folium_i18n_sl_begin,
          static_cast<std::size_t>(folium_i18n_sl_end - folium_i18n_sl_begin)};
}
std::string_view el() {
  return {folium_i18n_el_begin,
          static_cast<std::size_t>(folium_i18n_el_end - folium_i18n_el_begin)};
}
std::string_view tr() {
  return {folium_i18n_tr_begin,
          static_cast<std::size_t>(folium_i18n_tr_end - folium_i18n_tr_begin)};
}
std::string_view lt() {
  return {folium_i18n_lt_begin,
          static_cast<std::size_t>(folium_i18n_lt_end - folium_i18n_lt_begin)};
}

}  // namespace folium_ui::i18n::texts
