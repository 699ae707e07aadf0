// Fuzz target: the method layer of both flavours. Each input chooses a flavour, how much of the
// companion programs' desktop is there, and up to eight calls: for the NPAPI object, any member
// name (or DoMain) with up to six script values of any type; for the ActiveX control, a member of
// its table with arguments of the types it declares, as the automation layer would hand them
// over. Between calls the clock may move. Each input starts from an empty store on a fake
// platform, so a finding replays alone.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_process.h"
#include "script/control_members.h"
#include "script/npapi_members.h"

namespace ofc {
namespace {

constexpr int kMaxCalls = 8;
constexpr size_t kMaxTextBytes = 1200;  // past the 255-byte limit where long values are pieced
constexpr WindowHandle kMessengerWindow = 42;

const char* const kUninstallKey = "software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Some of the companion programs' desktop: the messenger, its main.ini and window, and
// uninstall entries of the products whose programs the desktop methods start.
void setUpDesktop(fuzz::FuzzProcess& p, FuzzedDataProvider& input) {
  FakeDesktop& desktop = p.desktop();
  const unsigned parts = input.ConsumeIntegral<uint8_t>();
  if (parts & 1) desktop.addProcess("wendtalk.exe");
  if (parts & 2) desktop.addWindow(kMessengerWindow, input.ConsumeRandomLengthString(40));
  if (parts & 4) {
    const std::string folder =
        p.process().platform().folders->documentsFolder() + "/Quorvane/Wendmark/";
    IniFiles& ini = *p.process().platform().ini;
    // Best effort: an entry that cannot be written is one more desktop to try.
    ini.writeString("Config", "UserId", input.ConsumeRandomLengthString(20), folder + "main.ini");
    ini.writeString("Config", "Hwnd", std::to_string(kMessengerWindow), folder + "main.ini");
    ini.writeString("Config", "ImHwnd", input.ConsumeRandomLengthString(12), folder + "main.ini");
  }
  if (parts & 8) {
    for (const char* product : {"Zabrenta 2012", "Dremlock"}) {
      desktop.setRegistryValue(RegistryRoot::LocalMachine, std::string(kUninstallKey) + product,
                               "UninstallString",
                               "C:\\Programs\\" + std::string(product) + "\\uninst.exe");
      desktop.addFile("C:\\Programs\\" + std::string(product) + "\\uninst.exe");
      desktop.addFile("C:\\Programs\\" + std::string(product) + "\\Wendmark.exe");
      desktop.addFile("C:\\Programs\\" + std::string(product) + "\\Hubrunner.exe");
    }
  }
  if (parts & 16) desktop.setWow64(true);
}

double anyDouble(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0:
      return std::numeric_limits<double>::quiet_NaN();
    case 1:
      return input.ConsumeBool() ? HUGE_VAL : -HUGE_VAL;
    case 2:
      return -1.0;
    case 3:
      return static_cast<double>(input.ConsumeIntegral<int64_t>());
    default:
      return input.ConsumeFloatingPoint<double>();
  }
}

// UTF-16 text as a BSTR may hold it: any code units, unpaired surrogates and NULs included.
std::u16string anyUtf16(FuzzedDataProvider& input) {
  const std::string bytes = input.ConsumeRandomLengthString(kMaxTextBytes);
  if (input.ConsumeBool()) return utf8ToUtf16(bytes);
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                  static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  return text;
}

ScriptValue anyScriptValue(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0:
      return ScriptValue();
    case 1: {
      ScriptValue null;
      null.type = ScriptValue::Type::Null;
      return null;
    }
    case 2:
      return ScriptValue::makeBool(input.ConsumeBool());
    case 3:
      return ScriptValue::makeInt(input.ConsumeIntegral<int32_t>());
    case 4:
      return ScriptValue::makeDouble(anyDouble(input));
    default:
      return ScriptValue::makeString(input.ConsumeRandomLengthString(kMaxTextBytes));
  }
}

void callNpapi(NpapiMethods& object, FuzzedDataProvider& input) {
  const std::vector<NpapiMember>& members = npapiMembers();
  const size_t pick = input.ConsumeIntegralInRange<size_t>(0, members.size() + 1);
  std::vector<ScriptValue> args(input.ConsumeIntegralInRange(0, 6));
  for (ScriptValue& arg : args) arg = anyScriptValue(input);
  ScriptValue result;
  if (pick < members.size()) {
    object.invoke(members[pick].name, args, result);
  } else if (pick == members.size()) {
    object.setProperty("DoMain", args.empty() ? ScriptValue() : args.front());
    object.getProperty("DoMain", result);
  } else {
    object.invoke(input.ConsumeRandomLengthString(20), args, result);
  }
}

ControlValue anyControlValue(ControlType type, FuzzedDataProvider& input) {
  switch (type) {
    case ControlType::Text:
      return anyUtf16(input);
    case ControlType::Boolean:
      return input.ConsumeBool();
    case ControlType::Integer:
      return input.ConsumeIntegral<int32_t>();
    case ControlType::None:
      break;
  }
  return std::monostate();
}

void callControl(ControlMethods& control, FuzzedDataProvider& input) {
  const std::vector<ControlMember>& members = controlMembers();
  const ControlMember& member =
      members[input.ConsumeIntegralInRange<size_t>(0, members.size() - 1)];
  if (member.property) {
    if (input.ConsumeBool()) member.put(control, anyControlValue(member.result, input));
    member.call(control, {});
    return;
  }
  ControlArgs args;
  for (const ControlType type : member.parameters) args.push_back(anyControlValue(type, input));
  member.call(control, args);
}

void run(fuzz::FuzzProcess& p, FuzzedDataProvider& input) {
  p.reset();
  setUpDesktop(p, input);
  const std::string domain = input.ConsumeRandomLengthString(300);
  std::unique_ptr<NpapiMethods> object;
  std::unique_ptr<ControlMethods> control;
  if (p.process().flavour().isNpapi()) {
    object = std::make_unique<NpapiMethods>(p.process(), domain);
  } else {
    control = std::make_unique<ControlMethods>(p.process());
    control->setDoMain(utf8ToUtf16(domain));
    // Without a window the control starts no heartbeat until RunPlugin.
    if (input.ConsumeBool()) control->onWindowCreated();
  }
  for (int i = 0; i < kMaxCalls && input.remaining_bytes() > 0; ++i) {
    if (input.ConsumeProbability<float>() < 0.2f) {
      p.clock().advance(input.ConsumeIntegralInRange<int64_t>(-86'400, 86'400 * 30));
    }
    if (object) {
      callNpapi(*object, input);
    } else {
      callControl(*control, input);
    }
    p.notices().take();
    p.desktop().takeLaunches();
    p.desktop().takeCopyData();
  }
}

}  // namespace
}  // namespace ofc

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ofc::fuzz::FuzzProcess activeX(ofc::Flavour::activeX());
  static ofc::fuzz::FuzzProcess npapi(ofc::Flavour::npapi());
  FuzzedDataProvider input(data, size);
  ofc::run(input.ConsumeBool() ? npapi : activeX, input);
  return 0;
}
