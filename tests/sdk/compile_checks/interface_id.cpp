// Compiled, never linked, by the interface id tests: an interface whose id is INTERFACE_ID. An
// id shorter than 14 characters must stop the compilation.

#include <nx/sdk/interface.h>

class IProbe: public nx::sdk::Interface<IProbe>
{
public:
    static auto interfaceId() { return makeId(INTERFACE_ID); }
};

const nx::sdk::IRefCountable::InterfaceId* probeId()
{
    return IProbe::interfaceId();
}
