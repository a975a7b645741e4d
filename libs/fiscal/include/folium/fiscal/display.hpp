#pragma once
// How the printed form and the viewer write the invoice's values for a Brazilian reader:
// dates day first, times of day, CNPJ, CPF and CEP with their usual marks, decimals with
// a comma. Each takes the text as the file holds it (white space at both ends is ignored)
// and gives it back as written when it is not of the expected shape, so nothing that is
// in the file is ever lost.

#include <string>
#include <string_view>

namespace folium_fiscal::display {

// "2024-12-10" or "2024-12-10T14:31:02-03:00" as "10/12/2024".
std::string date_text(std::string_view written);
// The time of day of "2024-12-10T14:31:02-03:00" as "14:31:02"; empty when the text
// holds no date and time.
std::string time_text(std::string_view written);
// The date and, when there is one, the time: "10/12/2024 14:31:02".
std::string date_time_text(std::string_view written);
// Fourteen characters as a CNPJ "00.000.000/0000-00" (letters allowed before the two
// check digits), eleven digits as a CPF "000.000.000-00".
std::string tax_id_text(std::string_view written);
// Eight digits as a CEP "00000-000".
std::string postal_code_text(std::string_view written);
// A number with its decimal point written as a comma ("2.5000" as "2,5000").
std::string decimal_comma(std::string_view written);

}  // namespace folium_fiscal::display
