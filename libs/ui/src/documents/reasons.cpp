// The documents family's carriers of a system call's failure, said through the table of
// the system's reasons.

#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/documents/recovery.hpp"
#include "folium/ui/i18n/system_reasons.hpp"

namespace folium_ui::i18n {

std::string describe(const editing::IoError& error) { return system_reason(error.code, error.text); }

std::string describe(const recovery::Error& error) { return system_reason(error.code, error.text); }

}  // namespace folium_ui::i18n
