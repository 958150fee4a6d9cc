#pragma once
// What the parameters know of the result elements they create for their items: an empty base
// class with the hook that stamps a sub-parameter's GUID, and a factory through which the
// parameters create the element classes of the result engine (a higher layer). The result
// library fills the factory in RegisterResultElements(); a call left unfilled creates nothing.
#include "deflang/streams.h"
#include "framework/objects.h"

#include <memory>

class TMURResElemBasic : public TQORObject {
public:
    // Stamps the GUID of the sub-parameter whose item the element stands for; nothing here.
    virtual void StampSubParGUID(const TGUID& guid) { (void)guid; }
};

// The creation calls of the element classes, one per class the parameters create; they are
// added here as the parameters that need them are built.
struct TMURResElemFactory {
};

TMURResElemFactory& GetResElemFactory();
