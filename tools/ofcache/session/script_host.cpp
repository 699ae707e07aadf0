/*
 * Carries out JSON lines against the linked-in method layer: either one ControlMethods or a list
 * of NpapiMethods instances. The constructor builds a Platform that records notices and output,
 * and can add a fixed clock, a documents folder and a fake desktop. It then builds a ProcessState
 * over that Platform. handleLine sends directives to runDirective, which calls back into the
 * DirectiveSession overrides here. Control calls go through the member table with typed coercion,
 * and NPAPI calls go through the current instance's invoke. Recorded output and notices are then
 * drained into the answer. A FailedCall gives an ordinary failed answer, and any other exception a
 * bad-line answer.
 */
#include "script_host.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "answer_line.h"
#include "desktop/update_state.h"
#include "desktop_directives.h"
#include "platform/local_time.h"
#include "script/control_members.h"

namespace ofc {
namespace {

using Json = nlohmann::ordered_json;

// A call that failed toward the host, as a failed Invoke or invoke does.
struct FailedCall : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Argument coercion as the automation layer does it for the control's typed parameters.
std::u16string textArgument(const Json& value) {
  // Strings are taken as they are.
  if (value.is_string()) return utf8ToUtf16(value.get<std::string>());
  // Integers become their decimal text, for example 42 gives "42".
  if (value.is_number_integer()) return utf8ToUtf16(std::to_string(value.get<long long>()));
  // Other numbers use JSON's own text, for example 1.5 gives "1.5". Booleans, null, arrays and
  // objects are a type mismatch.
  if (value.is_number()) return utf8ToUtf16(value.dump());
  throw FailedCall("type mismatch");
}

bool boolArgument(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  // Any non-zero number is true, so 0.5 gives true.
  if (value.is_number()) return value.get<double>() != 0;
  throw FailedCall("type mismatch");
}

int intArgument(const Json& value) {
  double number = 0;
  if (value.is_number()) {
    number = value.get<double>();
  } else if (value.is_boolean()) {
    // true becomes -1, the automation true value, and false becomes 0.
    number = value.get<bool>() ? -1 : 0;
  } else {
    throw FailedCall("type mismatch");
  }
  // Rounds in the current rounding mode, which by default is to nearest even, so 2.5 gives 2 and
  // 3.5 gives 4.
  number = std::nearbyint(number);
  // The test is written negated so that NaN, which fails both comparisons, is also reported as
  // overflow.
  if (!(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())) {
    throw FailedCall("overflow");
  }
  return static_cast<int>(number);
}

ScriptValue scriptArgument(const Json& value) {
  if (value.is_string()) return ScriptValue::makeString(value.get<std::string>());
  if (value.is_boolean()) return ScriptValue::makeBool(value.get<bool>());
  // Integers within the int32 range become Int32. Larger ones, such as 3000000000, fall through to
  // a double.
  if (value.is_number_integer()) {
    const long long number = value.get<long long>();
    if (number >= std::numeric_limits<int32_t>::min() &&
        number <= std::numeric_limits<int32_t>::max()) {
      return ScriptValue::makeInt(static_cast<int32_t>(number));
    }
  }
  if (value.is_number()) return ScriptValue::makeDouble(value.get<double>());
  // Null and objects pass only their type; an object's members are not passed.
  if (value.is_null() || value.is_object()) {
    ScriptValue scriptValue;
    scriptValue.type = value.is_object() ? ScriptValue::Type::Object : ScriptValue::Type::Null;
    return scriptValue;
  }
  // Arrays are a BadLine rather than a FailedCall, so the whole line is answered as not taken.
  throw BadLine("arrays cannot be passed to the plug-in");
}

Json scriptResult(const ScriptValue& value) {
  // Void, Null and Object all come back as JSON null.
  switch (value.type) {
    case ScriptValue::Type::Bool:
      return value.boolValue;
    case ScriptValue::Type::Int32:
      return value.intValue;
    case ScriptValue::Type::Double:
      return value.doubleValue;
    case ScriptValue::Type::String:
      return value.stringValue;
    case ScriptValue::Type::Void:
    case ScriptValue::Type::Null:
    case ScriptValue::Type::Object:
      break;
  }
  return nullptr;
}

Json text(const std::u16string& value) {
  return utf16ToUtf8(value);
}

// A JSON argument coerced to the type the member's parameter declares.
ControlValue controlArgument(ControlType type, const Json& value) {
  switch (type) {
    case ControlType::Text:
      return textArgument(value);
    case ControlType::Boolean:
      return boolArgument(value);
    case ControlType::Integer:
      return intArgument(value);
    case ControlType::None:
      break;
  }
  throw FailedCall("type mismatch");
}

Json controlResult(const ControlValue& value) {
  if (const auto* t = std::get_if<std::u16string>(&value)) return text(*t);
  if (const auto* n = std::get_if<int32_t>(&value)) return *n;
  if (const auto* b = std::get_if<bool>(&value)) return *b;
  return nullptr;
}

Json callControl(ControlMethods& control, const std::string& name, const Json& args) {
  const ControlMember* member = findControlMember(name);
  // A property name cannot be called as a method.
  if (!member || member->property) throw FailedCall("unknown name");
  // The argument count must match exactly; there are no optional parameters.
  if (args.size() != member->parameters.size()) throw FailedCall("bad parameter count");
  ControlArgs values;
  for (size_t i = 0; i < args.size(); ++i) {
    values.push_back(controlArgument(member->parameters[i], args[i]));
  }
  return controlResult(member->call(control, values));
}

// The seconds of an #advance, when they keep the clock between 1601-01-01 00:00:00 and
// 9999-12-31 23:59:59: the years a stamp's four digits can hold, and far from the limits of the
// clock's 100 ns count.
int64_t clockMove(Clock& clock, int64_t seconds) {
  // Both counts are in whole seconds. A move of exactly -now or exactly last - now is allowed, and
  // anything beyond either is refused.
  const int64_t now = toFileTime(clock.now()) / kTicksPerSecond;
  const int64_t last = toFileTime(LocalTime{9999, 12, 31, 23, 59, 59}) / kTicksPerSecond;
  if (seconds < -now || seconds > last - now) {
    throw BadLine("#advance would move the clock out of the years 1601 to 9999");
  }
  return seconds;
}

// The user's application-data folder beside a documents folder of the host's choice.
class DocumentsFolder : public Folders {
 public:
  explicit DocumentsFolder(std::string documents) : documents_(std::move(documents)) {}
  // Only the documents folder is replaced; the application-data folder stays the system's.
  std::string appDataFolder() override { return systemFolders().appDataFolder(); }
  std::string documentsFolder() override { return documents_; }

 private:
  std::string documents_;
};

// The plug-in creates an element's object at its first DoMain parameter, with that value; an
// element without one gets its object on first use, with none.
std::string firstDomainParameter(const std::vector<std::pair<std::string, std::string>>& params) {
  for (const auto& parameter : params) {
    // The first DoMain wins, and an element with none gives an empty string.
    if (parameter.first == "DoMain") return parameter.second;
  }
  return std::string();
}

// As the plug-in reads the element: the last QuietNotices parameter decides.
bool quietNoticesParameter(const std::vector<std::pair<std::string, std::string>>& params) {
  bool quiet = false;
  for (const auto& parameter : params) {
    // A later QuietNotices parameter overrides an earlier one.
    if (parameter.first == NpapiMethods::kQuietNoticesParameter)
      quiet = NpapiMethods::asksQuietNotices(parameter.second);
  }
  return quiet;
}

}  // namespace

ScriptHost::ScriptHost(const HostOptions& options) {
  // Notices and diagnostic lines are recorded for the answers; standard output carries only
  // those.
  Platform platform = systemPlatform();
  // The platform writes into these two recorders, and handleLine drains them after each line.
  platform.notices = &notices_;
  platform.output = &output_;
  if (options.clock) {
    // fixedClock_ exists only with --clock, and advanceSeconds needs it.
    fixedClock_ = std::make_unique<FixedClock>(*options.clock, true);
    platform.clock = fixedClock_.get();
  }
  if (options.documentsFolder) {
    folders_ = std::make_unique<DocumentsFolder>(*options.documentsFolder);
    platform.folders = folders_.get();
  }
  if (options.fakeDesktop) {
    desktop_ = std::make_unique<FakeDesktop>();
    // This is done before the ProcessState is built from platform.
    desktop_->install(platform);
  }
  const Flavour flavour =
      options.flavour == FlavourKind::Npapi ? Flavour::npapi() : Flavour::activeX();
  process_ = std::make_unique<ProcessState>(flavour, platform);
  if (options.storeFolder) process_->store().setStoreFolderOverride(*options.storeFolder);
  if (options.pageUrl) {
    // An empty --page-url gives an unreadable site. Without --page-url, pageSite_ keeps its
    // default.
    pageSite_ =
        options.pageUrl->empty() ? PageSite::unreadable() : PageSite::address(*options.pageUrl);
  }
  if (flavour.isNpapi()) {
    // NPAPI starts with one instance built from the command-line parameters.
    objects_.push_back(std::make_unique<NpapiMethods>(
        *process_, firstDomainParameter(options.parameters), pageSiteSource(),
        quietNoticesParameter(options.parameters)));
  } else {
    control_ = std::make_unique<ControlMethods>(*process_);
    control_->setPageSiteSource(pageSiteSource());
    control_->setDoMain(utf8ToUtf16(options.domain));
    // Without --no-window, the control is told its window was created.
    if (!options.noWindow) control_->onWindowCreated();
  }
}

ScriptHost::~ScriptHost() = default;

PageSiteSource ScriptHost::pageSiteSource() const {
  // The lambda captures a copy of pageSite_ at the moment it is built.
  return [site = pageSite_] { return site; };
}

NpapiMethods& ScriptHost::object() {
  // Destroyed instances leave null slots, so instance numbers stay stable.
  if (current_ >= objects_.size() || !objects_[current_]) throw BadLine("no live instance");
  return *objects_[current_];
}

void ScriptHost::advanceSeconds(int64_t seconds) {
  if (!fixedClock_) throw BadLine("#advance needs --clock");
  fixedClock_->advance(clockMove(*fixedClock_, seconds));
}

void ScriptHost::answerBoxesWith(int button) {
  notices_.answerWith(button);
}

void ScriptHost::writeUpdateStatus(int status) {
  const std::string folder = process_->store().storeFolder();
  // The update state goes into the store's current folder.
  if (!writeUpdateState(*process_->platform().ini, folder, status)) {
    throw BadLine("cannot write the update state (no store folder yet?)");
  }
}

bool ScriptHost::getProperty(const std::string& name, Json& result) {
  if (control_) {
    const ControlMember* member = findControlMember(name);
    if (!member || !member->property) return false;
    // In control mode, a property is read through its member-table entry with no arguments.
    result = controlResult(member->call(*control_, {}));
    return true;
  }
  ScriptValue value;
  if (!object().getProperty(name, value)) return false;
  result = scriptResult(value);
  return true;
}

bool ScriptHost::setProperty(const std::string& name, const Json& value) {
  if (control_) {
    const ControlMember* member = findControlMember(name);
    if (!member || !member->property) return false;
    // Property writes are always coerced to text. For example, ["#set", NAME, true] throws a
    // type-mismatch FailedCall, which handleLine answers with ok false.
    member->put(*control_, textArgument(value));
    return true;
  }
  // Only Refused counts as failure; every other write result answers ok.
  return object().setProperty(name, scriptArgument(value)) != PropertyWrite::Refused;
}

bool ScriptHost::hasInstances() const {
  // Only the NPAPI host has instances; with a control, the instance directives are unknown.
  return !control_;
}

Json ScriptHost::invokeDefault(const Json& args, bool&) {
  // Whatever the arguments, as the object itself answers.
  for (const Json& arg : args) scriptArgument(arg);
  return scriptResult(object().invokeDefault());
}

void ScriptHost::newInstance(const ElementParameters& parameters) {
  objects_.push_back(std::make_unique<NpapiMethods>(*process_, firstDomainParameter(parameters),
                                                    pageSiteSource(),
                                                    quietNoticesParameter(parameters)));
  // The new instance becomes the current one.
  current_ = objects_.size() - 1;
}

void ScriptHost::destroyInstance(std::optional<size_t> which) {
  const size_t index = which.value_or(current_);
  if (index >= objects_.size() || !objects_[index]) {
    throw BadLine("instance " + std::to_string(index) + " is destroyed");
  }
  objects_[index].reset();
  // After a destroy, current_ moves to the highest live index, even when another instance was
  // destroyed. For example, with 0, 1 and 2 live and current 0, ["#destroy", 1] makes 2 current.
  // With none left, current_ is unchanged and object() then throws.
  for (size_t i = objects_.size(); i-- > 0;) {
    if (objects_[i]) {
      current_ = i;
      break;
    }
  }
}

bool ScriptHost::useInstance(size_t index) {
  if (index >= objects_.size() || !objects_[index]) return false;
  current_ = index;
  return true;
}

bool ScriptHost::otherDirective(const std::string& name, const Json& args, Json& result) {
  if (name == "#heartbeat" && args.empty()) {
    result = awaitHeartbeatCycle();
    return true;
  }
  // Without --fake-desktop, the desktop directives are unknown.
  return desktop_ && handleDesktopDirective(*desktop_, name, args, result);
}

unsigned ScriptHost::awaitHeartbeatCycle() {
  StampHeartbeat* heartbeat = process_->store().heartbeat();
  if (!heartbeat) throw BadLine("no object of this process keeps a stamp");
  // The first cycle comes at once when a domain is first kept; later ones are asked for.
  if (heartbeat->cyclesCompleted() == 0) {
    heartbeat->waitForCycleAfter(0);
  } else {
    // runCycleNow runs one cycle on request, so the count returned below includes it.
    heartbeat->runCycleNow();
  }
  return heartbeat->cyclesCompleted();
}

std::string ScriptHost::handleLine(const std::string& line) {
  Json answer;
  try {
    const CallLine input = parseCallLine(line);
    const std::string& name = input.name;
    const Json& args = input.args;
    Json result = nullptr;
    bool ok = true;
    if (isDirective(name)) {
      runDirective(*this, name, args, result, ok);
    } else if (control_) {
      result = callControl(*control_, name, args);
    } else {
      std::vector<ScriptValue> values;
      // All arguments are converted before the call, so one bad argument fails the line before
      // anything is invoked.
      for (const Json& arg : args) values.push_back(scriptArgument(arg));
      ScriptValue value;
      ok = object().invoke(name, values, value);
      // A failed invoke answers ok false with a null result.
      if (ok) result = scriptResult(value);
    }
    answer["ok"] = ok;
    answer["result"] = result;
  } catch (const FailedCall& failure) {
    answer["ok"] = false;
    answer["result"] = nullptr;
    answer["error"] = failure.what();
  } catch (const std::exception& bad) {
    // The recorders are drained so that output or notices from a bad line do not appear in the
    // next answer.
    notices_.take();
    output_.take();
    return badLineAnswer(bad.what());
  }
  // The lines are the system's narrow text.
  const std::string output =
      utf16ToUtf8(process_->platform().codePages->toUtf16(output_.take(), kAnsiCodePage));
  std::vector<AnswerNotice> notices;
  for (const RecordedNotice& notice : notices_.take()) {
    notices.push_back({notice.text, notice.caption});
  }
  // The last error is read without being taken, and every answer that reaches here carries it,
  // FailedCall answers included.
  return finishAnswer(answer, process_->lastError().peekUtf8(), output, notices);
}

}  // namespace ofc
