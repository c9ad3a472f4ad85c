#pragma once
// Which player bar a skin family gets: "Orvelle - Family" the family bar, "Orvelle - Tembry"
// the panel bar, the program's own default skin (which draws no frame or caption of its own)
// the standard bar, any other family the skinned bar. Names match exactly.
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/MessageWnd.h"
#include "ui/main/playerbar/PlayerBarWnd.h"

inline constexpr const char16_t* kDefaultSkinFamily = u"Halvora - Default";

VXWndPtr<CPlayerBarWnd> MakePlayerBarForSkinFamily(const CWString& strFamily);
// The family of the skin in use; empty without one.
CWString GetCurrentSkinFamily();
