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
#include "store/item_ops.h"
#include "store/store_messages.h"

namespace ofc {
namespace {

constexpr long long kWendmarkLifetime = 0;
// What sendMsgToWendtalk answers on a refused page: none of its codes (100 sent, 101 not
// running, 102 another user).
constexpr int kRefusedMessengerCode = 0;

int automationBool(bool value) {
  return value ? kAutomationTrue : kAutomationFalse;
}

// Script text as the desktop operations take it: UTF-8, up to the first NUL.
std::string utf8Text(const std::u16string& text) {
  return untilNul(utf16ToUtf8(text));
}

}  // namespace

CacheControl::CacheControl(ProcessState& process) : process_(process), store_(process.store()) {
  store_.retainEngine();
}

CacheControl::~CacheControl() {
  heartbeat_.reset();
  store_.releaseEngine();
}

void CacheControl::activate(const std::string& domain, Activation how,
                            const std::function<void()>& afterFolders) {
  // One heartbeat per control: a later activation's heartbeat takes over from the earlier one.
  HeartbeatHandle heartbeat = store_.activateStore(domain, how, afterFolders);
  if (heartbeat) heartbeat_ = std::move(heartbeat);
}

void CacheControl::onWindowCreated() {
  const SiteVerdict& verdict = siteVerdict();
  if (!verdict.allowed) return;
  const std::string domain = narrowText(m_DoMain);
  const std::string bound = verdict.boundDomain(domain);
  if (bound != domain) m_DoMain = scriptText(bound);
  IniFiles& ini = *process_.platform().ini;
  activate(bound, Activation::WindowCreation, [&] { resetUpdateState(ini, store_.storeFolder()); });
}

const SiteLockSettings& CacheControl::siteLockSettings() {
  if (!siteLockSettings_) {
    siteLockSettings_ = readSiteLockSettings(*process_.platform().ini, store_.locateStoreFolder());
  }
  return *siteLockSettings_;
}

const SiteVerdict& CacheControl::siteVerdict() {
  if (!siteVerdict_) {
    siteVerdict_ = decideSite(siteLockSettings(), pageSiteSource_);
    logSiteRefusal(store_, narrowText(m_DoMain), *siteVerdict_);
  }
  return *siteVerdict_;
}

bool CacheControl::siteLockConfigured() {
  return siteLockSettings().enabled;
}

bool CacheControl::siteAllows() {
  const SiteVerdict& verdict = siteVerdict();
  if (!verdict.allowed) process_.lastError().set(verdict.refusal);
  return verdict.allowed;
}

std::string CacheControl::keyText(const std::u16string& key) const {
  return untilNul(utf16ToUtf8(key));
}

std::string CacheControl::narrowText(const std::u16string& text) const {
  return untilNul(process_.platform().codePages->fromUtf16(text, kAnsiCodePage));
}

std::u16string CacheControl::scriptText(const std::string& narrow) const {
  return process_.platform().codePages->toUtf16(narrow, kAnsiCodePage);
}

ItemValue CacheControl::storedValue(const std::u16string& text) const {
  return valueFromText(*process_.platform().codePages, text, kAnsiCodePage);
}

std::u16string CacheControl::valueText(const ItemValue& value) const {
  return textOfValue(*process_.platform().codePages, value, kAnsiCodePage);
}

bool CacheControl::passesGate() {
  const char* notice =
      updateGateNotice(readUpdateState(*process_.platform().ini, store_.storeFolder()));
  if (!notice) return true;
  process_.lastError().set(notice);
  return false;
}

CacheControl::LocalGate CacheControl::passesGateAndExpiry(const std::string& key, bool bGlobal) {
  if (!passesGate()) return LocalGate::Blocked;
  return checkTimeout(store_, key, bGlobal ? std::string() : store_.currentDomain())
             ? LocalGate::Alive
             : LocalGate::MissingOrExpired;
}

int CacheControl::setItem(const std::u16string& strKey, const std::u16string& strValue,
                          bool bGlobal) {
  if (!siteAllows()) return 0;
  if (!passesGate()) return 0;
  if (!keyWithinLimit(strKey, *process_.platform().codePages)) return 0;
  return storeSetItem(store_, {keyText(strKey), bGlobal, Scope::Session}, storedValue(strValue),
                      kSessionLifetime)
             ? 1
             : 0;
}

int CacheControl::setLocalItem(const std::u16string& strKey, const std::u16string& strValue,
                               bool bGlobal, int lSecond) {
  if (!siteAllows()) return 0;
  if (!passesGate()) return 0;
  if (!keyWithinLimit(strKey, *process_.platform().codePages)) return 0;
  return storeSetItem(store_, {keyText(strKey), bGlobal, Scope::Local}, storedValue(strValue),
                      lSecond)
             ? 1
             : 0;
}

std::u16string CacheControl::getItem(const std::u16string& strlKeyItem, bool bGlobal) {
  if (!siteAllows()) return std::u16string();
  if (!passesGate()) return std::u16string();
  return valueText(storeGetItem(store_, {keyText(strlKeyItem), bGlobal, Scope::Session}));
}

int CacheControl::removeItem(const std::u16string& lstrKeyItem, bool bGlobal) {
  if (!siteAllows()) return kAutomationFalse;
  if (!passesGate()) return kAutomationFalse;
  return automationBool(storeRemoveItem(store_, {keyText(lstrKeyItem), bGlobal, Scope::Session}));
}

int CacheControl::clear(bool bGlobal) {
  if (!siteAllows()) return kAutomationFalse;
  if (!passesGate()) return kAutomationFalse;
  return automationBool(storeClear(store_, bGlobal, Scope::Session));
}

int CacheControl::containsKey(const std::u16string& lstrKeyItem, bool bGlobal) {
  if (!siteAllows()) return kAutomationFalse;
  if (!passesGate()) return kAutomationFalse;
  if (storeContainsKey(store_, {keyText(lstrKeyItem), bGlobal, Scope::Session}))
    return kAutomationTrue;
  process_.lastError().set(messages::kNotFound.activeX);
  return kAutomationFalse;
}

std::u16string CacheControl::getLocalItem(const std::u16string& lstrKeyItem, bool bGlobal) {
  if (!siteAllows()) return std::u16string();
  const std::string key = keyText(lstrKeyItem);
  if (passesGateAndExpiry(key, bGlobal) != LocalGate::Alive) return std::u16string();
  return valueText(storeGetItem(store_, {key, bGlobal, Scope::Local}));
}

int CacheControl::removeLocalItem(const std::u16string& lstrKeyItem, bool bGlobal) {
  if (!siteAllows()) return kAutomationFalse;
  return automationBool(storeRemoveItem(store_, {keyText(lstrKeyItem), bGlobal, Scope::Local}));
}

int CacheControl::clearLocal(bool bGlobal) {
  if (!siteAllows()) return kAutomationFalse;
  if (!passesGate()) return kAutomationFalse;
  return automationBool(storeClear(store_, bGlobal, Scope::Local));
}

int CacheControl::containsLocalKey(const std::u16string& lstrKeyItem, bool bGlobal) {
  if (!siteAllows()) return kAutomationFalse;
  const std::string key = keyText(lstrKeyItem);
  if (passesGateAndExpiry(key, bGlobal) != LocalGate::Alive) return kAutomationFalse;
  return automationBool(storeContainsKey(store_, {key, bGlobal, Scope::Local}));
}

int CacheControl::RunPlugin(const std::u16string& lstrDomain) {
  if (!siteAllows()) return kAutomationFalse;
  if (run_) return kAutomationTrue;
  const std::string domain = keyText(lstrDomain);
  const std::string bound = siteVerdict().boundDomain(domain);
  m_DoMain = bound == domain ? lstrDomain : scriptText(bound);
  run_ = true;
  activate(bound, Activation::RunPlugin);
  return kAutomationTrue;
}

int CacheControl::getPluginAvailable() {
  if (!siteAllows()) return kAutomationFalse;
  return automationBool(
      isAvailableState(readUpdateState(*process_.platform().ini, store_.storeFolder())));
}

void CacheControl::alertMsg() {
  if (!siteAllows()) return;
  process_.lastError().set(kUpdateCheckNotice);
}

std::u16string CacheControl::getPluginLastErr(bool bNeedDel) {
  return process_.lastError().readWide(bNeedDel);
}

std::u16string CacheControl::getSerialNumber() {
  if (!siteAllows()) return std::u16string();
  return scriptText(ofc::getSerialNumber(process_.platform()));
}

std::u16string CacheControl::getMacNumber() {
  if (!siteAllows()) return std::u16string();
  return scriptText(ofc::getMacNumber(process_.platform(), true));
}

int CacheControl::openBookingForm(const std::u16string& strBusinessType,
                                  const std::u16string& strTransportType,
                                  const std::u16string& strBookingData) {
  if (!siteAllows()) return kAutomationFalse;
  ofc::openBookingForm(process_.companion(), utf8Text(strBusinessType), utf8Text(strTransportType),
                       utf8Text(strBookingData));
  return kAutomationTrue;
}

int CacheControl::openWendmark(const std::u16string& strOrgId, const std::u16string& strCommand) {
  if (!siteAllows()) return kAutomationFalse;
  storeSetItem(store_, {keyText(strOrgId), true, Scope::Local}, storedValue(strCommand),
               kWendmarkLifetime);
  return automationBool(ofc::openWendmark(process_.companion(), utf8Text(strCommand)));
}

int CacheControl::sendMsgToWendtalk(const std::u16string& strUserId,
                                    const std::u16string& strCommand) {
  if (!siteAllows()) return kRefusedMessengerCode;
  return ofc::sendMsgToWendtalk(process_.companion(), utf8Text(strUserId), utf8Text(strCommand));
}

std::u16string CacheControl::GetActiveVersion() {
  if (!siteAllows()) return std::u16string();
  return u"101";
}

}  // namespace ofc
