/*
 * Derives a machine serial from the system volume's serial number and reads the first network
 * adapter's address through NetBIOS. The volume serial is digit-reversed, extended with
 * kSerialConstant and cut to a work text. That text's digits pick a multiplier and are read as
 * five five-digit groups. The two getters also write diagnostic lines to the platform's output as
 * ANSI text.
 */
#include "desktop/machine_identity.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

namespace ofc {
namespace {

constexpr size_t kGroupChars = 5;
constexpr int kGroups = 5;

int digitValue(char c) {
  // Non-digits count as 0.
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

// The digit at a position of the work text; outside it reads as 0.
int digitAt(std::string_view workText, size_t position) {
  return position < workText.size() ? digitValue(workText[position]) : 0;
}

bool isBlank(char c) {
  // The same blanks as isspace in the C locale: space, tab, newline, vertical tab, form feed and
  // carriage return.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// UTF-8 text in the ANSI code page, as the product's narrow output shows it.
std::string ansiText(const Platform& platform, std::string_view utf8) {
  return platform.codePages->fromUtf16(utf8ToUtf16(utf8), kAnsiCodePage);
}

}  // namespace

int32_t reverseDigitsToInt(std::string_view text) {
  // Parsing the reversed text reads the number from its end, so trailing blanks are skipped and a
  // trailing sign is read: "120" gives 21 and "12-" gives -21.
  const std::string reversed(text.rbegin(), text.rend());
  size_t i = 0;
  while (i < reversed.size() && isBlank(reversed[i])) ++i;
  bool negative = false;
  if (i < reversed.size() && (reversed[i] == '+' || reversed[i] == '-')) {
    negative = reversed[i] == '-';
    ++i;
  }
  // Accumulated as a magnitude in 64 bits and saturated at once, so no digit count overflows.
  const int64_t limit = negative ? -int64_t{std::numeric_limits<int32_t>::min()}
                                 : int64_t{std::numeric_limits<int32_t>::max()};
  int64_t magnitude = 0;
  for (; i < reversed.size() && reversed[i] >= '0' && reversed[i] <= '9'; ++i) {
    // Saturates at the limit: reversing "9999999999" gives 2147483647.
    magnitude = std::min(limit, magnitude * 10 + (reversed[i] - '0'));
  }
  // -2147483648 is reachable, because the negative limit 2147483648 negates to a value that fits
  // int32_t.
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::string serialWorkText(uint32_t volumeSerial) {
  // A large serial can saturate: 4294967295 reverses to 5927694924, which becomes 2147483647.
  const int32_t reversed = reverseDigitsToInt(std::to_string(volumeSerial));
  // kSerialConstant is appended after the reversed digits, and substr keeps at most
  // kSerialWorkChars characters.
  return (std::to_string(reversed) + kSerialConstant).substr(0, kSerialWorkChars);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): each caller names both in one table row
int32_t serialGroup(std::string_view workText, int32_t multiplier, int index) {
  // An index outside 0 to 4 gives 0.
  if (index < 0 || index >= kGroups) return 0;
  int32_t value = 0;
  for (size_t i = 0; i < kGroupChars; ++i) {
    // Group index reads positions index*5 to index*5+4, so group 2 reads positions 10 to 14;
    // positions past the text read as 0.
    value = value * 10 + digitAt(workText, static_cast<size_t>(index) * kGroupChars + i);
  }
  // The largest result is 99999 × 9, well inside int32_t.
  return value * multiplier;
}

std::string machineSerial(uint32_t volumeSerial) {
  const std::string work = serialWorkText(volumeSerial);
  const int a = digitAt(work, 0);
  const int b = digitAt(work, 11);
  const int c = digitAt(work, 23);
  // d is the digit at position a-1; a leading 0 makes d 0.
  const int d = a > 0 ? digitAt(work, static_cast<size_t>(a - 1)) : 0;
  // The integer average of four digits, from 0 to 9; digits 3, 5, 7 and 1 give 16/4 = 4.
  const int32_t multiplier = (a + b + c + d) / 4;
  char text[64];
  std::snprintf(text, sizeof text, "%" PRIu32 "-%" PRId32 "-%" PRId32 "-%" PRId32 "-%" PRId32,
                static_cast<uint32_t>(serialGroup(work, multiplier, 0)),
                serialGroup(work, multiplier, 1), serialGroup(work, multiplier, 2),
                serialGroup(work, multiplier, 3), serialGroup(work, multiplier, 4));
  return text;
}

std::string getSerialNumber(const Platform& platform) {
  const std::string systemDirectory = platform.volumes->systemDirectory();
  if (systemDirectory.empty()) return std::string();
  // The drive root comes from the first character of the system directory; a directory starting
  // with C gives "C:\".
  const std::string root = systemDirectory.substr(0, 1) + ":\\";
  std::string name;
  uint32_t serial = 0;
  if (!platform.volumes->volumeInformation(root, name, serial)) return std::string();
  platform.output->write(ansiText(platform, "c盘的卷标：" + name + "\n "));
  platform.output->write(ansiText(platform, "c盘的序列号：" + std::to_string(serial) + "\n "));
  return machineSerial(serial);
}

int readAdapterAddress(NetBios& netbios, std::string& out) {
  out.clear();
  std::vector<uint8_t> lanas;
  const uint8_t enumerated = netbios.enumerateLanas(lanas);
  // The caller gets the first failing NetBIOS status, and 0 only after the address is written.
  if (enumerated != kNetBiosOk) return enumerated;
  uint8_t reset = kNetBiosOk;
  // LANAs are reset in order until one succeeds; when none does, the last failure is returned.
  for (const uint8_t lana : lanas) {
    reset = netbios.resetLana(lana);
    if (reset == kNetBiosOk) break;
  }
  if (reset != kNetBiosOk) return reset;
  // With nothing enumerated the zeroed enumeration buffer still names LANA 0.
  const uint8_t first = lanas.empty() ? 0 : lanas.front();
  AdapterAddress address{};
  // The status is always asked of the first LANA, even when a later one was the one reset.
  const uint8_t status = netbios.adapterStatus(first, address);
  if (status != kNetBiosOk) return status;
  char text[32];
  // Six bytes as upper-case hex pairs joined by dashes, such as 00-1A-2B-3C-4D-5E.
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", address[0], address[1],
                address[2], address[3], address[4], address[5]);
  out = text;
  return 0;
}

std::string getMacNumber(const Platform& platform, bool diagnosticLine) {
  std::string address;
  // The status is dropped: on any failure the address stays empty, and that empty text is shown
  // and returned.
  readAdapterAddress(*platform.netbios, address);
  if (diagnosticLine) {
    platform.output->write(ansiText(platform, "The Mac Address is : " + address + "   \n"));
  }
  return address;
}

}  // namespace ofc
