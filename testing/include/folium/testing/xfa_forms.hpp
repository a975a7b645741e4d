#pragma once
// XFA form files written byte by byte for the tests and benchmarks: a dynamic form (a
// heading, four fields and a repeating row with one field per data row) on a placeholder
// page, and the same template as a static form whose AcroForm already lists its fields.

#include <string>
#include <vector>

#include "folium/testing/pdf_writer.hpp"

namespace folium_testing {

struct XfaFormOptions {
  int rows = 30;                 // data rows of each group, one "item" field each
  int row_groups = 1;            // repeating subforms "row", "row1", "row2", …
  int pictures = 0;              // image draws, all showing `picture`
  std::string picture_base64;    // the picture's bytes in base64
  std::string picture_type = "image/png";
  int placeholder_pages = 1;
  bool needs_rendering = true;
  std::string name = "Ann";
  std::string color = "R";
  bool signed_field = false;  // the AcroForm lists a signed signature field of its own
};

// The opening of a form's template: the form "form1", flowing top to bottom, on one letter
// page; the caller adds its content and closes "</subform></template>".
inline std::string letter_form_opening() {
  return "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">"
         "<subform name=\"form1\" layout=\"tb\">"
         "<pageSet><pageArea name=\"Page1\"><contentArea x=\"0.5in\" y=\"0.5in\" w=\"7.5in\" "
         "h=\"10in\"/><medium stock=\"letter\" short=\"8.5in\" "
         "long=\"11in\"/></pageArea></pageSet>";
}

inline std::string row_name(int group) { return group ? "row" + std::to_string(group) : "row"; }

inline std::string xfa_template(const XfaFormOptions& o) {
  std::string t =
      letter_form_opening() +
      "<draw name=\"heading\" w=\"7in\" h=\"30pt\"><value><text>Registration form</text></value>"
      "<font typeface=\"Helvetica\" size=\"18pt\" weight=\"bold\"/></draw>"
      "<field name=\"name\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field>"
      "<field name=\"born\" w=\"3in\" h=\"24pt\"><ui><dateTimeEdit/>"
      "<picture>date{MM/DD/YYYY}</picture></ui></field>"
      "<field name=\"agree\" w=\"1in\" h=\"20pt\"><ui><checkButton/></ui>"
      "<items><integer>1</integer><integer>0</integer></items></field>"
      "<field name=\"color\" w=\"2in\" h=\"24pt\"><ui><choiceList open=\"onEntry\"/></ui>"
      "<items><text>Red</text><text>Blue</text></items>"
      "<items save=\"1\"><text>R</text><text>B</text></items></field>";
  for (int i = 0; i < o.pictures; ++i)
    t += "<draw name=\"pic\" w=\"1in\" h=\"1in\"><value><image contentType=\"" + o.picture_type +
         "\">" + o.picture_base64 + "</image></value></draw>";
  for (int g = 0; g < o.row_groups; ++g)
    t += "<subform name=\"" + row_name(g) + "\" layout=\"tb\"><occur max=\"-1\"/>"
         "<field name=\"item\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field></subform>";
  return t + "</subform></template>";
}

inline std::string xfa_datasets(const XfaFormOptions& o) {
  std::string d =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
      "<name>" + o.name + "</name><born>2024-03-05</born><agree>1</agree><color>" + o.color + "</color>";
  for (int g = 0; g < o.row_groups; ++g)
    for (int i = 0; i < o.rows; ++i)
      d += "<" + row_name(g) + "><item>row " + std::to_string(i) + "</item></" + row_name(g) + ">";
  return d + "</form1></xfa:data></xfa:datasets>";
}

// A PDF of the objects given (1 0 obj first), its catalog object 1.
inline std::string pdf_of(const std::vector<std::string>& objects) { return write_pdf(objects); }

inline std::string pdf_stream(const std::string& data) {
  return folium_testing::stream_object(data);
}

// The opening of a priced form's template: one letter page, a quantity "qty" and a "total"
// calculated from it (qty * 2 + 1); the caller adds its fields and closes
// "</subform></template>".
inline std::string priced_template_head() {
  return letter_form_opening() +
         "<field name=\"qty\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field>"
         "<field name=\"total\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui><calculate>"
         "<script contentType=\"application/x-formcalc\">qty * 2 + 1</script></calculate></field>";
}

// A dynamic form of the given template and datasets packets on one letter-size placeholder
// page: catalog 1, pages 2, AcroForm 3 (no fields of its own), template 4, datasets 5, page 6.
inline std::string one_page_xfa_pdf(const std::string& xfa_template, const std::string& datasets) {
  return pdf_of({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R /NeedsRendering true >>",
      "<< /Type /Pages /Kids [6 0 R] /Count 1 >>",
      "<< /Fields [] /XFA [(template) 4 0 R (datasets) 5 0 R] >>",
      pdf_stream(xfa_template),
      pdf_stream(datasets),
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
  });
}

// one_page_xfa_pdf of a template whose subform form1 flows `fields` (template XML) on letter
// pages, and of datasets whose form1 holds `data`.
inline std::string letter_form_pdf(const std::string& fields, const std::string& data) {
  return one_page_xfa_pdf(
      letter_form_opening() + fields + "</subform></template>",
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>" +
          data + "</form1></xfa:data></xfa:datasets>");
}

// A static form of one letter page: the AcroForm lists one field "form1[0]" (object 7) whose
// kids are widgets of the page, one of `widgets` each (their entries after the page and the
// parent: rectangle, type, name, value), objects 8 on; template 4 and datasets 5.
inline std::string static_form_pdf(const std::string& xfa_template, const std::string& datasets,
                                   const std::vector<std::string>& widgets) {
  std::string refs;
  for (std::size_t i = 0; i < widgets.size(); ++i)
    refs += (i ? " " : "") + std::to_string(8 + i) + " 0 R";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>",
      "<< /Type /Pages /Kids [6 0 R] /Count 1 >>",
      "<< /Fields [7 0 R] /DA (/Helv 0 Tf 0 g) /XFA [(template) 4 0 R (datasets) 5 0 R] >>",
      pdf_stream(xfa_template),
      pdf_stream(datasets),
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + refs + "] >>",
      "<< /T (form1[0]) /Kids [" + refs + "] >>",
  };
  for (const auto& w : widgets)
    objects.push_back("<< /Type /Annot /Subtype /Widget /P 6 0 R /Parent 7 0 R " + w +
                      " /DA (/Helv 10 Tf 0 g) >>");
  return pdf_of(objects);
}

// The dynamic form: catalog 1, pages 2, AcroForm 3, template 4, datasets 5, then the
// placeholder pages and their one content stream.
inline std::string dynamic_xfa_pdf(const XfaFormOptions& o = {}) {
  const int first_page = 6;
  std::string kids;
  for (int i = 0; i < o.placeholder_pages; ++i)
    kids += std::to_string(first_page + i) + " 0 R ";
  const int content = first_page + o.placeholder_pages;
  const std::string sig = std::to_string(content + 1);
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R" +
          std::string(o.needs_rendering ? " /NeedsRendering true" : "") + " >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(o.placeholder_pages) + " >>",
      "<< /Fields [" + (o.signed_field ? sig + " 0 R" : std::string()) +
          "] /XFA [(template) 4 0 R (datasets) 5 0 R] >>",
      pdf_stream(xfa_template(o)),
      pdf_stream(xfa_datasets(o)),
  };
  for (int i = 0; i < o.placeholder_pages; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(content) + " 0 R >>");
  objects.push_back(pdf_stream("BT /F1 12 Tf 72 720 Td (Please wait...) Tj ET"));
  if (o.signed_field) {
    objects.push_back("<< /FT /Sig /T (Signature1) /V " + std::to_string(content + 2) +
                      " 0 R /Rect [0 0 0 0] /Subtype /Widget >>");
    objects.push_back("<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached >>");
  }
  return pdf_of(objects);
}

// A static form: the same packets, one page whose AcroForm already lists a text field
// "form1[0].name[0]" bound by its full name, no NeedsRendering.
inline std::string static_xfa_pdf(const XfaFormOptions& o = {}) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>",
      "<< /Type /Pages /Kids [6 0 R] /Count 1 >>",
      "<< /Fields [7 0 R] /DA (/Helv 0 Tf 0 g) /XFA [(template) 4 0 R (datasets) 5 0 R] >>",
      pdf_stream(xfa_template(o)),
      pdf_stream(xfa_datasets(o)),
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [8 0 R] >>",
      "<< /T (form1[0]) /Kids [9 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /Rect [72 700 288 724] /P 6 0 R /F 4 /Parent 9 0 R "
      "/FT /Tx /T (name[0]) /V (" + o.name + ") /DA (/Helv 10 Tf 0 g) >>",
      "<< /T (#subform[0]) /Parent 7 0 R /Kids [8 0 R] >>",
  };
  return pdf_of(objects);
}

}  // namespace folium_testing
