// Text from outside (a camera's answer, or the library's message that quotes one) as
// plugin-host prints it: on one line, with nothing in it that a terminal would act on.
#pragma once

#include <cstddef>
#include <string>

namespace plugin_host {

/** Of a text, the bytes shown at most; the line tells how many more were left out. */
constexpr size_t kShownBytes = 2000;

/**
 * The text with line breaks, tabs and other control characters (escape sequences and NUL
 * included) as C escapes (\n, \x1B, \x00), a byte that is no UTF-8 as \xNN and a backslash
 * doubled; a text beyond kShownBytes is cut there, and the line says how much was left out.
 */
std::string escaped(const std::string& text);

/**
 * The same in double quotes, a quote in it escaped too. `moreBytes`: the text is the start of
 * one that had that many bytes more, which count as left out.
 */
std::string quoted(const std::string& text, size_t moreBytes = 0);

/** Whether escaped() would change anything but a backslash: the text is not fit to print. */
bool needsEscapes(const std::string& text);

} // namespace plugin_host
