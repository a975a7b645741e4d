// Field objects: stateless views of one field of the run's host. Every read copies the
// field's state afresh and every write goes straight into the host, so two objects for
// one field always agree.

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>
#include <jsfriendapi.h>

#include <charconv>
#include <cmath>

#include "host_functions.hpp"
#include "engine/utf8.hpp"
#include "engine/values.hpp"

namespace folium_js {
namespace {

// Reserved slots of every accessor and method: the field's full name, the property.
constexpr std::size_t kNameSlot = 0;
// This slot holds the Prop as an int32 in accessors. Methods store 0 here and do not read it back.
constexpr std::size_t kPropertySlot = 1;

// Selects the branch that the shared natives `get` and `set` take. The value travels through a
// function's reserved slot as an int32, so a new entry needs a row in kAccessors and a case in
// `get`, plus a case in `set` when it is settable.
enum class Prop : int {
  Value,
  ValueAsString,
  DefaultValue,
  Type,
  Name,
  Readonly,
  Required,
  Display,
  Hidden,
  NumItems,
  CharLimit,
  ExportValues,
  CurrentValueIndices,
  TextColor,
  FillColor,
};

// Kinds index kTypes in `get`, so 1 is a checkbox and 2 a radio button. Both keep the export value
// that is on, and no value at all means off.
bool is_box(const FieldState& f) { return f.kind == 1 || f.kind == 2; }

// Recovers the field name that `capturing` stored in the called function. The string is rooted
// because the UTF-8 conversion works with the engine while holding it.
bool captured_name(JSContext* cx, const JS::CallArgs& args, std::string& name) {
  const JS::Value& v = js::GetFunctionNativeReserved(&args.callee(), kNameSlot);
  JS::RootedString str(cx, v.toString());
  return utf8_of(cx, str, name);
}

Prop captured_prop(const JS::CallArgs& args) {
  return static_cast<Prop>(js::GetFunctionNativeReserved(&args.callee(), kPropertySlot).toInt32());
}

// The set follows Unicode's White_Space property rather than JavaScript's trim: U+0085 counts as
// space here and U+FEFF does not.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The result is a view into `s` and must not outlive it. Both passes decode forwards, since
// characters may take several bytes. Text of only white space gives an empty view.
std::string_view trim_white_space(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t len = 1;
    if (!is_white_space(detail::char_at(s, start, len))) break;
    start += len;
  }
  // `end` trails the scan and moves only past a character that is not white space, so inner spaces
  // survive. For " 4 2 " start is 1 and end becomes 4, giving "4 2".
  std::size_t end = start;
  std::size_t i = start;
  while (i < s.size()) {
    std::size_t len = 1;
    const char32_t c = detail::char_at(s, i, len);
    i += len;
    if (!is_white_space(c)) end = i;
  }
  return s.substr(start, end - start);
}

// A decimal number as form fields hold them: no leading "+", no leading zero before a
// further digit, plain or exponent notation, finite.
std::optional<double> field_number(std::string_view t) {
  if (t.empty() || t[0] == '+') return std::nullopt;
  // Codes such as "007" stay text this way, and so does "0e5"; "0" and "0.5" pass on.
  if (t[0] == '0' && t.size() > 1 && t[1] != '.') return std::nullopt;
  std::size_t i = 0;
  // Consumes a possibly empty run of digits at `i` and returns it. The callers decide whether an
  // empty run is acceptable.
  auto digits = [&] {
    const std::size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return t.substr(from, i - from);
  };
  const bool negative = i < t.size() && t[i] == '-';
  if (negative) ++i;
  const std::string_view whole = digits();
  std::string_view fraction;
  if (i < t.size() && t[i] == '.') {
    ++i;
    fraction = digits();
  }
  // One side of the point may be missing, so ".5" and "5." are numbers, but "." and "-" are not.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  std::int64_t exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    const bool minus = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const std::string_view e = digits();
    if (e.empty()) return std::nullopt;
    // Capping at each step keeps a very long exponent from overflowing the 64-bit integer. The
    // capped figure only feeds the range decision below; the value itself comes from from_chars,
    // which reads the full text.
    for (char c : e) exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
    if (minus) exponent = -exponent;
  }
  // Trailing characters make the whole text a non-number, so "12 kg" stays text. Together with the
  // digit check this also keeps out the "inf" and "nan" spellings that from_chars would accept.
  if (i != t.size()) return std::nullopt;
  double x = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
  if (ec == std::errc::result_out_of_range) {
    // Out of range either way: below the smallest double the value is zero, which is
    // finite; above the largest it is not. The power of ten of the first significant
    // digit tells which.
    const std::size_t lead = whole.find_first_not_of('0');
    // For "1e-400" the lead digit is at 0, so the power is 1 - 0 - 1 - 400 = -400 and the result
    // is zero. For "0.00001e-320" the whole part has no significant digit, the first one in the
    // fraction is at 4, and the power is -4 - 1 - 320 = -325. Both parts cannot be all zeros here,
    // because zero is never out of range.
    const std::int64_t power =
        lead != std::string_view::npos
            ? static_cast<std::int64_t>(whole.size() - lead) - 1 + exponent
            : -static_cast<std::int64_t>(fraction.find_first_not_of('0')) - 1 + exponent;
    if (power >= 0) return std::nullopt;
    return negative ? -0.0 : 0.0;
  }
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(x)) return std::nullopt;
  return x;
}

// A colour component as text: a decimal number, NaN kept, anything else 0.
double component(std::string_view t) {
  std::string_view s = t;
  // from_chars rejects a leading plus, so one is dropped: "+0.5" reads as 0.5. A second sign is
  // left in place, which makes "+-1" fail to parse and count as 0.
  if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  double x = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
  if (ec != std::errc() || end != s.data() + s.size()) return 0;
  return x;
}

// Builds the script's colour array: the first entry stays a string and the rest become numbers, so
// the stored texts "RGB", "1", "0", "0" read as ["RGB", 1, 0, 0]. A field without a colour reads
// as ["T"], while a stored empty list gives an empty array.
bool colour(JSContext* cx, const std::optional<std::vector<std::string>>& list,
            JS::MutableHandleValue out) {
  // A rooted vector keeps the strings already made alive while later ones are allocated, as any
  // allocation may collect.
  JS::RootedValueVector items(cx);
  if (!list) {
    JSString* t = JS_NewStringCopyZ(cx, "T");
    if (!t || !items.append(JS::StringValue(t))) return false;
  } else {
    for (std::size_t i = 0; i < list->size(); ++i) {
      if (i == 0) {
        JSString* space = new_string(cx, (*list)[0]);
        if (!space || !items.append(JS::StringValue(space))) return false;
      } else if (!items.append(JS::NumberValue(component((*list)[i])))) {
        return false;
      }
    }
  }
  JSObject* array = JS::NewArrayObject(cx, items);
  if (!array) return false;
  out.setObject(*array);
  return true;
}

// False means the engine ran out of room for the items or the array; `out` is then left unset.
bool number_array(JSContext* cx, const std::vector<double>& numbers, JS::MutableHandleValue out) {
  JS::RootedValueVector items(cx);
  for (double n : numbers) {
    if (!items.append(JS::NumberValue(n))) return false;
  }
  JSObject* array = JS::NewArrayObject(cx, items);
  if (!array) return false;
  out.setObject(*array);
  return true;
}

// Each new string goes straight into the rooted vector before the next allocation can collect it.
bool string_array(JSContext* cx, const std::vector<std::string>& texts,
                  JS::MutableHandleValue out) {
  JS::RootedValueVector items(cx);
  for (const std::string& t : texts) {
    JSString* str = new_string(cx, t);
    if (!str || !items.append(JS::StringValue(str))) return false;
  }
  JSObject* array = JS::NewArrayObject(cx, items);
  if (!array) return false;
  out.setObject(*array);
  return true;
}

// The type a script sees depends on the content: a text field holding " 42 " reads as the number
// 42, while "007" and an empty field read as strings. Boxes skip the number test, so an export
// value of "1" stays the string "1".
bool read_value(JSContext* cx, const FieldState& f, JS::MutableHandleValue out) {
  if (is_box(f)) return set_text(cx, out, f.values.empty() ? "Off" : f.values[0]);
  // A list box gives an array only from two selections up; with one or none it falls through to
  // the single-value path.
  if (f.kind == 4 && f.values.size() >= 2) return string_array(cx, f.values, out);
  const std::string first = f.values.empty() ? std::string() : f.values[0];
  if (auto number = field_number(trim_white_space(first))) {
    out.setNumber(*number);
    return true;
  }
  return set_text(cx, out, first);
}

// The one getter behind every accessor. It finds its field by the captured name at the time of the
// call, so a field object holds no state that could go stale.
bool get(JSContext* cx, JS::CallArgs& args) {
  std::string name;
  if (!captured_name(cx, args, name)) return false;
  auto state = read(cx, name);
  if (!state) return false;
  const FieldState& f = *state;
  switch (captured_prop(args)) {
    case Prop::Value:
      return read_value(cx, f, args.rval());
    case Prop::ValueAsString: {
      if (is_box(f)) return set_text(cx, args.rval(), f.values.empty() ? "Off" : f.values[0]);
      std::string joined;
      // Unlike `value`, this is a string in every case: several selections are joined as "a,b" and
      // numbers keep their original text.
      for (std::size_t i = 0; i < f.values.size(); ++i) {
        if (i) joined += ',';
        joined += f.values[i];
      }
      return set_text(cx, args.rval(), joined);
    }
    case Prop::DefaultValue:
      return set_text(cx, args.rval(), f.defaults.empty() ? std::string() : f.defaults[0]);
    case Prop::Type: {
      static constexpr const char* kTypes[] = {"text",    "checkbox", "radiobutton", "combobox",
                                               "listbox", "button",   "signature"};
      // The bound check keeps an unknown kind from indexing past the table; such a field reports
      // itself as "text".
      return set_text(cx, args.rval(), f.kind < 7 ? kTypes[f.kind] : "text");
    }
    case Prop::Name:
      return set_text(cx, args.rval(), f.name);
    case Prop::Readonly:
      args.rval().setBoolean(f.readonly);
      return true;
    case Prop::Required:
      args.rval().setBoolean(f.required);
      return true;
    case Prop::Display:
      args.rval().setNumber(static_cast<double>(f.display));
      return true;
    case Prop::Hidden:
      // `hidden` is no state of its own but display value 1, so 2 and 3 read as not hidden.
      args.rval().setBoolean(f.display == 1);
      return true;
    case Prop::NumItems:
      args.rval().setNumber(static_cast<double>(f.options.size()));
      return true;
    case Prop::CharLimit:
      // A field without a limit reports 0.
      args.rval().setNumber(static_cast<double>(f.char_limit.value_or(0)));
      return true;
    case Prop::ExportValues: {
      std::vector<std::string> exports;
      for (const auto& option : f.options) exports.push_back(option.first);
      return string_array(cx, exports, args.rval());
    }
    case Prop::CurrentValueIndices: {
      std::vector<double> indexes;
      // The outer loop runs over the options, so the indexes come out ascending whatever the order
      // of the selections, and the break adds an option once even if its value is listed twice.
      for (std::size_t i = 0; i < f.options.size(); ++i) {
        for (const std::string& v : f.values) {
          if (f.options[i].first == v) {
            indexes.push_back(static_cast<double>(i));
            break;
          }
        }
      }
      // One match gives a bare number; none gives an empty array and several give a full one.
      if (indexes.size() == 1) {
        args.rval().setNumber(indexes[0]);
        return true;
      }
      return number_array(cx, indexes, args.rval());
    }
    case Prop::TextColor:
      return colour(cx, f.text_color, args.rval());
    case Prop::FillColor:
      return colour(cx, f.fill_color, args.rval());
  }
  args.rval().setUndefined();
  return true;
}

// Takes the field for writing after every conversion is done, changes it and marks it.
// `incoming` is what the change brings in at most; the field then holds what it holds.
template <typename Change>
bool write_field(JSContext* cx, const std::string& name, std::size_t incoming, Change&& change) {
  // The name is looked up and the incoming amount is held before the host is borrowed and changed,
  // so a refusal at any of these steps leaves the field as it was.
  auto index = field_index(cx, name);
  if (!index || !hold(cx, incoming)) return false;
  auto host = folium_js::host(cx, Borrow::Write);
  if (!host) return false;
  FieldState& field = (*host)->fields[*index];
  const std::size_t before = held(field);
  change(field);
  const std::size_t after = held(field);
  (*host)->changed.insert(*index);
  // Settles the account to what the field really holds. If it held 10 and 4 came in to replace
  // them, 14 were counted and `rehold` brings that to 4.
  rehold(cx, before + incoming, after);
  return true;
}

// The one setter behind every settable accessor. Each case converts the script's value first and
// only then calls `write_field`, because a conversion can run the script's own valueOf or
// toString, which may use this field or others.
bool set(JSContext* cx, JS::CallArgs& args) {
  std::string name;
  if (!captured_name(cx, args, name)) return false;
  // The return value shares its slot with the callee: read what the callee holds first.
  const Prop prop = captured_prop(args);
  args.rval().setUndefined();
  JS::HandleValue v = args.get(0);
  switch (prop) {
    case Prop::Value: {
      auto list = strings(cx, v);
      if (!list) return false;
      // The lambda captures the list by reference and empties it only when it runs, so
      // `held(*list)` still measures the full list.
      return write_field(cx, name, held(*list), [&](FieldState& f) {
        std::vector<std::string> values;
        // A box takes the first entry that is neither empty nor "Off": ["", "Off", "Yes"] stores
        // "Yes". If there is none, the values are cleared, which reads back as "Off".
        if (is_box(f)) {
          for (std::string& t : *list) {
            if (!t.empty() && t != "Off") {
              values.push_back(std::move(t));
              break;
            }
          }
        } else if (f.kind == 4) {
          values = std::move(*list);
        } else if (!list->empty()) {
          values.push_back(std::move((*list)[0]));
        }
        f.values = std::move(values);
      });
    }
    case Prop::Readonly: {
      const bool flag = JS::ToBoolean(v);
      return write_field(cx, name, 0, [&](FieldState& f) { f.readonly = flag; });
    }
    case Prop::Required: {
      const bool flag = JS::ToBoolean(v);
      return write_field(cx, name, 0, [&](FieldState& f) { f.required = flag; });
    }
    case Prop::Display: {
      double x = 0;
      if (!JS::ToNumber(cx, v, &x)) return false;
      // Values outside the four display states are pulled to the nearest one: 7 becomes 3 and -2
      // becomes 0.
      const auto display = static_cast<std::uint32_t>(std::clamp(to_i32(x), 0, 3));
      return write_field(cx, name, 0, [&](FieldState& f) { f.display = display; });
    }
    case Prop::Hidden: {
      // Writing false sets display to 0 whatever it was, so a field at 2 or 3 loses that state.
      const std::uint32_t display = JS::ToBoolean(v) ? 1 : 0;
      return write_field(cx, name, 0, [&](FieldState& f) { f.display = display; });
    }
    case Prop::TextColor:
    case Prop::FillColor: {
      auto list = strings(cx, v);
      if (!list) return false;
      const bool text_colour = prop == Prop::TextColor;
      // The components are stored as text and not checked here; `colour` turns them into numbers
      // on each read, with 0 for what does not parse.
      return write_field(cx, name, held(*list), [&](FieldState& f) {
        (text_colour ? f.text_color : f.fill_color) = std::move(*list);
      });
    }
    // Properties without a setter never get here, as `field_object` installs `set` only for the
    // settable ones.
    default:
      return true;
  }
}

// What getItemAt, isBoxChecked and checkThisBox start from: the field's state, then
// their first argument as a number.
struct IndexedCall {
  // The field is a private copy, so it stays valid without a borrow while the index converts and
  // results are built.
  std::string name;
  FieldState field;
  double index = 0;
};

std::optional<IndexedCall> indexed_call(JSContext* cx, const JS::CallArgs& args) {
  IndexedCall call;
  if (!captured_name(cx, args, call.name)) return std::nullopt;
  auto f = read(cx, call.name);
  if (!f) return std::nullopt;
  call.field = std::move(*f);
  // Converting comes after the copy and may run script, so a change made by the argument's valueOf
  // does not show in `field`.
  if (!JS::ToNumber(cx, args.get(0), &call.index)) return std::nullopt;
  return call;
}

// Only a missing second argument defaults to true. An explicit undefined is present and converts
// to false.
bool flag_argument(const JS::CallArgs& args) { return args.length() < 2 || JS::ToBoolean(args[1]); }

bool get_item_at(JSContext* cx, JS::CallArgs& args) {
  auto call = indexed_call(cx, args);
  if (!call) return false;
  const std::string& name = call->name;
  const FieldState* f = &call->field;
  const double x = call->index;
  const bool want_export = flag_argument(args);
  const std::uint64_t count = f->options.size();
  // A negative index means the last item: with three options, -1 and -5 both give 2. With no
  // options it becomes 0, which the next check rejects.
  const std::uint64_t index = x < 0 ? (count == 0 ? 0 : count - 1) : to_index(x);
  if (index >= count) return fail(cx, name + " has no item " + std::to_string(index));
  const auto& option = f->options[index];
  // An option is a pair of export value and shown text; the flag picks the first by default.
  return set_text(cx, args.rval(), want_export ? option.first : option.second);
}

// An index past the options answers false rather than raising an error. Widgets that share an
// export value report the same state, since only the value is compared.
bool is_box_checked(JSContext* cx, JS::CallArgs& args) {
  auto call = indexed_call(cx, args);
  if (!call) return false;
  const FieldState* f = &call->field;
  const std::uint64_t index = to_index(call->index);
  args.rval().setBoolean(index < f->options.size() && !f->values.empty() &&
                         f->values[0] == f->options[index].first);
  return true;
}

bool check_this_box(JSContext* cx, JS::CallArgs& args) {
  auto call = indexed_call(cx, args);
  if (!call) return false;
  const std::string& name = call->name;
  const FieldState* f = &call->field;
  const double x = call->index;
  const bool check = flag_argument(args);
  const std::uint64_t index = to_index(x);
  if (index >= f->options.size()) return fail(cx, name + " has no widget " + std::to_string(index));
  // The export value is copied out so that the change can use it after `write_field` has looked
  // the field up again by name.
  const std::string on = f->options[index].first;
  args.rval().setUndefined();
  return write_field(cx, name, held(std::vector{on}), [&](FieldState& field) {
    // Checking replaces all values, which switches off any other widget of the field. Unchecking
    // clears the field only if this widget is the one that is on, so unchecking "B" while "A" is
    // on changes nothing.
    if (check) {
      field.values = {on};
    } else if (!field.values.empty() && field.values[0] == on) {
      field.values.clear();
    }
  });
}

// Changes no field state; it only files a request that carries the name.
bool set_focus(JSContext* cx, JS::CallArgs& args) {
  std::string name;
  if (!captured_name(cx, args, name)) return false;
  args.rval().setUndefined();
  return add_request(cx, request::Focus{std::move(name)});
}

// Makes a native function that carries its field name and property in reserved slots, which script
// cannot reach. `name` comes in as a handle because creating the function may collect.
JSObject* capturing(JSContext* cx, JSNative call, unsigned length, const char* fn_name,
                    JS::HandleString name, int prop) {
  JSFunction* fun = js::NewFunctionWithReserved(cx, call, length, 0, fn_name);
  if (!fun) return nullptr;
  JSObject* obj = JS_GetFunctionObject(fun);
  js::SetFunctionNativeReserved(obj, kNameSlot, JS::StringValue(name));
  js::SetFunctionNativeReserved(obj, kPropertySlot, JS::Int32Value(prop));
  return obj;
}

}  // namespace

// Does not check that the field exists: the name is resolved at each access, by the functions made
// here.
JSObject* field_object(JSContext* cx, std::string_view name) {
  struct Accessor {
    const char* name;
    Prop prop;
    bool settable;
  };
  static constexpr Accessor kAccessors[] = {
      {"value", Prop::Value, true},
      {"valueAsString", Prop::ValueAsString, false},
      {"defaultValue", Prop::DefaultValue, false},
      {"type", Prop::Type, false},
      {"name", Prop::Name, false},
      {"readonly", Prop::Readonly, true},
      {"required", Prop::Required, true},
      {"display", Prop::Display, true},
      {"hidden", Prop::Hidden, true},
      {"numItems", Prop::NumItems, false},
      {"charLimit", Prop::CharLimit, false},
      {"exportValues", Prop::ExportValues, false},
      {"currentValueIndices", Prop::CurrentValueIndices, false},
      {"textColor", Prop::TextColor, true},
      {"fillColor", Prop::FillColor, true},
  };
  static constexpr HostFunction kMethods[] = {
      {"getItemAt", native<get_item_at>, 2},
      {"isBoxChecked", native<is_box_checked>, 1},
      {"checkThisBox", native<check_this_box>, 2},
      {"setFocus", native<set_focus>, 0},
  };
  // One rooted string is shared by all the functions of this object.
  JS::RootedString name_str(cx, new_string(cx, name));
  if (!name_str) return nullptr;
  JS::RootedObject obj(cx, JS_NewPlainObject(cx));
  if (!obj) return nullptr;
  for (const Accessor& a : kAccessors) {
    const int prop = static_cast<int>(a.prop);
    JS::RootedObject getter(cx, capturing(cx, native<get>, 0, a.name, name_str, prop));
    if (!getter) return nullptr;
    // Stays null for read-only properties. Assigning to one is then ignored in sloppy code and
    // throws a TypeError in strict code.
    JS::RootedObject setter(cx);
    if (a.settable) {
      setter = capturing(cx, native<set>, 1, a.name, name_str, prop);
      if (!setter) return nullptr;
    }
    if (!JS_DefineProperty(cx, obj, a.name, getter, setter, JSPROP_ENUMERATE)) return nullptr;
  }
  for (const HostFunction& m : kMethods) {
    JS::RootedObject fn(cx, capturing(cx, m.call, m.length, m.name, name_str, 0));
    // Without JSPROP_ENUMERATE the methods stay out of for...in, which lists just the accessors.
    if (!fn || !JS_DefineProperty(cx, obj, m.name, fn, 0)) return nullptr;
  }
  return obj;
}

}  // namespace folium_js
