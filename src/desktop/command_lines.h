// The texts the companion operations hand to the system's program starts: the booking command
// line, arguments quoted so that page text stays one argument, and the check that keeps page
// text that is no web address away from the shell.
#pragma once

#include <string>

namespace ofc {

// "Booking###%s###%s###%s" filled with the three texts.
std::string bookingCommandLine(const std::string& strBusinessType,
                               const std::string& strTransportType,
                               const std::string& strBookingData);

// The text as one argument of a command line: unchanged when it is not empty and holds no
// blank or double quote; otherwise in double quotes, with quotes and the backslashes before them
// escaped as the system's argument parser expects, so that the started program reads exactly
// the text as one argument.
std::string quoteArgument(const std::string& text);

// An "http://" or "https://" address (scheme in any case) without blanks, double quotes or
// control characters: the shell opens it in the browser and nothing else.
bool isWebAddress(const std::string& text);

}  // namespace ofc
