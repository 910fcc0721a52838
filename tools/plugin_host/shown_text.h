// Text from outside (a camera's answer, or the library's message that quotes one) as
// plugin-host prints it: on one line, with nothing in it that a terminal would act on.
#pragma once

#include <string>

namespace plugin_host {

/**
 * The text with line breaks, tabs and other control characters (escape sequences and NUL
 * included) as C escapes (\n, \x1B, \x00), a byte that is no UTF-8 as \xNN and a backslash
 * doubled; a text beyond a couple of thousand bytes is cut there, and the line says how much
 * was left out.
 */
std::string escaped(const std::string& text);

/** The same in double quotes, a quote in it escaped too. */
std::string quoted(const std::string& text);

/** Whether escaped() would change anything but a backslash: the text is not fit to print. */
bool needsEscapes(const std::string& text);

} // namespace plugin_host
