/*
 * Keeps the sinks that containers connect to the control's event interface, in a map from cookie
 * to the sink's reference. The point holds its container for as long as it lives. Advise takes a
 * sink through the event interface or, failing that, IDispatch. Unadvise releases the sink, and
 * the destructor releases any sinks still connected when the last reference goes.
 */
#include "activex/connection_point.h"

#include <olectl.h>

#include <new>

#include "activex/com_identity.h"

namespace ofc::ax {

EventConnectionPoint* EventConnectionPoint::create(IConnectionPointContainer* container) {
  return new (std::nothrow) EventConnectionPoint(container);
}

EventConnectionPoint::EventConnectionPoint(IConnectionPointContainer* container)
    : container_(container) {
  // The container is held so that GetConnectionPointContainer can hand it out for the point's
  // whole life; the destructor releases it.
  container_->AddRef();
}

EventConnectionPoint::~EventConnectionPoint() {
  for (auto& entry : sinks_) entry.second->Release();
  container_->Release();
}

STDMETHODIMP EventConnectionPoint::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid != IID_IUnknown && riid != IID_IConnectionPoint) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = this;
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) EventConnectionPoint::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&references_));
}

STDMETHODIMP_(ULONG) EventConnectionPoint::Release() {
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

STDMETHODIMP EventConnectionPoint::GetConnectionInterface(IID* id) {
  if (!id) return E_POINTER;
  *id = kEventsId;
  return S_OK;
}

STDMETHODIMP EventConnectionPoint::GetConnectionPointContainer(
    IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  *container = container_;
  container_->AddRef();
  return S_OK;
}

STDMETHODIMP EventConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  IUnknown* events = nullptr;
  if (FAILED(sink->QueryInterface(kEventsId, reinterpret_cast<void**>(&events))) &&
      FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&events)))) {
    return CONNECT_E_CANNOTCONNECT;
  }
  try {
    sinks_[nextCookie_] = events;
  } catch (...) {
    events->Release();
    return E_OUTOFMEMORY;
  }
  *cookie = nextCookie_++;
  return S_OK;
}

STDMETHODIMP EventConnectionPoint::Unadvise(DWORD cookie) {
  const auto found = sinks_.find(cookie);
  if (found == sinks_.end()) return CONNECT_E_NOCONNECTION;
  found->second->Release();
  sinks_.erase(found);
  return S_OK;
}

STDMETHODIMP EventConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (connections) *connections = nullptr;
  return E_NOTIMPL;
}

}  // namespace ofc::ax
