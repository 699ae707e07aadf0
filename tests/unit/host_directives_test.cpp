// The JSON-line directives as every session gets them: each line either reaches the session as
// one call with its checked arguments, or is refused as a bad line before the session sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofcache/session/directives.h"

namespace ofc {
namespace {

// Records what reached it, as text; knows "#mine" of its own.
class RecordingSession : public DirectiveSession {
 public:
  // instances decides what hasInstances reports, and the dispatcher checks it before instance
  // directives such as #use.
  explicit RecordingSession(bool instances) : instances_(instances) {}

  void advanceSeconds(int64_t seconds) override {
    calls.push_back("advance " + std::to_string(seconds));
  }
  void answerBoxesWith(int button) override { calls.push_back("answer " + std::to_string(button)); }
  void writeUpdateStatus(int status) override {
    calls.push_back("status " + std::to_string(status));
  }
  // Only "missing" fails, which gives the kNotOk outcome without a refusal.
  bool getProperty(const std::string& name, AnswerJson& result) override {
    calls.push_back("get " + name);
    result = "value";
    return name != "missing";
  }
  bool setProperty(const std::string& name, const AnswerJson& value) override {
    calls.push_back("set " + name + " " + value.dump());
    return true;
  }
  bool hasInstances() const override { return instances_; }
  AnswerJson invokeDefault(const AnswerJson& args, bool&) override {
    calls.push_back("default " + args.dump());
    return nullptr;
  }
  void newInstance(const ElementParameters& parameters) override {
    std::string text = "new";
    for (const auto& parameter : parameters) text += " " + parameter.first + "=" + parameter.second;
    calls.push_back(text);
  }
  void destroyInstance(std::optional<size_t> index) override {
    calls.push_back("destroy " + (index ? std::to_string(*index) : std::string("current")));
  }
  bool useInstance(size_t index) override {
    calls.push_back("use " + std::to_string(index));
    // Only index 1 succeeds, and a failing #use is turned into a refusal after the call has
    // reached the session.
    return index == 1;
  }
  // Names other than "#mine" return false, which the dispatcher turns into a refusal, as with
  // "#nonsense".
  bool otherDirective(const std::string& name, const AnswerJson&, AnswerJson& result) override {
    if (name != "#mine") return false;
    calls.push_back("mine");
    result = 7;
    return true;
  }

  std::vector<std::string> calls;

 private:
  bool instances_;
};

// kOk means ok came back true, kNotOk means the directive ran with ok false, and kRefused means
// BadLine was thrown.
enum Outcome { kOk, kNotOk, kRefused };

struct Case {
  const char* line;
  bool instances;
  const char* call;  // what reached the session, if anything
  Outcome outcome;
};

TEST(DirectivesTest, EachLineReachesTheSessionCheckedOrIsRefused) {
  for (const Case& c : {
           // A count beyond int64 is clamped to 9223372036854775807 rather than refused or
           // wrapped, while a fraction or a string is refused.
           Case{R"(["#advance", 61])", false, "advance 61", kOk},
           Case{R"(["#advance", -1])", false, "advance -1", kOk},
           Case{R"(["#advance", 1.5])", false, nullptr, kRefused},
           Case{R"(["#advance", "1"])", false, nullptr, kRefused},
           Case{R"(["#advance"])", false, nullptr, kRefused},
           Case{R"(["#advance", 18446744073709551615])", false, "advance 9223372036854775807", kOk},
           Case{R"(["#answer", 2])", false, "answer 2", kOk},
           Case{R"(["#answer", true])", false, nullptr, kRefused},
           Case{R"(["#status", 3])", true, "status 3", kOk},
           Case{R"(["#status"])", true, nullptr, kRefused},
           Case{R"(["#get", "DoMain"])", false, "get DoMain", kOk},
           Case{R"(["#get", "missing"])", false, "get missing", kNotOk},
           Case{R"(["#get", 1])", false, nullptr, kRefused},
           Case{R"(["#set", "DoMain", "a.example"])", false, R"(set DoMain "a.example")", kOk},
           Case{R"(["#set", "DoMain"])", false, nullptr, kRefused},
           Case{R"(["#default", 1, "x"])", true, R"(default [1,"x"])", kOk},
           Case{R"(["#default"])", false, nullptr, kRefused},
           Case{R"(["#new", {"DoMain": "b.example"}])", true, "new DoMain=b.example", kOk},
           Case{R"(["#new", {"DoMain": 1}])", true, nullptr, kRefused},
           Case{R"(["#new", {}])", false, nullptr, kRefused},
           Case{R"(["#destroy"])", true, "destroy current", kOk},
           Case{R"(["#destroy", 2])", true, "destroy 2", kOk},
           Case{R"(["#destroy", -2])", true, nullptr, kRefused},
           Case{R"(["#use", 1])", true, "use 1", kOk},
           Case{R"(["#use", 5])", true, "use 5", kRefused},
           Case{R"(["#use", 1])", false, nullptr, kRefused},
           Case{R"(["#mine"])", false, "mine", kOk},
           Case{R"(["#nonsense"])", true, nullptr, kRefused},
       }) {
    // A fresh session per case keeps calls limited to what this one line caused.
    RecordingSession session(c.instances);
    const CallLine line = parseCallLine(c.line);
    ASSERT_TRUE(isDirective(line.name)) << c.line;
    AnswerJson result;
    bool ok = false;
    bool refused = false;
    // A BadLine exception signals the refusal; ok is only compared when none was thrown.
    try {
      runDirective(session, line.name, line.args, result, ok);
    } catch (const BadLine&) {
      refused = true;
    }
    EXPECT_EQ(refused, c.outcome == kRefused) << c.line;
    // A refused line can still have reached the session, as "#use 5" shows, so the calls are
    // checked in every outcome.
    EXPECT_EQ(session.calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{})
        << c.line;
    if (!refused) {
      EXPECT_EQ(ok, c.outcome == kOk) << c.line;
    }
  }
  // Ordinary method names are not directives and never reach runDirective.
  EXPECT_FALSE(isDirective("setItem"));
}

}  // namespace
}  // namespace ofc
