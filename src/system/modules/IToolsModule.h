#pragma once
// The tools module "VXTools.so": one root object that owns its services. The program side
// (system/tools) creates it once and hands out the services.
// No CWString crosses the module boundary: each side has its own copy of core, and a CWString
// made on one side must not be released on the other. Texts go in as std::u16string_view and
// come back as std::u16string.

#include "system/modules/IToolsMessageBox.h"
#include "system/modules/IToolsProduct.h"
#include "system/modules/IToolsSkinning.h"
#include "system/modules/IToolsStrings.h"
#include "system/modules/IToolsTranslation.h"

class IToolsModule {
public:
    static constexpr int c_nInterfaceVersion = 1;
    virtual ~IToolsModule() = default;

    // Owned by the module object; never null.
    virtual CStringHelper* GetStringHelper() = 0;
    virtual CTranslationHelper* GetTranslationHelper() = 0;
    virtual CProductInfo* GetProductInfo() = 0;
    virtual CVXMessageBoxHelper* GetMessageBoxHelper() = 0;
    // Null: there is no skin engine yet.
    virtual CVXSkinning* GetSkinning(bool bCreate) = 0;
};

#define HALVORA_TOOLS_MODULE "VXTools.so"
#define HALVORA_TOOLS_ENTRY "CreateTools"
