// The two flavours of the plug-in share one store and one method layer. What differs between
// them is gathered in this one value, which a binding chooses once and the few places that
// differ read.
#pragma once

namespace ofc {

enum class FlavourKind { ActiveX, Npapi };

struct Flavour {
  FlavourKind kind;
  // Total sleep a retried runner may spend on one statement before it gives up.
  unsigned retryBudgetMs;
  // NPAPI keeps one connection for the life of the scriptable object; ActiveX opens one per step.
  bool sharedConnection;
  // A local item is alive while now < timeout (ActiveX) or now <= timeout (NPAPI).
  bool aliveAtTimeout;

  bool isNpapi() const { return kind == FlavourKind::Npapi; }
  bool isActiveX() const { return kind == FlavourKind::ActiveX; }

  static constexpr Flavour activeX() { return Flavour{FlavourKind::ActiveX, 3000, false, false}; }
  static constexpr Flavour npapi() { return Flavour{FlavourKind::Npapi, 2000, true, true}; }
};

}  // namespace ofc
