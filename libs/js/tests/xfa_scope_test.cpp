// What a JavaScript script of an XFA form sees: the viewer objects, the node names bound as
// variables, node objects over the host's table, instance managers and the viewer
// functions, each recording effects instead of acting.

#include <gtest/gtest.h>

#include "xfa_script_form.hpp"

namespace {

using folium_js::xfa_session::native::XfaSession;
using namespace xfa_script_test;

// An absent `result` means the script completes without a value. `effects` is empty by default, so
// a row that lists none also checks that the script recorded none.
struct Row {
  const char* source;
  std::optional<std::string> result;
  std::vector<std::string> effects = {};
};

// `script` builds a new form for each run, so rows may share a session without seeing each other's
// changes. Scripts run with the field here, inside box, as `this`.
void check(XfaSession& session, const Row& row) {
  const XfaOutcome out = session.run(script(row.source));
  EXPECT_EQ(out.error, std::nullopt) << row.source;
  EXPECT_EQ(out.result, row.result) << row.source;
  EXPECT_EQ(effects(out), row.effects) << row.source;
}

// Where names repeat, the one nearer to `this` wins: detail is the subform in box, not the one in
// form1. Fields named event or Math don't hide the built-in objects, and names that can't be
// written as an identifier, such as "a b" or if, aren't bound at all. Assigning to `xfa` changes
// nothing and raises no error.
TEST(XfaScope, NodeNamesNearTheScriptAreVariables) {
  const Row rows[] = {
      {"this.rawValue", "mine"},
      {"detail.v.rawValue", "inner"},  // the nearer of two subforms named detail
      {"typeof f + ' ' + f.rawValue", "object 12"},
      {"$x1.rawValue", "dollar"},
      {"event.name", "click"},
      {"typeof Math.max", "function"},
      {"typeof globalThis['a b'] + ' ' + typeof globalThis['if']", "undefined undefined"},
      {"row.cell.rawValue + ' ' + _row.count", "r0 3"},
      {"typeof _cap + ' ' + typeof _here", "object undefined"},
      {"xfa = 1; typeof xfa", "object"},
      {"event.change = 'x'; event.change", "x"},
  };
  XfaSession session;
  for (const Row& row : rows) check(session, row);
}

TEST(XfaScope, TheViewerSaysWhatItIs) {
  const Row rows[] = {
      {"xfa.host.name + ' ' + xfa.host.appType + ' ' + app.viewerVersion", "Acrobat Exchange-Pro 24"},
      {"xfa.layout.page(this) + ' ' + xfa.layout.page() + ' ' + xfa.layout.absPage(this)", "3 3 2"},
      {"xfa.layout.pageCount() + ' ' + xfa.layout.h(this, 'in')", "5 0"},
      {"xfa.host.title + ':' + xfa.host.numPages", "Doc:5"},
      {"xfa.template.a.b.c.d.toString + '|' + typeof xfa.template.x.value", "|string"},
      {"xfa.form.form1.box.here.rawValue", "mine"},
      {"xfa.datasets.data.form1.t.rawValue", "12"},
      {"xfa.resolveNode('detail.v').rawValue", "inner"},
      {"xfa.resolveNodes('row[*]').length", "3"},
  };
  // Title, page index and page count. The index counts from 0, so `absPage` gives 2 while `page`
  // gives 3.
  XfaSession session("Doc", 2, 5);
  for (const Row& row : rows) check(session, row);
}

// A numeric field reads as a number only when that loses nothing: " 12 " gives 12, but "007" stays
// a string because of its leading zeros. The text field t holding "12" is a string too, and an
// empty numeric field reads as null. Unknown names read as undefined although `in` answers true
// for them, and a fractional `item` index is cut, 1.9 to 1.
TEST(XfaScope, NodeObjectsReadTheTable) {
  const Row rows[] = {
      {"typeof f.rawValue + ':' + f.rawValue", "number:12"},
      {"typeof z.rawValue + ':' + z.rawValue", "string:007"},
      {"typeof h.rawValue + ':' + h.rawValue", "number:0.5"},
      {"e.rawValue === null && e.isNull", "true"},
      {"typeof t.rawValue + ':' + typeof f.formattedValue", "string:string"},
      {"xfa.form.parent === null && xfa.form.instanceManager === undefined && "
       "xfa.form.all.length",
       "1"},
      {"this.length === undefined && this.nothing === undefined && this._nothing === undefined",
       "true"},
      {"this.nodes.item(-1) === null && this.nodes.item(NaN) === null && this.nodes.item(0) === null",
       "true"},  // a field has no children
      {"box.nodes.item(1.9).name + ' ' + box.nodes.item(1).name", "here here"},
      {"'anything' in this", "true"},
      {"this.className + ' ' + box.className + ' ' + xfa.form.className", "field subform form"},
      {"this.somExpression + ' ' + this.parent.somExpression",
       "form1[0].box[0].here[0] form1[0].box[0]"},
      {"box.value === null", "true"},  // the fixed name wins over the child named value
      {"this.font.size = 12; typeof this.font.size", "object"},
      {"String(this) + ' ' + this.toString()", "mine mine"},
  };
  XfaSession session;
  for (const Row& row : rows) check(session, row);
}

// Values outside the known set are ignored without an error or an effect. Matching is by case, so
// 'Hidden' changes nothing, and 'locked' leaves the earlier readOnly in place. A null value is
// recorded as empty text.
TEST(XfaScope, AssignmentsAreRecorded) {
  const Row rows[] = {
      {"this.presence = 'Hidden'; this.presence", "visible"},
      {"this.presence = 'hidden'; this.presence",
       "hidden",
       {"SetPresence form1[0].box[0].here[0]=hidden"}},
      {"this.access = 'readOnly'; this.access = 'locked'; this.access",
       "readOnly",
       {"SetAccess form1[0].box[0].here[0]=readOnly"}},
      {"this.rawValue = null; this.isNull", "true", {"SetValue form1[0].box[0].here[0]="}},
      {"t.rawValue = 5; typeof t.rawValue + t.rawValue", "string5", {"SetValue form1[0].t[0]=5"}},
  };
  XfaSession session;
  for (const Row& row : rows) check(session, row);
}

// Taking a node's method and calling it on a plain object must end in a script error, because that
// object has no node behind it.
TEST(XfaScope, ForeignThisIsNotANode) {
  XfaSession session;
  const XfaOutcome out = session.run(script("this.toString.call({})"));
  // The message below is read through the optional, so the test has to stop here when there is no
  // error.
  ASSERT_TRUE(out.error.has_value());
  EXPECT_NE(out.error->message().find("not an XFA node"), std::string::npos) << *out.error;
}

// Removal effects carry the SOM the instance had at that moment, before the rest are renumbered.
// After `removeInstance(0)` the old second row, with r1 in its cell, becomes row[0].
// `setInstances(1)` removes from the end, row[2] before row[1]. Indices that are out of range, NaN
// or left out remove nothing, and `addInstance` gives null when the maximum is reached.
TEST(XfaScope, InstanceManagersAddAndRemove) {
  const Row rows[] = {
      {"_cap.count + ' ' + _cap.min + ' ' + _cap.max + ' ' + (_cap.addInstance() === null)",
       "2 1 2 true"},
      // The variable row still names the removed instance; lookups skip it.
      {"_row.removeInstance(0); _row.count + ' ' + box.row.somExpression + ' ' + "
       "box.resolveNodes('row[*]').item(1).somExpression + ' ' + box.row.cell.rawValue",
       "2 form1[0].box[0].row[0] form1[0].box[0].row[1] r1",
       {"RemoveInstance form1[0].box[0].row[0]"}},
      {"var n = _row.addInstance(); n.somExpression + ' ' + n.cell.isNull + ' ' + _row.count",
       "form1[0].box[0].row[3] true 4",
       {"AddInstance form1[0].box[0].row[3]"}},
      {"_row.removeInstance(5); _row.removeInstance(-1); _row.removeInstance(NaN); "
       "_row.removeInstance(); _row.moveInstance(0, 1); _row.count",
       "3"},
      {"typeof _here + ' ' + (box._here.addInstance() === null) + ' ' + box._nothing",
       "undefined true undefined"},
      {"var m = _row; m.setInstances(1); m.min + ' ' + m.count + ' ' + m.className",
       "0 1 instanceManager",
       {"RemoveInstance form1[0].box[0].row[2]", "RemoveInstance form1[0].box[0].row[1]"}},
  };
  XfaSession session;
  for (const Row& row : rows) check(session, row);
}

// Only additions count toward the limit, not the three rows the form starts with, so all 1000
// calls succeed and the next gives null. cap is already at its maximum of 2, so its null would
// come without the run's limit as well.
TEST(XfaScope, OneRunAddsAThousandInstancesAtMost) {
  XfaSession session;
  const XfaOutcome out = session.run(script(
      "var made = 0; for (var i = 0; i < 1000; ++i) if (_row.addInstance()) ++made; "
      "made + ' ' + (_row.addInstance() === null) + ' ' + (_cap.addInstance() === null)"));
  EXPECT_EQ(out.error, std::nullopt);
  EXPECT_EQ(out.result, "1000 true true");
}

// Scripts get fixed answers at once, such as 1 from the message boxes and null from `response`,
// while the request itself is only recorded. Menu names are matched by case, so 'print' records
// nothing. A reset list is split at commas, trimmed and rid of empty names, so ',,' equals no
// argument. Focus on a name that resolves to nothing passes the text on as written.
TEST(XfaScope, ViewerFunctionsRecordRequests) {
  const Row rows[] = {
      {"app.alert()", "1", {"Message "}},
      {"xfa.host.messageBox('hi')", "1", {"Message hi"}},
      {"app.execMenuItem('SaveAs'); app.execMenuItem('print')", std::nullopt, {"Save"}},
      {"app.execMenuItem('Print')", std::nullopt, {"Print"}},
      {"xfa.host.resetData(' a , b ')", std::nullopt, {"ResetData [a,b]"}},
      {"xfa.host.resetData(',,'); xfa.host.resetData()", std::nullopt,
       {"ResetData []", "ResetData []"}},
      {"xfa.host.gotoURL('http://example.com/'); xfa.host.print(); xfa.host.beep()",
       std::nullopt,
       {"GotoUrl http://example.com/", "Print", "Beep"}},
      {"xfa.host.setFocus(f)", std::nullopt, {"SetFocus form1[0].f[0]"}},
      {"xfa.host.setFocus('detail')", std::nullopt, {"SetFocus form1[0].box[0].detail[0]"}},
      {"xfa.host.setFocus('nowhere')", std::nullopt, {"SetFocus nowhere"}},
      {"typeof xfa.host.exportData() + ' ' + xfa.host.response()", "undefined null"},
      {"console.println('line'); xfa.recalculate(); xfa.layout.relayout()", std::nullopt,
       {"Recalculate", "Relayout"}},
  };
  XfaSession session;
  for (const Row& row : rows) check(session, row);
  // Message text is cut at 4096 characters with an ellipsis added after them, so 5000 letters
  // arrive as 4096 and the mark.
  const XfaOutcome out = session.run(script(std::string("app.alert('") + std::string(5000, 'a') + "')"));
  ASSERT_EQ(out.effects.size(), 1u);
  EXPECT_EQ(effect_text(out.effects[0]), "Message " + std::string(4096, 'a') + "…");
}

TEST(XfaScope, TheConsoleKeepsAThousandLines) {
  XfaSession session;
  const XfaOutcome out =
      session.run(script("for (var i = 0; i < 1001; ++i) console.println('l' + i)"));
  // The earliest lines are kept: l0 to l999 stay, and l1000 is dropped and reported in the single
  // note.
  ASSERT_EQ(out.console.size(), 1000u);
  EXPECT_EQ(out.console.front(), "l0");
  ASSERT_EQ(out.notes.size(), 1u);
  EXPECT_NE(out.notes[0].message().find("1000 console lines"), std::string::npos);
}

TEST(XfaScope, AKindLeftOpenReadsAsASubform) {
  // Only the name is set, so the node keeps whatever kind it has by default, and the script must
  // still see a class name for it.
  XfaNode open;
  open.name = "open";
  XfaNode form = subform("form1", {open, field("f", "1")});
  formcalc_test::number(form, "");
  XfaSession session;
  // The target is the field f, a sibling of the node open, which puts that name within the
  // script's reach.
  const XfaOutcome out = session.run(
      script("open.className + ' ' + xfa.form.form1.className", false, "form1[0].f[0]", "click",
             std::move(form)));
  EXPECT_EQ(out.result, "subform subform");
}

}  // namespace
