// Fuzz target: the script host's line handling (ScriptHost::handleLine). Any bytes as a line,
// for a host of either flavour on a fake desktop and a fixed clock, must give exactly one answer
// line: a JSON object, without a line break, that says whether the call went through. The hosts
// live for the whole run, as a host serves one page session line after line; a finding may
// therefore need the lines before it to replay.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz_process.h"
#include "ofcache/session/prepared_folder.h"
#include "ofcache/session/script_host.h"

namespace ofc {
namespace {

void check(bool holds, const char* what, const std::string& answer) {
  if (!holds) {
    std::fprintf(stderr, "host answer %s: [%s]\n", what, answer.c_str());
    std::abort();
  }
}

std::unique_ptr<ScriptHost> makeHost(FlavourKind flavour, const std::string& store) {
  std::string error;
  if (!prepareDatabase(store, error)) {
    std::fprintf(stderr, "fuzz set-up: %s\n", error.c_str());
    std::abort();
  }
  HostOptions options;
  options.flavour = flavour;
  options.storeFolder = store;
  options.documentsFolder = store + "documents";
  options.domain = "example.com";
  // No window: the control keeps no heartbeat until a line calls RunPlugin.
  options.noWindow = true;
  options.clock = LocalTime{2017, 7, 28, 11, 14, 56};
  options.fakeDesktop = true;
  return std::make_unique<ScriptHost>(options);
}

}  // namespace
}  // namespace ofc

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ofc;
  static const fuzz::TempFolder folder;
  static const std::unique_ptr<ScriptHost> hosts[] = {
      makeHost(FlavourKind::ActiveX, folder.path() + "activex/"),
      makeHost(FlavourKind::Npapi, folder.path() + "npapi/")};
  if (size == 0) return 0;
  // The first byte picks the host; the rest is the line.
  ScriptHost& host = *hosts[data[0] & 1];
  const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string answer = host.handleLine(line);
  check(answer.find_first_of("\r\n") == std::string::npos, "spans lines", answer);
  const nlohmann::json parsed = nlohmann::json::parse(answer, nullptr, false);
  check(parsed.is_object(), "is no JSON object", answer);
  check(parsed.contains("ok") && parsed["ok"].is_boolean(), "has no ok", answer);
  return 0;
}
