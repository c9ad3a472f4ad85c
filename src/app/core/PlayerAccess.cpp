#include "app/core/PlayerAccess.h"

namespace {

IHVPlayerAccess* s_pPlayerAccess = nullptr;

} // namespace

IHVPlayerAccess* GetPlayerAccess()
{
    return s_pPlayerAccess;
}

void SetPlayerAccess(IHVPlayerAccess* pAccess)
{
    s_pPlayerAccess = pAccess;
}
