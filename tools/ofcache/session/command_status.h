// What a command of the script host answers when its command line is not one of its forms: the
// host then prints the usage and ends with status 2.
#pragma once

namespace ofc {

inline constexpr int kUsageError = -1;

}  // namespace ofc
