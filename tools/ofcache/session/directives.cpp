/*
 * Checks the shape of each directive line, for every DirectiveSession, and hands it to the
 * session. runDirective first resets result and ok. It then matches each name together with its
 * argument shape and calls the matching session hook. A name whose arguments do not fit falls
 * through to otherDirective, and if the session declines, to BadLine "unknown directive". The base
 * NPAPI hooks throw the same error.
 */
#include "directives.h"

namespace ofc {
namespace {

[[noreturn]] void unknown(const std::string& name) {
  throw BadLine("unknown directive: " + name);
}

}  // namespace

// runDirective calls the instance hooks only while hasInstances() is true, so a session that
// reports instances must override all four.
AnswerJson DirectiveSession::invokeDefault(const AnswerJson&, bool&) {
  unknown("#default");
}

void DirectiveSession::newInstance(const ElementParameters&) {
  unknown("#new");
}

void DirectiveSession::destroyInstance(std::optional<size_t>) {
  unknown("#destroy");
}

bool DirectiveSession::useInstance(size_t) {
  unknown("#use");
}

bool isDirective(const std::string& name) {
  return !name.empty() && name[0] == '#';
}

void runDirective(DirectiveSession& session, const std::string& name, const AnswerJson& args,
                  AnswerJson& result, bool& ok) {
  // A directive that answers nothing leaves result null and ok true.
  result = nullptr;
  ok = true;
  const bool oneInteger = args.size() == 1 && args[0].is_number_integer();
  if (name == "#advance") {
    // Unlike the other directives, a malformed #advance gets its own message instead of falling
    // through to "unknown directive".
    if (!oneInteger) throw BadLine("#advance takes whole seconds");
    // Values above INT64_MAX are clamped. For example, 18446744073709551615 becomes
    // 9223372036854775807, and the session then decides whether its clock can move that far.
    session.advanceSeconds(args[0].is_number_unsigned() && args[0].get<uint64_t>() > INT64_MAX
                               ? INT64_MAX
                               : args[0].get<int64_t>());
  } else if (name == "#answer" && oneInteger) {
    session.answerBoxesWith(args[0].get<int>());
  } else if (name == "#status" && oneInteger) {
    session.writeUpdateStatus(args[0].get<int>());
  } else if (name == "#get" && args.size() == 1 && args[0].is_string()) {
    ok = session.getProperty(args[0].get<std::string>(), result);
  } else if (name == "#set" && args.size() == 2 && args[0].is_string()) {
    ok = session.setProperty(args[0].get<std::string>(), args[1]);
  } else if (name == "#default" && session.hasInstances()) {
    result = session.invokeDefault(args, ok);
  } else if (name == "#new" && args.size() == 1 && args[0].is_object() && session.hasInstances()) {
    ElementParameters parameters;
    for (const auto& item : args[0].items()) {
      if (!item.value().is_string()) throw BadLine("element parameters are strings");
      parameters.emplace_back(item.key(), item.value().get<std::string>());
    }
    session.newInstance(parameters);
  } else if (name == "#destroy" && args.size() <= 1 && session.hasInstances()) {
    // A negative or non-integer index is refused here, before the session is asked.
    if (!args.empty() && !args[0].is_number_unsigned()) throw BadLine("#destroy takes a number");
    session.destroyInstance(args.empty() ? std::nullopt
                                         : std::optional<size_t>(args[0].get<size_t>()));
  } else if (name == "#use" && args.size() == 1 && args[0].is_number_unsigned() &&
             session.hasInstances()) {
    // A destroyed or out-of-range instance number is reported the same way as an unknown
    // directive.
    if (!session.useInstance(args[0].get<size_t>())) unknown(name);
  } else if (!session.otherDirective(name, args, result)) {
    // This also catches known names whose arguments did not fit, such as ["#get", 5], unless the
    // session takes them itself.
    unknown(name);
  }
}

}  // namespace ofc
