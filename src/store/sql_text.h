// Building statement texts. Every statement is a printf-style format; text that goes between
// single quotes passes through sqlQuote first, so no key, value or domain can change a
// statement's shape. Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace ofc {

// The text with each single quote doubled, as SQLite's %q does.
std::string sqlQuote(std::string_view text);

// printf into a string of whatever length the arguments need.
std::string formatSql(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ofc
