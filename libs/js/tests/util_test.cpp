/*
 * Runs one-line scripts through the engine and compares the text of each completion value, or of
 * the error the script ended with, against a literal. Thrown errors are ordinary expected results
 * here, because `result_of` turns them into text beginning with "error: ". The printf and printx
 * cases need no setup, while the printd cases share a fixture that fixes the process's time zone
 * before the first of them runs.
 */
#include <gtest/gtest.h>
#include <js/Date.h>

#include <cstdlib>

#include "script_runs.hpp"

namespace {

// The digit after the comma picks the separators: 0 gives 1,234,567.89, 1 gives 1234567.89, 2
// gives 1.234.567,89 and 3 gives 1234567,89. Ties go to the even digit, so 2.5 prints as 2 and
// 0.125 as 0.12. `%d` cuts toward zero and drops the sign of a zero result, and `%x` shows a
// negative number as 64-bit two's complement.
TEST(UtilPrintf, NumbersTextsAndSeparators) {
  js_test::expect_results({
      {"util.printf('%,0.2f', 1234567.891)", "1,234,567.89"},
      {"util.printf('%,2.2f', 1234567.891)", "1.234.567,89"},
      {"util.printf('%,3.2f', 1234567.891)", "1234567,89"},
      {"util.printf('%,1.2f', 1234567.891)", "1234567.89"},
      {"util.printf('%.2f', 1234567.891)", "1234567.89"},
      {"util.printf('%d', -3.7)", "-3"},
      {"util.printf('%d', -0.5)", "0"},
      {"util.printf('%+d', 5)", "+5"},
      {"util.printf('% d', 5)", " 5"},
      {"util.printf('%05.1f', -2.25)", "-02.2"},
      {"util.printf('%.2f', 0.125)", "0.12"},
      {"util.printf('%.0f', 2.5)", "2"},
      {"util.printf('%f', 1)", "1.000000"},
      {"util.printf('%5s', 'ab')", "   ab"},
      {"util.printf('%.1s', 'xyz')", "x"},
      {"util.printf('%x', 255)", "FF"},
      {"util.printf('%x', -1)", "FFFFFFFFFFFFFFFF"},
      {"util.printf('%x')", "0"},
      {"util.printf('%d')", "NaN"},
      {"util.printf('%s')", ""},
      {"util.printf('a%', 'b')", "ab"},
      {"util.printf('%,d', 5)", "5"},
      {"util.printf('100%% %s', 'sure')", "100% sure"},
      {"util.printf('%d', 1/0)", "inf"},
      {"util.printf('')", ""},
      {"util.printf('%4096s', 'x').length", "4096"},
      {"util.printf.length + ' ' + util.printd.length + ' ' + util.printx.length", "1 2 2"},
  });
}

// Both limits are inclusive: 4096 and 1048576 pass, one more throws. An exception from the
// argument's own `valueOf` reaches the script unchanged.
TEST(UtilPrintf, WidthAndOutputLimits) {
  js_test::expect_results({
      {"util.printf('%4097s', 'x')",
       "error: TypeError: util.printf width or precision exceeds 4096"},
      {"util.printf('%.4097f', 1)",
       "error: TypeError: util.printf width or precision exceeds 4096"},
      {"util.printf('%s%s', 'x'.repeat(1048576), 'y')",
       "error: TypeError: util.printf output exceeds 1048576 bytes"},
      {"util.printf('%s', 'x'.repeat(1048576)).length", "1048576"},
      {"util.printf('%d', {valueOf() { throw new RangeError('v') }})", "error: RangeError: v"},
  });
}

class UtilPrintd : public ::testing::Test {
 protected:
  // Every run of this process shares the engine's idea of local time: it is told that the
  // zone changed, whatever an earlier run of the process read.
  static void SetUpTestSuite() {
    // The 1 overwrites a TZ already set in the environment, so results don't depend on the
    // machine.
    setenv("TZ", "America/Sao_Paulo", 1);
    // The engine starts with the first run; telling it of the zone before then finds no
    // engine (this suite may run alone in its process).
    (void)js_test::run_script("0");
    JS::ResetTimeZone();
  }
};

TEST_F(UtilPrintd, FormatsInTheDatesLocalTime) {
  // JavaScript months count from 0, so this is 2 January. The zone is three hours behind UTC,
  // hence noon UTC in the last case prints as 090000.
  const std::string date = "var d = new Date(2024, 0, 2, 3, 4, 5); ";
  js_test::expect_results({
      {date + "util.printd(0, d)", "D:20240102030405"},
      {date + "util.printd(1, d)", "2024.01.02 03:04:05"},
      {date + "util.printd(2, d)", "1/2/24 3:04:05 am"},
      {date + "util.printd('mmmm d, yyyy', d)", "January 2, 2024"},
      {date + "util.printd('ddd', d)", "Tue"},
      {date + "util.printd('dddd mmm yy', d)", "Tuesday Jan 24"},
      {date + "util.printd('1', d)", "1"},
      {date + "util.printd('\\\\m m \\\\', d)", "m 1 \\"},
      {"util.printd('tt h', new Date(2024, 0, 2, 15, 0, 0))", "pm 3"},
      {"util.printd('hh t', new Date(2024, 0, 2, 0, 30, 0))", "12 a"},
      {"util.printd('yyyy', new Date(999, 0, 2))", "0999"},
      {"util.printd(0, new Date(NaN))", "error: TypeError: invalid date"},
      {"util.printd(0, '2024-01-02')", "error: TypeError: util.printd needs a Date"},
      {"util.printd('', {getFullYear() { return 1 }})",
       "error: TypeError: util.printd needs a Date"},
      {"util.printd(0, new Date(Date.UTC(2024, 6, 1, 12)))", "D:20240701090000"},
  });
}

// Mask characters skip input that doesn't fit: '>AAA' over a1b2c3 passes the digits by and gives
// ABC. A `*` takes all the remaining input, and upper-casing may lengthen the text, as with the
// sharp s that becomes SS.
TEST(UtilPrintx, Masks) {
  js_test::expect_results({
      {"util.printx('(999) 999-9999', '5551234567')", "(555) 123-4567"},
      {"util.printx('>AAA', 'a1b2c3')", "ABC"},
      {"util.printx('99', 'a')", ""},
      {"util.printx('\\\\*?', 'xy')", "*x"},
      {"util.printx('>*', 'stra\\u00dfe')", "STRASSE"},
      {"util.printx('<X=X', '\\u00c9\\u00c9')", "\xC3\xA9\xC3\x89"},
      {"util.printx('XXX', '-\\u0663a')",
       "\xD9\xA3"
       "a"},
      {"util.printx('??*', 'abcdef')", "abcdef"},
      {"util.printx('9?', '12345')", "12"},
  });
}

}  // namespace
