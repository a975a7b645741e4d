#pragma once
// The document the picture tools' tests open: one page drawing one picture.

#include <cstddef>
#include <string>

#include "folium/testing/pdf_writer.hpp"

namespace edit_text_test_names {

// A one-page document drawing one w × h gray picture, or a JPEG whose header says 9000 × 9000.
inline std::string picture_pdf(int w, int h, bool huge_jpeg = false) {
  std::string data, dict;
  if (huge_jpeg) {
    const unsigned char header[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x23, 0x28, 0x23,
                                    0x28, 0x03, 0x01, 0x11, 0x00, 0x02, 0x11, 0x00, 0x03, 0x11,
                                    0x00, 0xFF, 0xD9};
    data.assign(reinterpret_cast<const char*>(header), sizeof header);
    dict = "/Width 9000 /Height 9000 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode";
  } else {
    data.assign(static_cast<std::size_t>(w) * h, '\x80');
    dict = "/Width " + std::to_string(w) + " /Height " + std::to_string(h) +
           " /ColorSpace /DeviceGray /BitsPerComponent 8";
  }
  const std::string content = "q 300 0 0 200 50 50 cm /Im0 Do Q";
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 4 0 R "
      ">> >> /Contents 5 0 R >>",
      "<< /Type /XObject /Subtype /Image " + dict + " /Length " + std::to_string(data.size()) +
          " >>\nstream\n" + data + "\nendstream",
      folium_testing::stream_object(content),
  });
}

}  // namespace edit_text_test_names
