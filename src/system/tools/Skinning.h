#pragma once
// The skinning engine: the tools module's, else the one the program installed; null while
// there is none: callers then draw without skin items.
// Thread: the UI thread.

#include "system/modules/IToolsSkinning.h"

// With bCreate false the existing engine only.
CVXSkinning* GetSkinning(bool bCreate = false);

// The program's own engine, given when the tools module has none (the module cannot draw into
// the program's windows); null removes it. Returns the previous one.
CVXSkinning* InstallProgramSkinning(CVXSkinning* pSkinning);

// Tests: an engine that GetSkinning gives instead of the module's (null restores the module's).
// Returns the previous one.
CVXSkinning* SetSkinningForTests(CVXSkinning* pSkinning);
