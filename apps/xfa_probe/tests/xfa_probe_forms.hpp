#pragma once
// The XFA files the probe's tests write: a form's template and datasets packets in a PDF of
// their own.

#include <string>

#include "folium/testing/pdf_writer.hpp"

namespace xfa_probe_tests {

// A PDF of no pages whose AcroForm's XFA array holds `templ` (object 4) and `datasets`
// (object 5).
inline std::string form_pdf(const std::string& templ, const std::string& datasets) {
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
       "<< /Fields [] /XFA [(template) 4 0 R (datasets) 5 0 R] >>",
       folium_testing::stream_object(templ), folium_testing::stream_object(datasets)});
}

}  // namespace xfa_probe_tests
