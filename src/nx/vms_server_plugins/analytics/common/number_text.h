// Numbers read from texts that come from outside (camera answers and XML, device URLs, host
// values) without exceptions and independent of the process locale. The readers differ in
// what their callers need: whether blanks may lead, and what an unreadable or out-of-range
// text gives.
#pragma once

#include <string_view>

namespace nx::vms_server_plugins::analytics {

/** The text from its first character that is not C white space (" \t\n\v\f\r"). */
std::string_view skipLeadingBlanks(std::string_view text);

/**
 * The integer at the very start of the text: an optional '+' or '-', then decimal digits;
 * reading stops at the first other character. False, with `value` untouched, when no digits
 * stand there or the number does not fit in an int.
 */
bool readLeadingInt(std::string_view text, int& value);

/**
 * The decimal number at the very start of the text (an optional sign, digits with an optional
 * point and exponent); reading stops at the first other character. False, with `value`
 * untouched, when there is none or it is not a finite float.
 */
bool readLeadingFloat(std::string_view text, float& value);

/** The same in double precision, for values that go back to the camera as the camera gave them. */
bool readLeadingDouble(std::string_view text, double& value);

/**
 * The number as formatted stream input (`>>` into a float, classic locale) reads it, without a
 * stream: leading blanks skipped, then the longest run that fits a decimal number (sign, digits,
 * one point, an exponent after a digit); 0 when that run is no whole number ("-", "1e", "abc",
 * "inf"), the largest float of its sign beyond the range of float, 0 below it. False, with
 * `value` untouched, for a text of blanks only.
 */
bool readFormattedFloat(std::string_view text, float& value);

/**
 * A decimal integer as strtol reads it (leading blanks, an optional sign, digits up to the
 * first other character), 0 for a null text or one without digits. Numbers beyond the range
 * of int stop at its limits instead of wrapping around.
 */
int readSaturatedInt(const char* text);

/**
 * A decimal number as atof reads it (leading blanks, the longest leading number), but 0 for a
 * null text, a text without a number, and a value that is not a finite float ("inf", "nan",
 * "1e999"): a camera's text must never turn into an infinite box or confidence.
 */
float readDecimal(const char* text);

/** readDecimal's number cut to an integer; values beyond the range of int stop at its limits. */
int readDecimalAsInt(const char* text);

} // namespace nx::vms_server_plugins::analytics
