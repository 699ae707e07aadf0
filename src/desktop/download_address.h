// Where users download Zabrenta when the booking program is missing: the web page that the
// NPAPI flavour's booking questions name and open. One setting, here only.
#pragma once

namespace ofc {

inline constexpr const char* kZabrentaDownloadAddress =
    "https://www.quorvane.com/zabrenta/download";

}  // namespace ofc
