// The `timeout` column: the expiry moment of a local item, or the write time of a session item,
// and the test of whether a local item is still alive. Thread-safe.
#pragma once

#include <string>

#include "platform/local_time.h"
#include "store/flavour.h"

namespace ofc {

// lSecond 0: 99 years on (only the year changes, so February 29 may stay February 29);
// negative: now; positive: now plus lSecond seconds.
std::string timeoutText(const LocalTime& now, long long lSecond);

// Texts of one fixed width compare as dates. ActiveX: alive while now sorts before the timeout;
// NPAPI: also at the timeout's own second.
bool isAlive(const Flavour& flavour, const std::string& nowText, const std::string& timeout);

}  // namespace ofc
