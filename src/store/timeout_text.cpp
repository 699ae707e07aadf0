/*
 * Turns a local time and a seconds count into an item's stored timeout text, and compares that
 * text with now's to tell whether a local item lives.
 */
#include "store/timeout_text.h"

namespace ofc {

std::string timeoutText(const LocalTime& now, long long lSecond) {
  if (lSecond == 0) {
    LocalTime later = now;
    later.year += 99;
    return formatStamp(later);
  }
  if (lSecond < 0) return formatStamp(now);
  return formatStamp(addSeconds(now, lSecond));
}

bool isAlive(const Flavour& flavour, const std::string& nowText, const std::string& timeout) {
  const int order = nowText.compare(timeout);
  return flavour.aliveAtTimeout ? order <= 0 : order < 0;
}

}  // namespace ofc
