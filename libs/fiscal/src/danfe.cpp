// The DANFE: the printable auxiliary document of an electronic invoice, laid out like the
// official form on A4 pages from the invoice record alone.

#include <algorithm>

#include "folium/fiscal/fill.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/cos/writer.hpp"
#include "folium/fiscal/danfe_pdf.hpp"
#include "folium/fiscal/display.hpp"
#include "folium/fiscal/xml_tree.hpp"
#include "src/number_text.hpp"
#include "write_document.hpp"

#ifndef FOLIUM_NFE_PORTAL
// A build may define this macro itself, and the guard then keeps that value. It must be a string
// literal, since portal_address() hands out a view of it that has to stay valid for the whole run.
#define FOLIUM_NFE_PORTAL "www.nfe.fazenda.gov.br/portal"
#endif

namespace folium_fiscal::danfe_pdf {

namespace {

using folium_cos::object::Dict;
using folium_cos::object::PdfString;
using number_text::d2;
namespace display = folium_fiscal::display;

// Must not exceed the rows the table can hold on the first page: the header ends at 444 - 14 - 16
// = 414, and with rows of 18 above the limit of 110 there is room for 16. A larger number would
// lose rows, because the next page starts counting after this many items whether or not they were
// drawn.
constexpr std::size_t kFirstPageItems = 12;
// The same rule for a continuation page: 735 - 16 = 719, and (719 - 30) / 18 leaves room for 38
// rows, so 35 fit.
constexpr std::size_t kItemsPerPage = 35;
constexpr const char* kDash = "\xe2\x80\x94";

// Draws at the given size with no check of the width, so it suits fixed captions and lines already
// cut or wrapped by the caller; variable content goes through value(). The one grey level is used
// for red, green and blue alike, 0 being black. The page's font resources must hold the names F1
// and F2.
void text(Buffer& out, double x, double y, bool bold, double size, std::string_view s,
          double grey = 0) {
  draw_text(out, x, y, bold ? "/F2" : "/F1", size, s, grey, grey, grey);
}

// A value that must end before `right`, the edge of its box less a small margin: it is
// made smaller when it would run past.
void value(Buffer& out, double x, double y, double right, bool bold, double size,
           std::string_view s, double grey = 0) {
  draw_fitted_text(out, x, y, right - 2, bold ? "/F2" : "/F1", size, s, grey, grey, grey);
}

// The authorisation protocol as the file records it: its number and when the authority
// received the invoice; the em dash when the file holds neither (an invoice never sent).
std::string protocol_text(const NfeData& d) {
  // Trimmed first, so a number made of blanks counts as missing. With number "135" and time
  // "2024-03-05T10:20:30-03:00" the result is "135 - 05/03/2024 10:20:30".
  const std::string number(folium_cos::utf8::trim_white_space(d.protocol_number));
  const std::string received = display::date_time_text(d.protocol_received);
  if (number.empty() && received.empty()) return kDash;
  if (number.empty()) return received;
  if (received.empty()) return number;
  return number + " - " + received;
}

// A grey title strip 12 high whose lower edge is `y`. The fill comes first, then the outline and
// the title, because later painting covers earlier painting on a PDF page.
void band(Buffer& out, double y, std::string_view title) {
  draw_rect_fill(out, y, 12, 0.9, 0.9, 0.9);
  draw_rect(out, kFrameLeft, y, kFrameWidth, 12);
  text(out, 24, y + 3, true, 6.5, title);
}

// Gives the trimmed value, or the fallback when nothing but white space is there: " 3 " gives "3",
// "  " gives the fallback. The result is a copy, so it does not depend on the lifetime of either
// argument.
std::string trimmed_or(std::string_view value, std::string_view fallback) {
  const std::string_view t = folium_cos::utf8::trim_white_space(value);
  return std::string(t.empty() ? fallback : t);
}

// An amount as the file writes it, with a decimal comma: "1234.50" gives "1234,50". It is neither
// rounded nor grouped in thousands; a blank amount is printed as "0,00".
std::string money(std::string_view value) {
  const std::string s = display::decimal_comma(value);
  return s.empty() ? "0,00" : s;
}

// Rounds the items left after the first page up to whole pages: 12 items give 1, 13 give 1 + (1 +
// 34) / 35 = 2, 47 still give 2 and 48 give 3. The early return keeps the unsigned subtraction
// from wrapping and gives an invoice without items its one page.
std::size_t page_total(std::size_t items) {
  if (items <= kFirstPageItems) return 1;
  return 1 + (items - kFirstPageItems + kItemsPerPage - 1) / kItemsPerPage;
}

// The fixed decorative bar area of the key block; it carries no data.
void bar_area(Buffer& out) {
  // Widths of bars and gaps in turn, starting with a bar. The number of entries is even, so when
  // the index wraps round the table, bars still fall on the even places.
  static constexpr int kWidths[] = {2, 1, 1, 2, 3, 1, 2, 2, 1, 1, 2, 3, 1, 2, 1, 1,
                                    3, 2, 1, 1, 2, 1, 2, 3, 1, 1, 3, 1, 2, 2, 1, 2,
                                    2, 1, 1, 3, 2, 1, 2, 1, 1, 3, 1, 2, 1, 2, 2, 1,
                                    1, 3, 2, 1, 1, 2, 3, 1, 2, 1, 2, 1, 3, 1, 1, 2};
  constexpr std::size_t kCount = std::size(kWidths);
  // The fill colour is part of the page's graphics state, so black is set here whatever was drawn
  // before.
  out += "0 0 0 rg\n";
  double x = 357;
  std::size_t i = 0;
  for (;;) {
    const double w = kWidths[i % kCount];
    if (i % 2 == 0) out += folium_fiscal::fill("{} {} {} {} re f\n", d2(x), d2(738), d2(w), d2(26));
    x += w;
    ++i;
    // Looks at the next width before drawing it, so nothing passes 563.28, which is 12 short of
    // the block's right edge at 575.28. One pass through the table is 107 wide, so the run from
    // 357 takes nearly two passes.
    if (x + kWidths[i % kCount] > 563.28) break;
  }
}

// Draws the form from top to bottom with fixed coordinates: `y` grows upwards and a box is placed
// by its lower left corner. Moving one block means moving its captions and values by hand as well.
// The page total is passed in because "FOLHA: 1/n" is printed before any other page exists.
void first_page(Buffer& out, const NfeData& d, std::size_t pages) {
  // The fallbacks for a missing number and series are repeated in continuation_page(); change them
  // together, or the sheets of one invoice will disagree.
  const std::string number = trimmed_or(d.number, "000.000");
  const std::string series = trimmed_or(d.series, "1");
  const std::string key = formatar_chave_acesso(d.access_key);

  // Receipt stub.
  draw_rect(out, 20, 786, 435, 34);
  // A long name is held back twice: it is cut to 48 first, then value() makes the whole sentence
  // smaller if it would still pass the edge at 455.
  value(out, 24, 812, 455, false, 6,
       folium_fiscal::fill(
           "RECEBEMOS DE {} OS PRODUTOS/SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADA AO "
           "LADO",
           truncate_text(d.issuer_name, 48)));
  draw_rect(out, 20, 786, 120, 22);
  text(out, 24, 800.5, false, 5.5, "DATA DE RECEBIMENTO", 0.3);
  draw_rect(out, 140, 786, 315, 22);
  text(out, 144, 800.5, false, 5.5, "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR", 0.3);
  draw_rect(out, 455, 786, 120.28, 34);
  text(out, 497, 809, true, 10, "NF-e");
  text(out, 471, 798, true, 8, folium_fiscal::fill("Nº {}", number));
  text(out, 487, 790, false, 7.5, folium_fiscal::fill("SÉRIE: {}", series));
  // The dashed tear line, midway in the gap between the stub (bottom at 786) and the blocks below
  // (top at 772). The closing "[] 0 d" restores solid lines; without it the dash pattern would
  // carry over to strokes drawn later on the page.
  out += folium_fiscal::fill("[3 3] 0 d 0.5 w 0.3 0.3 0.3 RG {} {} m {} {} l S [] 0 d\n", d2(20),
                             d2(778), d2(575.28), d2(778));

  // Issuer block.
  draw_rect(out, 20, 668, 230, 104);
  // Formatted once, as it is printed both in this block and in the "CNPJ / CPF" cell further down.
  const std::string issuer_tax_id = display::tax_id_text(d.issuer_tax_id);
  value(out, 28, 756, 250, true, 10, truncate_text(d.issuer_name, 34));
  // A missing trade name leaves its line blank; the lines below have fixed positions and do not
  // move up.
  if (!d.issuer_trade_name.empty())
    value(out, 28, 744, 250, false, 8, truncate_text(d.issuer_trade_name, 38), 0.3);
  value(out, 28, 730, 250, false, 7.5, truncate_text(d.issuer_address, 40));
  value(out, 28, 718, 250, false, 7.5,
        folium_fiscal::fill("{} - {}", d.issuer_city, d.issuer_state));
  if (!d.issuer_tax_id.empty())
    value(out, 28, 686, 250, true, 8, folium_fiscal::fill("CNPJ/CPF: {}", issuer_tax_id));
  if (!d.issuer_state_registration.empty())
    value(out, 28, 674, 250, false, 7.5,
          folium_fiscal::fill("INSCRIÇÃO ESTADUAL: {}", d.issuer_state_registration));

  // DANFE block.
  draw_rect(out, 250, 668, 95, 104);
  text(out, 270, 756, true, 14, "DANFE");
  text(out, 258, 746, false, 5.5, "Documento Auxiliar da");
  text(out, 255, 739, false, 5.5, "Nota Fiscal Eletrônica");
  text(out, 256, 726, false, 6, "0 - ENTRADA");
  text(out, 256, 718, false, 6, "1 - SAÍDA");
  draw_rect(out, 318, 718, 16, 14);
  // Anything other than exactly "0" is shown as "1" (outgoing), an empty type included, which
  // agrees with the default read_invoice() uses when the file has no such element.
  text(out, 323, 723, true, 10, d.operation_type == "0" ? "0" : "1");
  text(out, 260, 700, true, 9.5, folium_fiscal::fill("Nº {}", number));
  text(out, 266, 688, true, 8.5, folium_fiscal::fill("SÉRIE: {}", series));
  text(out, 268, 676, false, 8, folium_fiscal::fill("FOLHA: 1/{}", pages));

  // Access-key block.
  draw_rect(out, 345, 668, 230.28, 104);
  bar_area(out);
  text(out, 353, 728, false, 5.5, "CHAVE DE ACESSO", 0.3);
  value(out, 353, 717, 575.28, true, 7.5, key);
  text(out, 353, 704, false, 5.5, "Consulta de autenticidade no portal nacional da NF-e", 0.2);
  text(out, 353, 697, false, 5.5,
       folium_fiscal::fill("{} ou no site da Sefaz Autorizadora", portal_address()), 0.2);
  draw_line(out, 345, 690, 575.28, 690, 0.5);
  text(out, 353, 682, false, 5.5, "PROTOCOLO DE AUTORIZAÇÃO DE USO", 0.3);
  // Under the caption the authority's status; the protocol itself has its cell below.
  value(out, 353, 672, 575.28, true, 8,
        d.access_key.empty() ? std::string(kDash) : trimmed_or(d.protocol_status, kDash));
  // Unlike the status line above, this does not depend on the access key: it is the em dash when
  // both number and time are blank.
  const std::string protocol = protocol_text(d);

  // Cells and bands.
  draw_cell(out, 20, 644, 335, "NATUREZA DA OPERAÇÃO", d.operation_nature, false);
  draw_cell(out, 355, 644, 220.28, "PROTOCOLO DE AUTORIZAÇÃO DE USO", protocol, false);
  // The cell width comes from the frame width, so the three cells close the row exactly at the
  // frame's right edge.
  const double third = kFrameWidth / 3;
  draw_cell(out, 20, 622, third, "INSCRIÇÃO ESTADUAL", d.issuer_state_registration, false);
  draw_cell(out, 20 + third, 622, third, "INSCRIÇÃO ESTADUAL DO SUBST. TRIB.", "", false);
  draw_cell(out, 20 + 2 * third, 622, third, "CNPJ / CPF", issuer_tax_id, false);
  band(out, 608, "DESTINATÁRIO / REMETENTE");
  // The fixed widths of a row must add up to 555.28, the space from 20 to 575.28: here 345 + 130 +
  // 80.28, in the next row 260 + 130 + 85 + 80.28. Widening one cell means narrowing another and
  // shifting the cells after it.
  draw_cell(out, 20, 584, 345, "NOME / RAZÃO SOCIAL", d.recipient_name, true);
  draw_cell(out, 365, 584, 130, "CNPJ / CPF", display::tax_id_text(d.recipient_tax_id), false);
  draw_cell(out, 495, 584, 80.28, "DATA DA EMISSÃO", display::date_text(d.issue_date), false);
  draw_cell(out, 20, 562, 260, "ENDEREÇO", d.recipient_address, false);
  draw_cell(out, 280, 562, 130, "BAIRRO / DISTRITO", d.recipient_district, false);
  draw_cell(out, 410, 562, 85, "CEP", display::postal_code_text(d.recipient_postal_code), false);
  // The exit date where the file records one; else, as before, the issue date.
  const bool exit_known = !folium_cos::utf8::trim_white_space(d.exit_date_time).empty();
  draw_cell(out, 495, 562, 80.28, "DATA SAÍDA/ENTRADA",
            display::date_text(exit_known ? d.exit_date_time : d.issue_date), false);
  draw_cell(out, 20, 540, 190, "MUNICÍPIO", d.recipient_city, false);
  draw_cell(out, 210, 540, 90, "FONE / FAX", d.recipient_phone, false);
  draw_cell(out, 300, 540, 35, "UF", d.recipient_state, false);
  draw_cell(out, 335, 540, 160, "INSCRIÇÃO ESTADUAL", d.recipient_state_registration, false);
  // There is no fallback to the issue time here: when the exit has no time, or is not recorded,
  // the cell stays empty even though the date cell beside it shows the issue date.
  draw_cell(out, 495, 540, 80.28, "HORA DA SAÍDA", display::time_text(d.exit_date_time), false);
  band(out, 524, "CÁLCULO DO IMPOSTO");
  const double fifth = kFrameWidth / 5;
  // The values are held as strings, not views, because money() returns temporaries that must live
  // until the loop below draws them. The outer index is the row on the form, the inner one the
  // column.
  const struct {
    const char* label;
    std::string value;
    bool bold;
  } taxes[2][5] = {{{"BASE DE CÁLCULO DO ICMS", money(d.icms_base), false},
                    {"VALOR DO ICMS", money(d.icms_value), false},
                    {"BASE CÁLC. ICMS S.T.", "0,00", false},
                    {"VALOR DO ICMS S.T.", "0,00", false},
                    {"VALOR TOTAL PRODUTOS", money(d.products_total), false}},
                   {{"VALOR DO FRETE", money(d.freight_value), false},
                    {"VALOR DO SEGURO", money(d.insurance_value), false},
                    {"DESCONTO", money(d.discount_value), false},
                    {"VALOR DO IPI", money(d.ipi_value), false},
                    {"VALOR TOTAL DA NOTA", money(d.invoice_total), true}}};
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 5; ++col) {
      const auto& cell = taxes[row][col];
      // The two rows are 22 apart, the first at 500 and the second at 478, and five equal cells
      // fill the frame's width.
      draw_cell(out, 20 + col * fifth, row == 0 ? 500 : 478, fifth, cell.label, cell.value,
                cell.bold);
    }

  // Product table.
  draw_tabela_itens(out, d.items.data(), std::min(d.items.size(), kFirstPageItems), 444, 110, true);

  // Additional data.
  band(out, 100, "DADOS ADICIONAIS");
  draw_rect(out, 20, 25, 385, 73);
  text(out, 24, 90, false, 5.5, "INFORMAÇÕES COMPLEMENTARES", 0.3);
  text(out, 26, 80, false, 6.5, folium_fiscal::fill("Chave de Acesso: {}", key));
  // At most five lines are printed, at 70, 61, 52, 43 and 34, which keeps the last one above the
  // box's lower edge at 25. Further lines are left out.
  const auto info = wrap_text(d.complementary_info, 90);
  for (std::size_t i = 0; i < std::min<std::size_t>(info.size(), 5); ++i)
    text(out, 26, 70 - 9.0 * static_cast<double>(i), false, 6, info[i], 0.15);
  draw_rect(out, 405, 25, 170.28, 73);
  text(out, 409, 90, false, 5.5, "RESERVADO AO FISCO", 0.3);
  // Wrapped at 30 instead of 90 because this box is much narrower. The lines start 10 higher than
  // in the box on the left, which has the access key on its first line.
  const auto fisco = wrap_text(d.fiscal_info, 30);
  for (std::size_t i = 0; i < std::min<std::size_t>(fisco.size(), 5); ++i)
    text(out, 409, 80 - 9.0 * static_cast<double>(i), false, 5.5, fisco[i], 0.15);
}

// Draws sheet `k`, counted from 1 with the first page, so `k` must lie between 2 and `pages`; a
// smaller value would wrap the unsigned subtraction that finds the first item.
void continuation_page(Buffer& out, const NfeData& d, std::size_t k, std::size_t pages) {
  draw_rect(out, 20, 770, kFrameWidth, 48);
  value(out, 30, 802, 480, true, 11, truncate_text(d.issuer_name, 45));
  text(out, 30, 788, false, 8,
       folium_fiscal::fill("DANFE - CONTINUAÇÃO — NF-e Nº {} SÉRIE {}",
                           trimmed_or(d.number, "000.000"), trimmed_or(d.series, "1")));
  text(out, 485.28, 796, true, 9, folium_fiscal::fill("FOLHA {}/{}", k, pages));
  // Index of the first item on this sheet: 12 for sheet 2, 47 for sheet 3.
  const std::size_t start = kFirstPageItems + kItemsPerPage * (k - 2);
  // The last sheet takes what is left: with 48 items, sheet 3 starts at 47 and shows one. As
  // page_total() yields no sheet without items, `start` stays below the item count and the
  // subtraction cannot wrap.
  const std::size_t count = std::min(kItemsPerPage, d.items.size() - start);
  draw_tabela_itens(out, d.items.data() + start, count, 735, 30, false);
}

}  // namespace

std::string_view portal_address() { return FOLIUM_NFE_PORTAL; }

// Draws downwards from `top`: the optional title strip, the column heads, then one row of 18 per
// item until the items or the space above `bottom_limit` run out. The caller chooses the slice of
// items, and nothing reports rows that did not fit, so `count` must respect the page's capacity.
void draw_tabela_itens(Buffer& out, const NfeItem* items, std::size_t count, double top,
                       double bottom_limit, bool with_title) {
  // The vertical rules between the nine columns. Heads and values start 3 to the right of a rule,
  // and the right bounds given to value() below are these same numbers, so a column is moved in
  // all three places.
  static constexpr double kColumnRules[] = {70, 260, 305, 335, 360, 395, 450, 515};
  double y = top;
  if (with_title) {
    y -= 14;
    band(out, y, "DADOS DOS PRODUTOS / SERVIÇOS");
  }
  y -= 16;
  draw_rect_fill(out, y, 16, 0.9, 0.9, 0.9);
  draw_rect(out, kFrameLeft, y, kFrameWidth, 16);
  const double head = y + 4.5;
  text(out, 23, head, true, 6.5, "CÓDIGO");
  text(out, 73, head, true, 6.5, "DESCRIÇÃO DO PRODUTO / SERVIÇO");
  text(out, 263, head, true, 6.5, "NCM/SH");
  text(out, 308, head, true, 6.5, "CFOP");
  text(out, 338, head, true, 6.5, "UNID");
  text(out, 363, head, true, 6.5, "QTD.");
  text(out, 398, head, true, 6.5, "VLR. UNIT");
  text(out, 453, head, true, 6.5, "VLR. TOTAL");
  text(out, 518, head, true, 6.5, "BC ICMS");
  // The upper edge of the column heads. The outer frame and the vertical rules reach up to here
  // but not into the title strip.
  const double table_top = y + 16;
  for (std::size_t i = 0; i < count; ++i) {
    y -= 18;
    // Tested after the step down, so a row that would cross the limit is not begun. At that point
    // `y` is already below the limit.
    if (bottom_limit > y) break;
    // The shade of every second row is painted before its rule and texts, which it would otherwise
    // cover.
    if (i % 2 == 1) draw_rect_fill(out, y, 18, 0.98, 0.98, 0.99);
    draw_line(out, kFrameLeft, y, kFrameRight, y, 0.3);
    const NfeItem& item = items[i];
    const double base = y + 5;
    // Each value ends before the rule on its right.
    value(out, 23, base, 70, false, 7, truncate_text(item.code, 10));
    value(out, 73, base, 260, false, 7.5, truncate_text(item.description, 34));
    value(out, 263, base, 305, false, 7, item.ncm);
    value(out, 308, base, 335, false, 7, item.cfop);
    value(out, 338, base, 360, false, 7, item.unit);
    value(out, 363, base, 395, false, 7, display::decimal_comma(item.quantity));
    value(out, 398, base, 450, false, 7, money(item.unit_value));
    value(out, 453, base, 515, true, 7.5, money(item.total_value));
    value(out, 518, base, kFrameRight, false, 7, money(item.total_value));
  }
  // Brings the edge back to the limit when the loop stopped for lack of space; otherwise it is the
  // last row's lower edge. Twelve items on the first page end at 414 - 12 * 18 = 198, which gives
  // a frame 430 - 198 = 232 high.
  const double bottom = std::max(bottom_limit, y);
  draw_rect(out, kFrameLeft, bottom, kFrameWidth, table_top - bottom);
  // The vertical rules come after the rows because their length is known only once `bottom` is.
  for (const double x : kColumnRules) draw_line(out, x, bottom, x, table_top, 0.3);
}

// Builds the document in memory: font resources shared by the sheets, the first page, the
// continuation pages, then the document information. Any failure to add a page ends the work with
// that error, so a caller gets a whole PDF or none.
std::expected<std::vector<std::uint8_t>, FiscalError> generate_danfe_pdf(const NfeData& d) {
  auto doc = folium_cos::document::Document::new_empty();
  const Dict resources = font_resources(doc);
  // Fixed before drawing starts, since each sheet prints the total beside its own number.
  const std::size_t pages = page_total(d.items.size());
  {
    Buffer out;
    first_page(out, d, pages);
    if (auto added = add_page_to_doc(doc, resources, std::move(out)); !added)
      return std::unexpected(added.error());
  }
  // Does not run for 12 items or fewer. Sheets are added in ascending order, which makes their
  // order in the file match the printed numbers.
  for (std::size_t k = 2; k <= pages; ++k) {
    Buffer out;
    continuation_page(out, d, k, pages);
    if (auto added = add_page_to_doc(doc, resources, std::move(out)); !added)
      return std::unexpected(added.error());
  }
  Dict info;
  // In the title a missing number reads "S/N", not the "000.000" printed on the form.
  info.set("Title", PdfString::text(folium_fiscal::fill("DANFE - NF-e Nº {}",
                                                        d.number.empty() ? "S/N" : d.number)));
  info.set("Author", PdfString::text(d.issuer_name));
  info.set("Creator", PdfString::text("Quire - Visualizador Fiscal"));
  info.set("Producer", PdfString::text("Quire"));
  // The information dictionary is added as an object of its own and the trailer refers to it; this
  // has to happen before the document is written.
  doc.trailer.set("Info", doc.add(std::move(info)));
  return write_document(doc);
}

}  // namespace folium_fiscal::danfe_pdf
