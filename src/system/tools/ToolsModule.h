#pragma once
// The program's hold on the tools module "VXTools.so". Load finds it through the module
// loader, points its translation at the data folder's "Languages/" and its product definition
// at the install folder's "Data/ProductDefinition.xml", and installs core's translation and
// comparison hooks and the settings helper's product-default hook. Without the module every
// accessor keeps its null path: Translate is the identity, product values are empty or 0,
// boxes give their default answer, GetSkinning and GetStringHelper give null.
// Note: the settings helper's hooks are installed as a whole; the start-up code must install
// the other hooks after Load, or pass them to it.
// A missing module is looked for again once the loader's folder has moved; a loaded one stays.
// Thread: any; the module loads once, under a lock.

#include "system/modules/IToolsModule.h"

class CToolsModule {
public:
    // Loads the module on first use; false when it is missing.
    static bool Load();
    // The module object, loading it on first use; null when missing.
    static IToolsModule* Get();
    // The module object if it has been loaded, without loading it.
    static IToolsModule* GetLoaded();

    // Tests: forgets the module object and the hooks; the next Get looks for pszFileName
    // (a name never loaded yet is searched anew in the loader's folder).
    static void ResetForTests(const char* pszFileName = HALVORA_TOOLS_MODULE);
};
