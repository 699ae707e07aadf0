/*
 * Implements the NPAPI scriptable object. The constructor reaches a site-lock verdict and, when
 * the page is allowed, activates the object's PageStore with the element's domain. hasMethod,
 * invoke, getProperty and setProperty find rows in npapiMembers, then apply admits. invoke also
 * wraps the call in a QuietNoticesScope and a FailureWatch. The item methods check the argument
 * form, refuse keys holding NUL and then call the store operations on page_, converting text
 * between the script's UTF-8 and the ANSI code page. The companion operations go through
 * process_.companion().
 */
#include "script/npapi_methods.h"

#include <cmath>
#include <limits>
#include <optional>

#include "desktop/booking.h"
#include "desktop/machine_identity.h"
#include "desktop/messenger.h"
#include "desktop/wendmark.h"
#include "script/key_limits.h"
#include "script/npapi_members.h"
#include "script/script_log.h"
#include "script/value_text.h"
#include "store/item_keys.h"
#include "store/item_ops.h"
#include "store/store_messages.h"

namespace ofc {
namespace {

using Args = NpapiMethods::Args;

constexpr int32_t kActiveVersion = 101;
constexpr long long kWendmarkLifetime = 0;

// The key in args[0] and, when a second argument is given, bGlobal from it. Nothing for any
// other form.
struct KeyForm {
  std::string key;
  bool bGlobal = false;
  bool hasGlobal = false;
};

// For example ("a") gives key "a" with hasGlobal false; ("a", true) gives bGlobal true; ("a", 1),
// (5) and ("a", true, 3) give nothing.
std::optional<KeyForm> keyForm(const Args& args) {
  if (args.empty() || args.size() > 2 || !args[0].isString()) return std::nullopt;
  KeyForm form{args[0].stringValue, false, args.size() == 2};
  if (form.hasGlobal) {
    if (!args[1].isBool()) return std::nullopt;
    form.bGlobal = args[1].boolValue;
  }
  return form;
}

// The failure value of a call on a page the site-lock refuses.
ScriptValue refusedResult(NpapiResult kind) {
  // None falls out of the switch to an empty ScriptValue, the void answer.
  switch (kind) {
    case NpapiResult::Boolean:
      return ScriptValue::makeBool(false);
    case NpapiResult::Text:
      return ScriptValue::makeString(std::string());
    case NpapiResult::Integer:
      return ScriptValue::makeInt(0);
    case NpapiResult::None:
      break;
  }
  return ScriptValue();
}

ScriptValue refused() {
  // The false answer of an item method called in a form it does not accept, as opposed to
  // refusedResult, which is used for the site-lock.
  return ScriptValue::makeBool(false);
}

// The edition number of openBookingForm: an integer, a double truncated toward zero (NaN as 0,
// beyond 32 bits the nearest 32-bit number), any other value 0.
int32_t editionArgument(const ScriptValue& value) {
  // For example 3.9 becomes 3, -3.9 becomes -3, 1e12 becomes INT32_MAX and a string becomes 0. The
  // clamps come before the cast because converting an out-of-range double to int32_t is undefined.
  if (value.type == ScriptValue::Type::Int32) return value.intValue;
  if (value.type != ScriptValue::Type::Double || std::isnan(value.doubleValue)) return 0;
  const double truncated = std::trunc(value.doubleValue);
  if (truncated <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (truncated >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(truncated);
}

}  // namespace

// Only ASCII A–Z are folded and the length must be exactly four, so "TRUE" and "True" ask, while "
// true" and "yes" do not.
bool NpapiMethods::asksQuietNotices(std::string_view parameterValue) {
  static constexpr std::string_view kTrue = "true";
  if (parameterValue.size() != kTrue.size()) return false;
  for (size_t i = 0; i < kTrue.size(); ++i) {
    const char c = parameterValue[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kTrue[i]) return false;
  }
  return true;
}

// The initialisers rely on declaration order: store_ must exist before page_ is built from it, and
// siteVerdict_ before the body reads it.
NpapiMethods::NpapiMethods(ProcessState& process, const std::string& domainParameter,
                           const PageSiteSource& pageSite, bool quietNotices)
    : process_(process),
      store_(process.store()),
      page_(store_),
      siteVerdict_(decideSite(
          readSiteLockSettings(*process.platform().ini, process.store().locateStoreFolder()),
          pageSite)),
      quietNotices_(quietNotices) {
  // The refusal is logged before the early return; a refused page never activates the store, so
  // page_ keeps no domain of its own.
  logSiteRefusal(store_, domainParameter, siteVerdict_);
  if (!siteVerdict_.allowed) return;
  // Notices raised during activation already obey the element's QuietNotices parameter.
  const QuietNoticesScope quiet(process_.messages(), quietNotices_);
  // The parameter is cut at its first NUL and then to kDomainParameterBytes before the verdict's
  // boundDomain applies.
  page_.activate(
      siteVerdict_.boundDomain(cutUtf8(untilNul(domainParameter), kDomainParameterBytes)),
      Activation::ScriptableObject);
}

bool NpapiMethods::admits(const NpapiMember& member) {
  // Members marked to serve refused pages pass even when the verdict refuses; otherwise each
  // refused call replaces the last-error text with the refusal.
  if (member.servesRefusedPage || siteVerdict_.allowed) return true;
  process_.lastError().set(siteVerdict_.refusal);
  return false;
}

NpapiMethods::~NpapiMethods() {
  // The stamp is let go (and a last heartbeat stopped) before SQLite may be shut down.
  page_.close();
  store_.releaseSharedConnection();
}

bool NpapiMethods::hasMethod(const std::string& name) const {
  const NpapiMember* member = findNpapiMember(name);
  // FailingMethod rows count as methods, so the browser sees alertMsg and then gets a failing
  // call.
  return member && member->kind != NpapiMemberKind::Property;
}

bool NpapiMethods::hasProperty(const std::string& name) const {
  const NpapiMember* member = findNpapiMember(name);
  return member && member->kind == NpapiMemberKind::Property;
}

bool NpapiMethods::getProperty(const std::string& name, ScriptValue& result) const {
  const NpapiMember* member = findNpapiMember(name);
  // Answers true for any name; an unknown name or a method leaves result as the caller passed it.
  // Reads skip admits, so they answer on refused pages.
  if (member && member->kind == NpapiMemberKind::Property) result = member->read(*this);
  return true;
}

PropertyWrite NpapiMethods::setProperty(const std::string& name, const ScriptValue& value) {
  const NpapiMember* member = findNpapiMember(name);
  // The type check comes before admits, so a value of the wrong type is Refused even on a refused
  // page rather than Ignored.
  if (!member || member->kind != NpapiMemberKind::Property || value.type != member->writeType) {
    return PropertyWrite::Refused;
  }
  if (!admits(*member)) return PropertyWrite::Ignored;
  const QuietNoticesScope quiet(process_.messages(), quietNotices_);
  return member->write(*this, value);
}

ScriptValue NpapiMethods::DoMain() const {
  // The read ignores the domain that was written and always gives the constant.
  return ScriptValue::makeInt(kDoMainReadValue);
}

PropertyWrite NpapiMethods::setDoMain(const std::string& domain) {
  page_.setCurrentDomain(
      siteVerdict_.boundDomain(cutUtf8(untilNul(domain), PageStore::kDomainBytes)));
  return PropertyWrite::Taken;
}

PropertyWrite NpapiMethods::assignCallBackReady() {
  // Only the first object in the process takes the slot; a later assignment is Ignored and shows
  // no notice.
  if (!process_.takeCallBackSlot()) return PropertyWrite::Ignored;
  process_.messages().showNotice("Callback", "top", kNoticeOk);
  return PropertyWrite::Taken;
}

ScriptValue NpapiMethods::QuietNotices() const {
  return ScriptValue::makeBool(quietNotices_);
}

PropertyWrite NpapiMethods::setQuietNotices(bool quiet) {
  quietNotices_ = quiet;
  return PropertyWrite::Taken;
}

ScriptValue NpapiMethods::invokeDefault() const {
  return ScriptValue::makeString("default method return val");
}

bool NpapiMethods::invoke(const std::string& name, const Args& args, ScriptValue& result) {
  const NpapiMember* member = findNpapiMember(name);
  // Properties are not invokable; false makes the call fail toward the browser.
  if (!member || member->kind == NpapiMemberKind::Property) return false;
  if (!admits(*member)) {
    // A Method row still answers its failure value and true on a refused page, while a
    // FailingMethod fails as always.
    result = refusedResult(member->result);
    return member->kind == NpapiMemberKind::Method;
  }
  // alertMsg reaches here only after passing admits, so on a refused page it also leaves the
  // refusal in the last-error text.
  if (member->kind == NpapiMemberKind::FailingMethod) return false;
  const QuietNoticesScope quiet(process_.messages(), quietNotices_);
  // Built before the call so it can note the last-error set count and compare it afterwards.
  FailureWatch watch(process_, page_);
  const bool answered = member->call(*this, args, result);
  // A member that answers nothing (CallTest's notice, openBookingForm's boxes) fails by design.
  watch.finish(member->name,
               member->result != NpapiResult::None && (!answered || isFailureAnswer(result)));
  // The call's own answer goes back to the browser whatever the failure watch decided.
  return answered;
}

ScriptValue NpapiMethods::getSerialNumber() {
  return ScriptValue::makeString(ofc::getSerialNumber(process_.platform()));
}

ScriptValue NpapiMethods::getMacNumber() {
  return ScriptValue::makeString(ofc::getMacNumber(process_.platform(), false));
}

ScriptValue NpapiMethods::GetActiveVersion() const {
  return ScriptValue::makeInt(kActiveVersion);
}

void NpapiMethods::CallDll() {
  process_.messages().showNotice("CallDll--1", nullptr, kNoticeOk);
}

void NpapiMethods::CallTest() {
  process_.messages().showNotice("CallTest--1", nullptr, kNoticeOk);
}

std::string NpapiMethods::domainText(bool bGlobal) const {
  // Global items use an empty domain text, so checkTimeout looks at the global item rather than at
  // the page's domain.
  return bGlobal ? std::string() : page_.currentDomain();
}

ScriptValue NpapiMethods::scriptString(const std::string& narrow) const {
  CodePages& codePages = *process_.platform().codePages;
  // Narrow text is read as the ANSI code page, widened to UTF-16 and then given to script as
  // UTF-8.
  return ScriptValue::makeString(utf16ToUtf8(codePages.toUtf16(narrow, kAnsiCodePage)));
}

ScriptValue NpapiMethods::valueString(const ItemValue& value) const {
  return ScriptValue::makeString(
      utf16ToUtf8(textOfValue(*process_.platform().codePages, value, kAnsiCodePage)));
}

ItemValue NpapiMethods::storedValue(const std::string& utf8) const {
  return valueFromText(*process_.platform().codePages, utf8ToUtf16(utf8), kAnsiCodePage);
}

bool NpapiMethods::refusesKey(const std::string& key) {
  if (!keyHoldsNul(key)) return false;
  process_.lastError().set(kKeyWithNulRefused);
  return true;
}

bool NpapiMethods::setWithLimits(const ItemRef& item, const std::string& value, long long lSecond) {
  // The NUL check comes first so its reason reaches the last-error text; then the key-length
  // limit; only then is the store touched.
  if (refusesKey(item.key)) return false;
  if (!npapiKeyWithinLimit(item.key, *process_.platform().codePages)) return false;
  return storeSetItem(page_, item, storedValue(value), lSecond);
}

ScriptValue NpapiMethods::setItem(const Args& args) {
  // Accepted forms are (key, value) and (key, value, bGlobal); session items always get
  // kSessionLifetime.
  if (args.size() < 2 || args.size() > 3 || !args[0].isString() || !args[1].isString()) {
    return refused();
  }
  if (args.size() == 3 && !args[2].isBool()) return refused();
  const bool bGlobal = args.size() == 3 && args[2].boolValue;
  return ScriptValue::makeBool(setWithLimits({args[0].stringValue, bGlobal, Scope::Session},
                                             args[1].stringValue, kSessionLifetime));
}

ScriptValue NpapiMethods::setLocalItem(const Args& args) {
  if (args.size() < 2 || args.size() > 4 || !args[0].isString() || !args[1].isString()) {
    return refused();
  }
  bool bGlobal = false;
  long long lSecond = kSessionLifetime;
  // A third argument is bGlobal if boolean, otherwise a lifetime. For example ("k", "v", true)
  // stores a global item with the session lifetime, and ("k", "v", 3600) stores a page item with
  // lifetime 3600 if lifetimeArgument accepts it.
  if (args.size() == 3) {
    if (args[2].isBool()) {
      bGlobal = args[2].boolValue;
    } else if (const auto seconds = lifetimeArgument(args[2])) {
      lSecond = *seconds;
    } else {
      return refused();
    }
  } else if (args.size() == 4) {
    // The four-argument form must be (key, value, bGlobal, lifetime) in that order; anything else
    // answers false.
    const auto seconds = lifetimeArgument(args[3]);
    if (!args[2].isBool() || !seconds) return refused();
    bGlobal = args[2].boolValue;
    lSecond = *seconds;
  }
  return ScriptValue::makeBool(
      setWithLimits({args[0].stringValue, bGlobal, Scope::Local}, args[1].stringValue, lSecond));
}

ScriptValue NpapiMethods::getItem(const Args& args) {
  const auto form = keyForm(args);
  // A bad form answers nothing, while a NUL key answers empty text.
  if (!form) return ScriptValue();
  if (refusesKey(form->key)) return ScriptValue::makeString(std::string());
  return valueString(storeGetItem(page_, {form->key, form->bGlobal, Scope::Session}));
}

ScriptValue NpapiMethods::removeItem(const Args& args) {
  const auto form = keyForm(args);
  if (!form || refusesKey(form->key)) return refused();
  // Without an explicit bGlobal, a key whose parent lookup gives 0 shows the not-found notice and
  // answers false; an explicit bGlobal skips this check.
  if (!form->hasGlobal && getParent(page_, {form->key, false, Scope::Session}) == 0) {
    process_.messages().showNotice(messages::kNotFound.npapi, messages::kNotFound.caption);
    return refused();
  }
  return ScriptValue::makeBool(storeRemoveItem(page_, {form->key, form->bGlobal, Scope::Session}));
}

ScriptValue NpapiMethods::clear(const Args& args, Scope scope) {
  // Accepted forms are () and (bGlobal); () clears the page's own items.
  if (args.size() > 1 || (args.size() == 1 && !args[0].isBool())) return refused();
  const bool bGlobal = args.size() == 1 && args[0].boolValue;
  return ScriptValue::makeBool(storeClear(page_, bGlobal, scope));
}

ScriptValue NpapiMethods::containsKey(const Args& args) {
  const auto form = keyForm(args);
  if (!form || refusesKey(form->key)) return refused();
  const bool found = storeContainsKey(page_, {form->key, form->bGlobal, Scope::Session});
  // The not-found notice appears only for the one-argument form; with bGlobal given a miss answers
  // false silently.
  if (!found && !form->hasGlobal) {
    process_.messages().showNotice(messages::kNotFound.npapi, messages::kNotFound.caption);
  }
  return ScriptValue::makeBool(found);
}

ScriptValue NpapiMethods::getLocalItem(const Args& args) {
  const auto form = keyForm(args);
  if (!form) return ScriptValue();
  if (refusesKey(form->key)) return ScriptValue::makeString(std::string());
  // A timed-out item answers empty text before any read.
  if (!checkTimeout(page_, form->key, domainText(form->bGlobal))) {
    return ScriptValue::makeString(std::string());
  }
  return valueString(storeGetItem(page_, {form->key, form->bGlobal, Scope::Local}));
}

ScriptValue NpapiMethods::removeLocalItem(const Args& args) {
  const auto form = keyForm(args);
  if (!form || refusesKey(form->key)) return refused();
  // The timeout check runs only when bGlobal was given; (key) alone goes straight to removal.
  if (form->hasGlobal && !checkTimeout(page_, form->key, domainText(form->bGlobal))) {
    return refused();
  }
  return ScriptValue::makeBool(storeRemoveItem(page_, {form->key, form->bGlobal, Scope::Local}));
}

ScriptValue NpapiMethods::containsLocalKey(const Args& args) {
  const auto form = keyForm(args);
  if (!form || refusesKey(form->key)) return refused();
  if (!checkTimeout(page_, form->key, domainText(form->bGlobal))) return refused();
  return ScriptValue::makeBool(storeContainsKey(page_, {form->key, form->bGlobal, Scope::Local}));
}

ScriptValue NpapiMethods::getKeys(const Args& args, Scope scope) {
  // A bad form answers nothing, and a failed key read answers "", the same as no keys.
  if (args.size() > 1 || (args.size() == 1 && !args[0].isBool())) return ScriptValue();
  const bool bGlobal = args.size() == 1 && args[0].boolValue;
  const auto keys = storeGetKeys(page_, bGlobal, scope);
  std::string joined;
  if (!keys) return ScriptValue::makeString(joined);
  for (size_t i = 0; i < keys->size(); ++i) {
    // For example the keys "a" and "b" join to "a\0b"; std::string keeps the embedded NUL.
    if (i > 0) joined += '\0';
    joined += (*keys)[i];
  }
  return ScriptValue::makeString(std::move(joined));
}

ScriptValue NpapiMethods::getPluginLastErr(const Args& args) {
  // The text is cleared only for a literal boolean true as the first argument; any other argument
  // or none leaves it.
  const bool bNeedDel = !args.empty() && args[0].isBool() && args[0].boolValue;
  // The narrow read holds ANSI text of at most 259 bytes, which scriptString converts to UTF-8.
  return scriptString(process_.lastError().readNarrow(bNeedDel));
}

ScriptValue NpapiMethods::sendMsgToWendtalk(const Args& args) {
  // Any form other than two strings answers nothing; otherwise the answer is the integer from the
  // messenger operation.
  if (args.size() != 2 || !args[0].isString() || !args[1].isString()) return ScriptValue();
  return ScriptValue::makeInt(
      ofc::sendMsgToWendtalk(process_.companion(), args[0].stringValue, args[1].stringValue));
}

bool NpapiMethods::openWendmark(const Args& args, ScriptValue& result) {
  // Preset to false so every early return below answers false.
  result = refused();
  if (args.empty() || !args[0].isString()) return false;
  // Any other form is refused before anything is recorded or started.
  if (args.size() > 2 || (args.size() == 2 && !args[1].isString())) return true;
  std::optional<std::string> command;
  if (args.size() == 2) {
    // With two arguments the command, cut at its first NUL, is stored as a global local item under
    // the first argument's key before opening; its store result does not change the answer. With
    // one argument command stays empty.
    command = untilNul(args[1].stringValue);
    storeSetItem(page_, {untilNul(args[0].stringValue), true, Scope::Local}, storedValue(*command),
                 kWendmarkLifetime);
  }
  result = ScriptValue::makeBool(ofc::openWendmark(process_.companion(), command));
  return true;
}

ScriptValue NpapiMethods::openBookingForm(const Args& args) {
  if (args.empty()) return ScriptValue();
  const Companion companion = process_.companion();
  const ScriptValue& first = args[0];
  // The first argument's type picks the operation: Int32 for the sum check, Double for the launch
  // check, and a string for the 3-to-5-argument booking forms. For example (3, "x") sends no
  // second value because "x" is not Int32.
  if (first.type == ScriptValue::Type::Int32) {
    std::optional<int32_t> second;
    if (args.size() == 2 && args[1].type == ScriptValue::Type::Int32) second = args[1].intValue;
    openBookingFormSumCheck(companion, first.intValue, second);
    return ScriptValue();
  }
  if (first.type == ScriptValue::Type::Double) {
    openBookingFormLaunchCheck(companion);
    return ScriptValue();
  }
  if (!first.isString() || args.size() < 3 || args.size() > 5 || !args[1].isString() ||
      !args[2].isString()) {
    return ScriptValue();
  }
  const std::string& businessType = args[0].stringValue;
  const std::string& transportType = args[1].stringValue;
  const std::string& bookingData = args[2].stringValue;
  if (args.size() == 3) {
    ofc::openBookingForm(companion, businessType, transportType, bookingData);
    return ScriptValue();
  }
  if (args.size() == 4) {
    openBookingFormEdition(companion, businessType, transportType, bookingData,
                           editionArgument(args[3]));
    return ScriptValue();
  }
  // Only the five-argument form answers something: the converted edition, such as 7 for 7.8.
  const int32_t edition = editionArgument(args[4]);
  // An address that is no string leads nowhere.
  const std::string address = args[3].isString() ? args[3].stringValue : std::string();
  openBookingFormOrDownload(companion, businessType, transportType, bookingData, address, edition);
  return ScriptValue::makeInt(edition);
}

}  // namespace ofc
