// Machine identity: the machine serial derived from the volume serial number of the system
// drive, and the hardware address of a network adapter. Both flavours compute the same texts.
// The lines the computations write to standard output go through the platform, as ANSI text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace ofc {

// The 25 digits that follow the reversed serial in the work text.
inline constexpr const char* kSerialConstant = "8170395264018375926401837";
constexpr size_t kSerialWorkChars = 25;

// The text reversed, then read as a signed 32-bit decimal number the way strtol reads it:
// leading blanks and zeros skipped, an optional sign, digits up to the first other character,
// saturating at the 32-bit limits; 0 when no digit follows.
int32_t reverseDigitsToInt(std::string_view text);

// The work text of a volume serial: "%ld" of the reversed serial followed by the constant, cut
// to its first 25 characters.
std::string serialWorkText(uint32_t volumeSerial);

// The five characters at 5 * index of the work text read as a decimal number, times the
// multiplier; 0 for an index outside 0..4.
int32_t serialGroup(std::string_view workText, int32_t multiplier, int index);

// The machine serial of a volume serial, "%lu-%ld-%ld-%ld-%ld". The multiplier is the quarter of
// the digits at positions 0, 11 and 23 and at the 1-based position named by the first digit;
// when the first digit is 0 it names no position, and that term counts as 0.
std::string machineSerial(uint32_t volumeSerial);

// getSerialNumber: reads the volume information of the system drive, writes the two diagnostic
// lines and answers the machine serial; empty text (and no lines) when the volume information
// cannot be read.
std::string getSerialNumber(const Platform& platform);

// The NetBIOS sequence: enumerate, reset the LANAs until one succeeds, ask the adapter status of
// the first enumerated LANA. 0 with "%02X-%02X-%02X-%02X-%02X-%02X" in out, or the return code of
// the step that failed with out empty.
int readAdapterAddress(NetBios& netbios, std::string& out);

// getMacNumber: the adapter address text, or empty text when it cannot be read. With
// diagnosticLine (the ActiveX flavour) it also writes "The Mac Address is : %s   \n".
std::string getMacNumber(const Platform& platform, bool diagnosticLine);

}  // namespace ofc
