#pragma once
// The skinning engine of the tools module; null while there is none (no module, or no skin
// engine yet): callers then draw without skin items.
// Thread: the UI thread.

#include "system/modules/IToolsSkinning.h"

// With bCreate false the existing engine only.
CVXSkinning* GetSkinning(bool bCreate = false);

// Tests: an engine that GetSkinning gives instead of the module's (null restores the module's).
// Returns the previous one.
CVXSkinning* SetSkinningForTests(CVXSkinning* pSkinning);
