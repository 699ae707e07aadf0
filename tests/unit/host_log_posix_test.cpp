// Four host processes of both flavours append to one diagnostic log at once, through its move at
// 1 MiB: every line arrives whole, starting with its time, in one of the two files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "store/diagnostic_log.h"
#include "test_support.h"

namespace ofc::test {
namespace {

namespace fs = std::filesystem;

std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Starts `ofcache` with standard input from a file and standard output discarded.
pid_t startHost(const std::vector<std::string>& args, const std::string& inputPath) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int input = open(inputPath.c_str(), O_RDONLY);
    const int output = open("/dev/null", O_WRONLY);
    dup2(input, 0);
    dup2(output, 1);
    std::vector<std::string> copies = args;
    std::string binary = OFCACHE_BINARY;
    std::vector<char*> argv = {binary.data()};
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(HostLogTest, FourProcessesAppendWholeLinesThroughTheMove) {
  TempFolder folder;
  const std::string store = folder.path() + "store";
  ASSERT_EQ(waitFor(startHost({"init", store}, "/dev/null")), 0);
  {
    std::ofstream ini(store + "/ofcache.ini");
    ini << "[log]\nlevel=error\n";
  }
  // Each call misses, and each miss is one line of about 90 bytes: 12,800 lines cross 1 MiB once
  // and stay below 2 MiB, so every line is in ofcache.log.1 or ofcache.log.
  constexpr int kCallsPerProcess = 3200;
  const std::string calls = folder.path() + "calls";
  {
    std::ofstream lines(calls);
    for (int i = 0; i < kCallsPerProcess; ++i)
      lines << R"(["getItem", "missing", false])"
            << "\n";
  }
  std::vector<pid_t> hosts;
  for (const char* flavour : {"activex", "npapi", "activex", "npapi"}) {
    hosts.push_back(
        startHost({"run", "--store", store, "--flavour", flavour, "--domain", "a.com"}, calls));
  }
  for (const pid_t host : hosts) EXPECT_EQ(waitFor(host), 0);

  const std::string moved = fileText(store + "/" + kMovedLogFileName);
  const std::string current = fileText(store + "/" + kLogFileName);
  ASSERT_GE(moved.size(), static_cast<size_t>(kLogLimitBytes)) << "the log was not moved";
  EXPECT_LT(current.size(), static_cast<size_t>(kLogLimitBytes));
  ASSERT_EQ(moved.back(), '\n');
  ASSERT_EQ(current.back(), '\n');

  // Every line whole: its time, process, flavour, domain, event and figures. Each call's miss is
  // one line (a process that meets another's lock may log its wait too).
  const std::regex whole(
      R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})\t(\d+)\t(activex|npapi)\ta\.com\t([a-z-]+)\t)"
      R"(([^\t]+)(\t[^\t]+)*)");
  std::map<std::string, int> linesByProcess;
  for (const std::string* text : {&moved, &current}) {
    size_t start = 0;
    for (size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = text->substr(start, end - start);
      std::smatch fields;
      if (!std::regex_match(line, fields, whole)) {
        ADD_FAILURE() << "not a whole line: " << line;
        continue;
      }
      if (fields[4] == "method-failed" && fields[5] == "getItem") ++linesByProcess[fields[2].str()];
    }
  }
  ASSERT_EQ(linesByProcess.size(), hosts.size());
  for (const auto& [process, count] : linesByProcess) {
    EXPECT_EQ(count, kCallsPerProcess) << "process " << process;
  }
}

}  // namespace
}  // namespace ofc::test
