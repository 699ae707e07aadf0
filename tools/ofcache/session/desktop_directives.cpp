/*
 * Applies the fake-desktop directive lines to a FakeDesktop. handleDesktopDirective checks each
 * directive's argument shapes through expect, which throws std::invalid_argument naming the
 * directive and its expected form. It then calls the matching setter on the desktop. The two
 * readers, #launches and #messages, take the recorded items out of the desktop and build JSON
 * arrays in result. A name it does not know returns false and leaves result untouched, so the
 * caller can try its other directives.
 */
#include "desktop_directives.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "platform/code_pages.h"

namespace ofc {
namespace {

using Json = nlohmann::ordered_json;

void expect(bool condition, const std::string& name, const char* form) {
  if (!condition) throw std::invalid_argument(name + " takes " + form);
}

AdapterAddress parseAddress(const std::string& text, const std::string& name) {
  AdapterAddress address{};
  unsigned bytes[6];
  char end = '\0';
  // The trailing %c catches any text after the sixth byte: "00-1A-2B-3C-4D-5E" reads 6 fields, and
  // "00-1A-2B-3C-4D-5E!" reads 7 and is refused. %2x takes one or two hex digits, so "0-1-2-3-4-5"
  // is also accepted.
  const int read = std::sscanf(text.c_str(), "%2x-%2x-%2x-%2x-%2x-%2x%c", &bytes[0], &bytes[1],
                               &bytes[2], &bytes[3], &bytes[4], &bytes[5], &end);
  expect(read == 6, name, "addresses as \"XX-XX-XX-XX-XX-XX\"");
  // Each value fits in a byte because %2x reads at most two hex digits.
  for (size_t i = 0; i < address.size(); ++i) address[i] = static_cast<uint8_t>(bytes[i]);
  return address;
}

// The UTF-16LE text at the start of the bytes, up to its first zero unit.
std::string recordText(const std::string& bytes) {
  std::u16string text;
  // Units are built from little-endian byte pairs. An odd trailing byte is ignored, and with no
  // zero unit the whole even-length part is taken. For example, the bytes 'A',0,'B',0,0,0 give
  // "AB".
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (unit == 0) break;
    text += unit;
  }
  return utf16ToUtf8(text);
}

Json launchJson(const RecordedLaunch& launch) {
  Json out;
  // A WinExec launch carries only its command line and show value. Any other launch is read as a
  // shell launch, where a missing verb or directory becomes JSON null.
  if (launch.kind == RecordedLaunch::Kind::WinExec) {
    out["winExec"] = launch.commandLine;
    out["show"] = launch.show;
    return out;
  }
  out["verb"] = launch.shell.verb ? Json(*launch.shell.verb) : Json();
  out["file"] = launch.shell.file;
  out["parameters"] = launch.shell.parameters;
  out["directory"] = launch.shell.directory ? Json(*launch.shell.directory) : Json();
  out["show"] = launch.shell.show;
  return out;
}

}  // namespace

bool handleDesktopDirective(FakeDesktop& desktop, const std::string& name, const Json& args,
                            Json& result) {
  if (name == "#registry") {
    expect(args.size() == 4 && args[0].is_string() && args[1].is_string() && args[2].is_string() &&
               args[3].is_string(),
           name, "a root (HKLM or HKCU), a key, a value name and a value");
    const std::string root = args[0].get<std::string>();
    expect(root == "HKLM" || root == "HKCU", name, "HKLM or HKCU");
    desktop.setRegistryValue(
        root == "HKLM" ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser,
        args[1].get<std::string>(), args[2].get<std::string>(), args[3].get<std::string>());
  } else if (name == "#process") {
    expect(args.size() == 1 && args[0].is_string(), name, "an executable name");
    desktop.addProcess(args[0].get<std::string>());
  } else if (name == "#wow64") {
    expect(args.size() == 1 && args[0].is_boolean(), name, "true or false");
    desktop.setWow64(args[0].get<bool>());
  } else if (name == "#window") {
    // Non-negative JSON integers parse as unsigned ones; read as signed, the largest would wrap.
    expect(args.size() == 2 && args[0].is_number_integer() && args[1].is_string() &&
               (args[0].is_number_unsigned() ? args[0].get<uint64_t>() <= INT32_MAX
                                             : args[0].get<int64_t>() >= INT32_MIN),
           name, "a 32-bit handle and a title");
    // The check above has already kept the value within the signed 32-bit range, so it can be
    // converted here.
    desktop.addWindow(args[0].get<WindowHandle>(), args[1].get<std::string>());
  } else if (name == "#file") {
    expect(args.size() == 1 && args[0].is_string(), name, "a path");
    desktop.addFile(args[0].get<std::string>());
  } else if (name == "#volume") {
    // The serial must be a non-negative integer no larger than UINT32_MAX, so the get<uint32_t>
    // below cannot truncate it.
    expect(args.size() == 3 && args[0].is_string() && args[1].is_string() &&
               args[2].is_number_unsigned() && args[2].get<uint64_t>() <= UINT32_MAX,
           name, "the system directory, the volume name and a 32-bit serial number");
    const std::string directory = args[0].get<std::string>();
    // Without this check, substr(0, 1) would give "" and the volume root would be just ":\".
    expect(!directory.empty(), name, "a system directory");
    desktop.setSystemDirectory(directory);
    // The volume root is the directory's first character followed by ":\". For example,
    // "C:\Windows\System32" gives "C:\".
    desktop.setVolume(directory.substr(0, 1) + ":\\", args[1].get<std::string>(),
                      args[2].get<uint32_t>());
  } else if (name == "#adapters") {
    expect(args.size() == 1 && args[0].is_array(), name, "a list of [LANA, address]");
    std::vector<uint8_t> lanas;
    for (const Json& adapter : args[0]) {
      expect(adapter.is_array() && adapter.size() == 2 && adapter[0].is_number_unsigned() &&
                 adapter[0].get<uint64_t>() <= 255 && adapter[1].is_string(),
             name, "a list of [LANA, address]");
      const auto lana = adapter[0].get<uint8_t>();
      // Each listed adapter is set with kNetBiosOk for both status arguments and with its parsed
      // address.
      desktop.setAdapter(lana, kNetBiosOk, kNetBiosOk,
                         parseAddress(adapter[1].get<std::string>(), name));
      lanas.push_back(lana);
    }
    // The enumeration lists the LANAs in the order given, duplicates included. An empty list gives
    // an enumeration with no adapters.
    desktop.setLanaEnumeration(kNetBiosOk, lanas);
  } else if (name == "#launches") {
    expect(args.empty(), name, "no arguments");
    // result is made an empty array first, so a reader with nothing recorded answers [] rather
    // than null.
    result = Json::array();
    for (const RecordedLaunch& launch : desktop.takeLaunches())
      result.push_back(launchJson(launch));
  } else if (name == "#messages") {
    expect(args.empty(), name, "no arguments");
    result = Json::array();
    for (const RecordedCopyData& message : desktop.takeCopyData()) {
      Json out;
      out["window"] = message.window;
      out["dwData"] = message.dwData;
      // cbData is the full byte count of the message. It can exceed the text's length when the
      // bytes hold a zero unit or an odd trailing byte.
      out["cbData"] = message.bytes.size();
      out["text"] = recordText(message.bytes);
      result.push_back(out);
    }
  } else {
    // Unknown names fall through so the caller can try its other directives.
    return false;
  }
  return true;
}

}  // namespace ofc
