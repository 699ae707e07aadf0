// The booking program Hubrunner.exe of the product Zabrenta: started from its install location
// with a booking command line. The ActiveX flavour has one form; the NPAPI flavour also has
// forms that pick an edition of the product and ask the user to download a missing one, and two
// diagnostic forms. None of them answers anything: the method layer gives the results.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/companion.h"

namespace ofc {

constexpr const char* kBookingCaption = "温馨提示";

// Both flavours (NPAPI: three texts): the Zabrenta 2012 entry with the 64-bit choice,
// "Hubrunner.exe" appended to the install location as it is, started when the file exists.
void openBookingForm(const Companion& companion, const std::string& strBusinessType,
                     const std::string& strTransportType, const std::string& strBookingData);

// NPAPI, with an edition (0 standard, 1 personal, 2 enterprise; any other opens nothing): the
// edition's entry without the 64-bit choice, "\Hubrunner.exe" appended, started without an
// existence check. A missing entry asks whether to go to the vendor's download page.
void openBookingFormEdition(const Companion& companion, const std::string& strBusinessType,
                            const std::string& strTransportType, const std::string& strBookingData,
                            int32_t edition);

// NPAPI, with a download address and an edition: as openBookingFormEdition, but a missing entry
// asks whether to go to the page's download address, which is opened only when it is a web
// address.
void openBookingFormOrDownload(const Companion& companion, const std::string& strBusinessType,
                               const std::string& strTransportType,
                               const std::string& strBookingData,
                               const std::string& downloadAddress, int32_t edition);

// NPAPI diagnostic form with an integer: shows the sum of first and second (when given), then
// runs Hubrunner.exe with it from the folder of the HKEY_CURRENT_USER plug-in path
// "software\MozillaPlugins\@ZQK/ZQKA"; without that path nothing is shown or run after the first
// notice.
void openBookingFormSumCheck(const Companion& companion, int32_t first,
                             std::optional<int32_t> second);

// NPAPI diagnostic form with a double: starts Hubrunner.exe from the standard entry with
// "Booking###", then shows and runs two command lines; without the entry nothing is shown or run
// after the first notice.
void openBookingFormLaunchCheck(const Companion& companion);

}  // namespace ofc
