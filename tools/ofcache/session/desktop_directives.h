// The script host's directives for its fake desktop (--fake-desktop): they put registry values,
// processes, windows, files, the system volume and network adapters on the desktop, and read
// back the program starts and command messages the plug-in asked for.
//   ["#registry", "HKLM"|"HKCU", KEY, NAME, VALUE]   ["#process", NAME]   ["#wow64", BOOL]
//   ["#window", HANDLE, TITLE]   ["#file", PATH]   ["#volume", SYSTEM_DIRECTORY, LABEL, SERIAL]
//   ["#adapters", [[LANA, "XX-XX-XX-XX-XX-XX"], ...]]
//   ["#launches"]: [{"verb", "file", "parameters", "directory", "show"} | {"winExec", "show"}]
//   ["#messages"]: [{"window", "dwData", "cbData", "text"}], text being the UTF-16 text up to
//   its first zero
// The two readers answer what happened since they were last asked.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/fakes/fake_desktop.h"

namespace ofc {

// False when name is none of these directives. Bad arguments throw std::invalid_argument.
bool handleDesktopDirective(FakeDesktop& desktop, const std::string& name,
                            const nlohmann::ordered_json& args, nlohmann::ordered_json& result);

}  // namespace ofc
