// The calendar names of the date languages. English and Polish are written by hand; the
// others come from ICU 72's Gregorian calendar data (stand-alone month names as the
// nominative, format month names as the genitive).

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "folium/engine/dates.hpp"

namespace folium_engine::dates {

namespace {

// One language a line: its code; its name in itself; then, separated by ';', its months,
// short months, weekdays from Sunday and short weekdays, each a list of names separated by
// ','; last, for a language that inflects them after a day number, its genitive months.
// clang-format off
constexpr std::string_view kLanguages =
R"(en;English;January,February,March,April,May,June,July,August,September,October,November,December;Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec;Sunday,Monday,Tuesday,Wednesday,Thursday,Friday,Saturday;Sun,Mon,Tue,Wed,Thu,Fri,Sat
ja;日本語;1月,2月,3月,4月,5月,6月,7月,8月,9月,10月,11月,12月;1月,2月,3月,4月,5月,6月,7月,8月,9月,10月,11月,12月;日曜日,月曜日,火曜日,水曜日,木曜日,金曜日,土曜日;日,月,火,水,木,金,土
zh-hans;简体中文;一月,二月,三月,四月,五月,六月,七月,八月,九月,十月,十一月,十二月;1月,2月,3月,4月,5月,6月,7月,8月,9月,10月,11月,12月;星期日,星期一,星期二,星期三,星期四,星期五,星期六;周日,周一,周二,周三,周四,周五,周六
zh-hant;繁體中文;1月,2月,3月,4月,5月,6月,7月,8月,9月,10月,11月,12月;1月,2月,3月,4月,5月,6月,7月,8月,9月,10月,11月,12月;星期日,星期一,星期二,星期三,星期四,星期五,星期六;週日,週一,週二,週三,週四,週五,週六
cs;Čeština;leden,únor,březen,duben,květen,červen,červenec,srpen,září,říjen,listopad,prosinec;led,úno,bře,dub,kvě,čvn,čvc,srp,zář,říj,lis,pro;neděle,pondělí,úterý,středa,čtvrtek,pátek,sobota;ne,po,út,st,čt,pá,so;ledna,února,března,dubna,května,června,července,srpna,září,října,listopadu,prosince
pt-br;Português (Brasil);janeiro,fevereiro,março,abril,maio,junho,julho,agosto,setembro,outubro,novembro,dezembro;jan.,fev.,mar.,abr.,mai.,jun.,jul.,ago.,set.,out.,nov.,dez.;domingo,segunda-feira,terça-feira,quarta-feira,quinta-feira,sexta-feira,sábado;dom.,seg.,ter.,qua.,qui.,sex.,sáb.
de;Deutsch;Januar,Februar,März,April,Mai,Juni,Juli,August,September,Oktober,November,Dezember;Jan,Feb,Mär,Apr,Mai,Jun,Jul,Aug,Sep,Okt,Nov,Dez;Sonntag,Montag,Dienstag,Mittwoch,Donnerstag,Freitag,Samstag;So.,Mo.,Di.,Mi.,Do.,Fr.,Sa.
es;Español;enero,febrero,marzo,abril,mayo,junio,julio,agosto,septiembre,octubre,noviembre,diciembre;ene,feb,mar,abr,may,jun,jul,ago,sept,oct,nov,dic;domingo,lunes,martes,miércoles,jueves,viernes,sábado;dom,lun,mar,mié,jue,vie,sáb
fr;Français;janvier,février,mars,avril,mai,juin,juillet,août,septembre,octobre,novembre,décembre;janv.,févr.,mars,avr.,mai,juin,juil.,août,sept.,oct.,nov.,déc.;dimanche,lundi,mardi,mercredi,jeudi,vendredi,samedi;dim.,lun.,mar.,mer.,jeu.,ven.,sam.
ru;Русский;январь,февраль,март,апрель,май,июнь,июль,август,сентябрь,октябрь,ноябрь,декабрь;янв.,февр.,март,апр.,май,июнь,июль,авг.,сент.,окт.,нояб.,дек.;воскресенье,понедельник,вторник,среда,четверг,пятница,суббота;вс,пн,вт,ср,чт,пт,сб;января,февраля,марта,апреля,мая,июня,июля,августа,сентября,октября,ноября,декабря
kk;Қазақша;Қаңтар,Ақпан,Наурыз,Сәуір,Мамыр,Маусым,Шілде,Тамыз,Қыркүйек,Қазан,Қараша,Желтоқсан;қаң.,ақп.,нау.,сәу.,мам.,мау.,шіл.,там.,қыр.,қаз.,қар.,жел.;жексенбі,дүйсенбі,сейсенбі,сәрсенбі,бейсенбі,жұма,сенбі;жс,дс,сс,ср,бс,жм,сб
bg;Български;януари,февруари,март,април,май,юни,юли,август,септември,октомври,ноември,декември;яну,фев,март,апр,май,юни,юли,авг,сеп,окт,ное,дек;неделя,понеделник,вторник,сряда,четвъртък,петък,събота;нд,пн,вт,ср,чт,пт,сб
te;తెలుగు;జనవరి,ఫిబ్రవరి,మార్చి,ఏప్రిల్,మే,జూన్,జులై,ఆగస్టు,సెప్టెంబర్,అక్టోబర్,నవంబర్,డిసెంబర్;జన,ఫిబ్ర,మార్చి,ఏప్రి,మే,జూన్,జులై,ఆగ,సెప్టెం,అక్టో,నవం,డిసెం;ఆదివారం,సోమవారం,మంగళవారం,బుధవారం,గురువారం,శుక్రవారం,శనివారం;ఆది,సోమ,మంగళ,బుధ,గురు,శుక్ర,శని
hu;Magyar;január,február,március,április,május,június,július,augusztus,szeptember,október,november,december;jan.,febr.,márc.,ápr.,máj.,jún.,júl.,aug.,szept.,okt.,nov.,dec.;vasárnap,hétfő,kedd,szerda,csütörtök,péntek,szombat;V,H,K,Sze,Cs,P,Szo
uk;Українська;січень,лютий,березень,квітень,травень,червень,липень,серпень,вересень,жовтень,листопад,грудень;січ,лют,бер,кві,тра,чер,лип,сер,вер,жов,лис,гру;неділя,понеділок,вівторок,середа,четвер,пʼятниця,субота;нд,пн,вт,ср,чт,пт,сб;січня,лютого,березня,квітня,травня,червня,липня,серпня,вересня,жовтня,листопада,грудня
it;Italiano;gennaio,febbraio,marzo,aprile,maggio,giugno,luglio,agosto,settembre,ottobre,novembre,dicembre;gen,feb,mar,apr,mag,giu,lug,ago,set,ott,nov,dic;domenica,lunedì,martedì,mercoledì,giovedì,venerdì,sabato;dom,lun,mar,mer,gio,ven,sab
ar;العربية;يناير,فبراير,مارس,أبريل,مايو,يونيو,يوليو,أغسطس,سبتمبر,أكتوبر,نوفمبر,ديسمبر;يناير,فبراير,مارس,أبريل,مايو,يونيو,يوليو,أغسطس,سبتمبر,أكتوبر,نوفمبر,ديسمبر;الأحد,الاثنين,الثلاثاء,الأربعاء,الخميس,الجمعة,السبت;الأحد,الاثنين,الثلاثاء,الأربعاء,الخميس,الجمعة,السبت
pl;Polski;styczeń,luty,marzec,kwiecień,maj,czerwiec,lipiec,sierpień,wrzesień,październik,listopad,grudzień;sty,lut,mar,kwi,maj,cze,lip,sie,wrz,paź,lis,gru;niedziela,poniedziałek,wtorek,środa,czwartek,piątek,sobota;niedz.,pon.,wt.,śr.,czw.,pt.,sob.;stycznia,lutego,marca,kwietnia,maja,czerwca,lipca,sierpnia,września,października,listopada,grudnia
sl;Slovenščina;januar,februar,marec,april,maj,junij,julij,avgust,september,oktober,november,december;jan.,feb.,mar.,apr.,maj,jun.,jul.,avg.,sep.,okt.,nov.,dec.;nedelja,ponedeljek,torek,sreda,četrtek,petek,sobota;ned.,pon.,tor.,sre.,čet.,pet.,sob.;januar,februar,marec,april,maj,junij,julij,avgust,september,oktober,november,december
el;Ελληνικά;Ιανουάριος,Φεβρουάριος,Μάρτιος,Απρίλιος,Μάιος,Ιούνιος,Ιούλιος,Αύγουστος,Σεπτέμβριος,Οκτώβριος,Νοέμβριος,Δεκέμβριος;Ιαν,Φεβ,Μάρ,Απρ,Μάι,Ιούν,Ιούλ,Αύγ,Σεπ,Οκτ,Νοέ,Δεκ;Κυριακή,Δευτέρα,Τρίτη,Τετάρτη,Πέμπτη,Παρασκευή,Σάββατο;Κυρ,Δευ,Τρί,Τετ,Πέμ,Παρ,Σάβ;Ιανουαρίου,Φεβρουαρίου,Μαρτίου,Απριλίου,Μαΐου,Ιουνίου,Ιουλίου,Αυγούστου,Σεπτεμβρίου,Οκτωβρίου,Νοεμβρίου,Δεκεμβρίου
tr;Türkçe;Ocak,Şubat,Mart,Nisan,Mayıs,Haziran,Temmuz,Ağustos,Eylül,Ekim,Kasım,Aralık;Oca,Şub,Mar,Nis,May,Haz,Tem,Ağu,Eyl,Eki,Kas,Ara;Pazar,Pazartesi,Salı,Çarşamba,Perşembe,Cuma,Cumartesi;Paz,Pzt,Sal,Çar,Per,Cum,Cmt
lt;Lietuvių;sausis,vasaris,kovas,balandis,gegužė,birželis,liepa,rugpjūtis,rugsėjis,spalis,lapkritis,gruodis;saus.,vas.,kov.,bal.,geg.,birž.,liep.,rugp.,rugs.,spal.,lapkr.,gruod.;sekmadienis,pirmadienis,antradienis,trečiadienis,ketvirtadienis,penktadienis,šeštadienis;sk,pr,an,tr,kt,pn,št;sausio,vasario,kovo,balandžio,gegužės,birželio,liepos,rugpjūčio,rugsėjo,spalio,lapkričio,gruodžio)";
// clang-format on

// The text of `rest` up to the first `separator`, taken off `rest`.
constexpr std::string_view take(std::string_view& rest, char separator) {
  // This runs while the program is being built. The pieces it returns are views into the table's
  // string literal, so no name is copied and none can outlive its text.
  const std::size_t at = rest.find(separator);
  // Without a separator the position is npos and substr takes all that is left, so the last field
  // of a line and the last name of a list need nothing after them.
  const std::string_view field = rest.substr(0, at);
  // Taking from "Sun,Mon" by ',' gives "Sun" and leaves "Mon". The next call gives "Mon" and
  // leaves nothing, and any further call gives an empty view. A separator at the very end also
  // leaves nothing, just as if it were not there.
  rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
  return field;
}

// The N names of one list; a list of another length stops the build.
template <std::size_t N>
constexpr std::array<std::string_view, N> names(std::string_view list) {
  std::array<std::string_view, N> out{};
  for (std::string_view& name : out) {
    name = take(list, ',');
    // An empty name turns up when the list has run out and also where two commas stand side by
    // side. A throw that is reached while a constant is being computed makes the build fail, so
    // neither message can appear at run time.
    if (name.empty()) throw "a date language's list has too few names";
  }
  // Whatever is still left after N names is surplus. With thirteen months the thirteenth would be
  // left here, and dropping it silently could hide a wrongly split name earlier in the list.
  if (!list.empty()) throw "a date language's list has too many names";
  return out;
}

// The number 22 must equal the number of lines in the table. It stands in this return type, in the
// array below and in DATE_LANGUAGES, and all three have to change when a language is added or
// removed.
constexpr std::array<DateLanguage, 22> read_languages(std::string_view table) {
  std::array<DateLanguage, 22> out{};
  for (DateLanguage& language : out) {
    // The table begins with its first language straight after the opening of the raw string and
    // ends without a line break. A line break at the start would make the first line empty and
    // stop the build at its months. A table with too few lines fails in the same way, since take
    // then returns empty lines.
    std::string_view line = take(table, '\n');
    // Each take removes one field from the line, so the order of these statements is the order of
    // the fields in the table, and the two can only be changed together. The code and the name are
    // stored as they stand, without a check.
    language.code = take(line, ';');
    language.name = take(line, ';');
    // Index 0 is January, so a month numbered from 1 needs one taken off.
    language.months = names<12>(take(line, ';'));
    // Twelve names are required even where the short forms equal the long ones, which is why the
    // Japanese line gives its months twice.
    language.short_months = names<12>(take(line, ';'));
    // Index 0 is Sunday in both weekday lists, also for languages whose week starts on Monday.
    language.weekdays = names<7>(take(line, ';'));
    language.short_weekdays = names<7>(take(line, ';'));
    // The rest of the line is passed on without another split by ';', so the genitive months have
    // to be the last field. Czech has them and gets "ledna" beside "leden". German has no such
    // field, and its genitive months keep the value the array was initialised with.
    if (!line.empty()) language.genitive_months = names<12>(line);
  }
  // A line beyond the 22nd would still be in the table here. Without this check it would be
  // ignored and its language would simply be missing.
  if (!table.empty()) throw "there are more date languages than the table holds";
  return out;
}

}  // namespace

// The constinit forces the table to be read during the build, which is what turns the throws above
// into build errors. It also means the array is complete before any dynamic initialisation runs,
// so other static objects may use it. The languages keep the order of the table's lines, with
// English at index 0.
constinit const std::array<DateLanguage, 22> DATE_LANGUAGES = read_languages(kLanguages);

}  // namespace folium_engine::dates
