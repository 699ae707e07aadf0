// The connection point of the control's event interface, which has no members: containers may
// connect their sinks, which are kept until disconnected and never called.
#pragma once

#include <ocidl.h>

#include <map>

namespace ofc::ax {

class EventConnectionPoint final : public IConnectionPoint {
 public:
  // A new connection point with one reference, holding its container.
  static EventConnectionPoint* create(IConnectionPointContainer* container);

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP GetConnectionInterface(IID* id) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumConnections(IEnumConnections** connections) override;

 private:
  explicit EventConnectionPoint(IConnectionPointContainer* container);
  ~EventConnectionPoint();

  LONG references_ = 1;
  IConnectionPointContainer* container_;
  std::map<DWORD, IUnknown*> sinks_;
  DWORD nextCookie_ = 1;
};

}  // namespace ofc::ax
