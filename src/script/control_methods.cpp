/*
 * Implements the script methods of one control. Each item method converts its UTF-16 arguments to
 * UTF-8 keys and store values and runs its checks in a fixed order: first the NUL-in-key rule,
 * then the update gate, the expiry check for local reads and the key limit for writes. Only after
 * that does it call the store through page_, the control's PageStore view. A failure leaves its
 * reason in the process's last-error text and returns the failure value. The site-lock settings
 * and verdict are computed lazily once per control and cached in optionals. onWindowCreated and
 * RunPlugin both activate page_ with the domain the verdict binds, which may rewrite m_DoMain.
 */
#include "script/control_methods.h"

#include "desktop/booking.h"
#include "desktop/machine_identity.h"
#include "desktop/messenger.h"
#include "desktop/update_state.h"
#include "desktop/wendmark.h"
#include "script/key_limits.h"
#include "script/script_log.h"
#include "script/update_gate.h"
#include "script/value_text.h"
#include "store/item_keys.h"
#include "store/item_ops.h"
#include "store/store_messages.h"

namespace ofc {
namespace {

// The lifetime passed with the item openWendmark stores.
constexpr long long kWendmarkLifetime = 0;
// Maps to the VARIANT_BOOL values -1 and 0, never to kItemStored.
AutomationBool automationBool(bool value) {
  return value ? kAutomationTrue : kAutomationFalse;
}

// Script text as the desktop operations take it: UTF-8, up to the first NUL.
std::string utf8Text(const std::u16string& text) {
  return untilNul(utf16ToUtf8(text));
}

}  // namespace

// retainEngine here pairs with releaseEngine in the destructor, which runs only after page_ is
// closed.
ControlMethods::ControlMethods(ProcessState& process)
    : process_(process), store_(process.store()), page_(store_) {
  store_.retainEngine();
}

ControlMethods::~ControlMethods() {
  // The stamp is let go (and a last heartbeat stopped) before SQLite may be shut down.
  page_.close();
  store_.releaseEngine();
}

// The site-lock verdict may be decided here for the first time. A refused page leaves page_
// inactive and m_DoMain untouched.
void ControlMethods::onWindowCreated() {
  const SiteVerdict& verdict = siteVerdict();
  if (!verdict.allowed) return;
  // The same UTF-8 form as RunPlugin and the NPAPI plug-in give the store.
  const std::string domain = keyText(m_DoMain);
  // When boundDomain answers other text than the page's domain, m_DoMain takes it, so a later
  // DoMain read shows the bound domain.
  const std::string bound = verdict.boundDomain(domain);
  if (bound != domain) m_DoMain = utf8ToUtf16(bound);
  IniFiles& ini = *process_.platform().ini;
  // The update-state reset is handed to activate as a callback. RunPlugin activates without one.
  page_.activate(bound, Activation::WindowCreation,
                 [&] { resetUpdateState(ini, store_.storeFolder()); });
}

const SiteLockSettings& ControlMethods::siteLockSettings() {
  if (!siteLockSettings_) {
    // Read once, on first need, from the ini file and the located store folder, then cached for
    // the life of the control.
    siteLockSettings_ = readSiteLockSettings(*process_.platform().ini, store_.locateStoreFolder());
  }
  return *siteLockSettings_;
}

const SiteVerdict& ControlMethods::siteVerdict() {
  // The refusal is logged only when the verdict is first decided, so a refused page logs once
  // however many calls follow.
  if (!siteVerdict_) {
    siteVerdict_ = decideSite(siteLockSettings(), pageSiteSource_);
    logSiteRefusal(store_, keyText(m_DoMain), *siteVerdict_);
  }
  return *siteVerdict_;
}

bool ControlMethods::siteLockConfigured() {
  return siteLockSettings().enabled;
}

bool ControlMethods::siteAllows() {
  const SiteVerdict& verdict = siteVerdict();
  // Each refused check writes the refusal again, so getPluginLastErr shows it after any refused
  // call.
  if (!verdict.allowed) process_.lastError().set(verdict.refusal);
  return verdict.allowed;
}

bool ControlMethods::refusesKey(const std::u16string& key) {
  // Must run before keyText, which cuts at the first NUL: "a\0b" would become "a" and reach a
  // different item.
  if (!keyHoldsNul(key)) return false;
  process_.lastError().set(kKeyWithNulRefused);
  return true;
}

std::string ControlMethods::keyText(const std::u16string& key) const {
  return untilNul(utf16ToUtf8(key));
}

std::u16string ControlMethods::scriptText(const std::string& narrow) const {
  return process_.platform().codePages->toUtf16(narrow, kAnsiCodePage);
}

ItemValue ControlMethods::storedValue(const std::u16string& text) const {
  return valueFromText(*process_.platform().codePages, text, kAnsiCodePage);
}

std::u16string ControlMethods::valueText(const ItemValue& value) const {
  return textOfValue(*process_.platform().codePages, value, kAnsiCodePage);
}

bool ControlMethods::passesGate() {
  // A null notice means the gate is open.
  const char* notice =
      updateGateNotice(readUpdateState(*process_.platform().ini, store_.storeFolder()));
  if (!notice) return true;
  process_.lastError().set(notice);
  return false;
}

ControlMethods::LocalGate ControlMethods::passesGateAndExpiry(const std::string& key,
                                                              bool bGlobal) {
  if (!passesGate()) return LocalGate::Blocked;
  // Global items are checked with an empty domain, page items with the current domain.
  return checkTimeout(page_, key, bGlobal ? std::string() : page_.currentDomain())
             ? LocalGate::Alive
             : LocalGate::MissingOrExpired;
}

AutomationBool ControlMethods::storeItem(const std::u16string& key, const std::u16string& value,
                                         bool bGlobal, Scope scope, long long lSecond) {
  // Order: NUL rule, gate, length limit, write. A key over the limit answers false without setting
  // any last-error text here. Success answers kItemStored (1), not kAutomationTrue.
  if (refusesKey(key)) return kAutomationFalse;
  if (!passesGate()) return kAutomationFalse;
  if (!keyWithinLimit(key, *process_.platform().codePages)) return kAutomationFalse;
  return storeSetItem(page_, {keyText(key), bGlobal, scope}, storedValue(value), lSecond)
             ? kItemStored
             : kAutomationFalse;
}

AutomationBool ControlMethods::setItem(const std::u16string& strKey, const std::u16string& strValue,
                                       bool bGlobal) {
  return storeItem(strKey, strValue, bGlobal, Scope::Session, kSessionLifetime);
}

AutomationBool ControlMethods::setLocalItem(const std::u16string& strKey,
                                            const std::u16string& strValue, bool bGlobal,
                                            int lSecond) {
  // lSecond widens from int to long long. The session setter passes kSessionLifetime instead.
  return storeItem(strKey, strValue, bGlobal, Scope::Local, lSecond);
}

std::u16string ControlMethods::getItem(const std::u16string& strlKeyItem, bool bGlobal) {
  if (refusesKey(strlKeyItem)) return std::u16string();
  if (!passesGate()) return std::u16string();
  // Session reads have no expiry check, unlike getLocalItem.
  return valueText(storeGetItem(page_, {keyText(strlKeyItem), bGlobal, Scope::Session}));
}

AutomationBool ControlMethods::removeItem(const std::u16string& lstrKeyItem, bool bGlobal) {
  if (refusesKey(lstrKeyItem)) return kAutomationFalse;
  if (!passesGate()) return kAutomationFalse;
  return automationBool(storeRemoveItem(page_, {keyText(lstrKeyItem), bGlobal, Scope::Session}));
}

AutomationBool ControlMethods::clear(bool bGlobal) {
  if (!passesGate()) return kAutomationFalse;
  return automationBool(storeClear(page_, bGlobal, Scope::Session));
}

AutomationBool ControlMethods::containsKey(const std::u16string& lstrKeyItem, bool bGlobal) {
  if (refusesKey(lstrKeyItem)) return kAutomationFalse;
  if (!passesGate()) return kAutomationFalse;
  // Of the item methods, only containsKey writes a not-found text on a miss.
  if (storeContainsKey(page_, {keyText(lstrKeyItem), bGlobal, Scope::Session}))
    return kAutomationTrue;
  process_.lastError().set(messages::kNotFound.activeX);
  return kAutomationFalse;
}

std::u16string ControlMethods::getLocalItem(const std::u16string& lstrKeyItem, bool bGlobal) {
  if (refusesKey(lstrKeyItem)) return std::u16string();
  const std::string key = keyText(lstrKeyItem);
  // Blocked and MissingOrExpired both answer empty text; the reason is already in the last-error
  // text.
  if (passesGateAndExpiry(key, bGlobal) != LocalGate::Alive) return std::u16string();
  return valueText(storeGetItem(page_, {key, bGlobal, Scope::Local}));
}

AutomationBool ControlMethods::removeLocalItem(const std::u16string& lstrKeyItem, bool bGlobal) {
  if (refusesKey(lstrKeyItem)) return kAutomationFalse;
  // This path checks only the NUL rule: no update gate and no expiry check.
  return automationBool(storeRemoveItem(page_, {keyText(lstrKeyItem), bGlobal, Scope::Local}));
}

AutomationBool ControlMethods::clearLocal(bool bGlobal) {
  if (!passesGate()) return kAutomationFalse;
  return automationBool(storeClear(page_, bGlobal, Scope::Local));
}

AutomationBool ControlMethods::containsLocalKey(const std::u16string& lstrKeyItem, bool bGlobal) {
  if (refusesKey(lstrKeyItem)) return kAutomationFalse;
  const std::string key = keyText(lstrKeyItem);
  if (passesGateAndExpiry(key, bGlobal) != LocalGate::Alive) return kAutomationFalse;
  return automationBool(storeContainsKey(page_, {key, bGlobal, Scope::Local}));
}

AutomationBool ControlMethods::RunPlugin(const std::u16string& lstrDomain) {
  // After the first call, later calls answer true without changing m_DoMain or activating again.
  if (run_) return kAutomationTrue;
  const std::string domain = keyText(lstrDomain);
  // The member row has already stopped this call on a refused page; here the verdict only supplies
  // the bound domain.
  const std::string bound = siteVerdict().boundDomain(domain);
  m_DoMain = bound == domain ? lstrDomain : utf8ToUtf16(bound);
  run_ = true;
  page_.activate(bound, Activation::RunPlugin);
  return kAutomationTrue;
}

AutomationBool ControlMethods::getPluginAvailable() {
  // The update state is read again on every call, not cached.
  return automationBool(
      isAvailableState(readUpdateState(*process_.platform().ini, store_.storeFolder())));
}

void ControlMethods::alertMsg() {
  // Only sets the last-error text. The member row treats this member as answering nothing.
  process_.lastError().set(kUpdateCheckNotice);
}

std::u16string ControlMethods::getPluginLastErr(bool bNeedDel) {
  // With bNeedDel the text is cleared in the same locked step as the read.
  return process_.lastError().readWide(bNeedDel);
}

std::u16string ControlMethods::getSerialNumber() {
  return scriptText(ofc::getSerialNumber(process_.platform()));
}

std::u16string ControlMethods::getMacNumber() {
  return scriptText(ofc::getMacNumber(process_.platform(), true));
}

AutomationBool ControlMethods::openBookingForm(const std::u16string& strBusinessType,
                                               const std::u16string& strTransportType,
                                               const std::u16string& strBookingData) {
  // The desktop call's result is not used; the answer is true either way.
  ofc::openBookingForm(process_.companion(), utf8Text(strBusinessType), utf8Text(strTransportType),
                       utf8Text(strBookingData));
  return kAutomationTrue;
}

AutomationBool ControlMethods::openWendmark(const std::u16string& strOrgId,
                                            const std::u16string& strCommand) {
  // This write skips the NUL, gate and key-limit checks that storeItem applies, and its result is
  // ignored. The item is global and Local-scoped.
  storeSetItem(page_, {keyText(strOrgId), true, Scope::Local}, storedValue(strCommand),
               kWendmarkLifetime);
  return automationBool(ofc::openWendmark(process_.companion(), utf8Text(strCommand)));
}

int ControlMethods::sendMsgToWendtalk(const std::u16string& strUserId,
                                      const std::u16string& strCommand) {
  // The desktop code passes through unchanged; the member row counts only 0 as failure.
  return ofc::sendMsgToWendtalk(process_.companion(), utf8Text(strUserId), utf8Text(strCommand));
}

std::u16string ControlMethods::GetActiveVersion() {
  // A constant, read from no state.
  return u"101";
}

std::u16string ControlMethods::keysOf(bool bGlobal, Scope scope) {
  if (!passesGate()) return std::u16string();
  const auto keys = storeGetKeys(page_, bGlobal, scope);
  std::u16string joined;
  // No key list answers the same empty text as an empty list; only the last-error text tells them
  // apart.
  if (!keys) return joined;
  for (size_t i = 0; i < keys->size(); ++i) {
    // The separator goes between keys, not after the last: keys "a" and "b" give u"a\0b", three
    // units long.
    if (i > 0) joined += u'\0';
    joined += utf8ToUtf16((*keys)[i]);
  }
  return joined;
}

std::u16string ControlMethods::getKeys(bool bGlobal) {
  return keysOf(bGlobal, Scope::Session);
}

std::u16string ControlMethods::getLocalKeys(bool bGlobal) {
  return keysOf(bGlobal, Scope::Local);
}

}  // namespace ofc
