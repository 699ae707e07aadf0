// Pieces of the companion-program suites: plug-in objects of either flavour on a test process,
// the registry entries they read, and program starts and notices as comparable text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/fakes/fake_desktop.h"
#include "script/control_methods.h"
#include "script/npapi_methods.h"
#include "test_support.h"

namespace ofc::test {

inline constexpr const char* kUninstallKey =
    "software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr const char* kUninstallKey64 =
    "software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// A test process with the flavour's plug-in object on it (ActiveX: its window created, without a
// domain).
class DesktopHost {
 public:
  explicit DesktopHost(const Flavour& flavour) : p_(flavour) {
    if (flavour.isNpapi()) {
      methods_ = std::make_unique<NpapiMethods>(p_.process(), "");
    } else {
      control_ = std::make_unique<ControlMethods>(p_.process());
      control_->onWindowCreated();
    }
    p_.notices().take();
  }

  TestProcess& p() { return p_; }
  FakeDesktop& desktop() { return p_.desktop(); }
  ControlMethods& control() { return *control_; }
  NpapiMethods& methods() { return *methods_; }

  // An uninstall entry's value in HKEY_LOCAL_MACHINE.
  void uninstallEntry(const std::string& product, const char* valueName, const std::string& value,
                      bool wow6432Node = false) {
    desktop().setRegistryValue(RegistryRoot::LocalMachine,
                               (wow6432Node ? kUninstallKey64 : kUninstallKey) + product, valueName,
                               value);
  }

  // An NPAPI call: invoke must succeed; the result as the browser gets it.
  ScriptValue invoke(const std::string& name, const std::vector<ScriptValue>& args) {
    ScriptValue result;
    EXPECT_TRUE(methods_->invoke(name, args, result)) << name;
    return result;
  }

 private:
  TestProcess p_;
  std::unique_ptr<ControlMethods> control_;
  std::unique_ptr<NpapiMethods> methods_;
};

// "shell VERB FILE | PARAMETERS | DIRECTORY show N" or "winexec COMMAND show N", "-" for none.
inline std::string describeLaunch(const RecordedLaunch& launch) {
  if (launch.kind == RecordedLaunch::Kind::WinExec) {
    return "winexec " + launch.commandLine + " show " + std::to_string(launch.show);
  }
  const ShellLaunch& s = launch.shell;
  return "shell " + s.verb.value_or("-") + " " + s.file + " | " + s.parameters + " | " +
         s.directory.value_or("-") + " show " + std::to_string(s.show);
}

inline std::vector<std::string> launches(FakeDesktop& desktop) {
  std::vector<std::string> out;
  for (const RecordedLaunch& launch : desktop.takeLaunches()) out.push_back(describeLaunch(launch));
  return out;
}

// "TEXT | CAPTION | STYLE" of each notice shown since the last take.
inline std::vector<std::string> notices(TestProcess& p) {
  std::vector<std::string> out;
  for (const RecordedNotice& n : p.notices().take()) {
    out.push_back(n.text + " | " + n.caption.value_or("-") + " | " + std::to_string(n.style));
  }
  return out;
}

inline ScriptValue S(const std::string& text) {
  return ScriptValue::makeString(text);
}
inline ScriptValue I(int32_t value) {
  return ScriptValue::makeInt(value);
}
inline ScriptValue D(double value) {
  return ScriptValue::makeDouble(value);
}
inline ScriptValue B(bool value) {
  return ScriptValue::makeBool(value);
}

}  // namespace ofc::test
