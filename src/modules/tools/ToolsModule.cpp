// The module's entry point and root object.

#include "modules/tools/MessageBoxService.h"
#include "modules/tools/ProductDefinition.h"
#include "modules/tools/StringService.h"
#include "modules/tools/TranslationService.h"
#include "system/modules/IToolsModule.h"
#include "system/modules/ModuleLoader.h"

namespace {

// Every getter except GetSkinning returns the address of a member, so those pointers stay valid
// only while this object lives and must not be deleted by callers.
class CToolsModuleObject final : public IToolsModule {
public:
    CStringHelper* GetStringHelper() override { return &m_strings; }
    CTranslationHelper* GetTranslationHelper() override { return &m_translation; }
    CProductInfo* GetProductInfo() override { return &m_product; }
    CVXMessageBoxHelper* GetMessageBoxHelper() override { return &m_messageBoxes; }
    // The skin engine is not built yet: callers draw without skin items.
    CVXSkinning* GetSkinning(bool) override { return nullptr; }

private:
    CStringService m_strings;
    CTranslationService m_translation;
    CProductDefinition m_product;
    CMessageBoxService m_messageBoxes;
};

} // namespace

HALVORA_MODULE_ENTRY IToolsModule* CreateTools(int nVersion)
{
    // The version is compared before anything is built: a caller compiled against another
    // interface would call through a mismatched vtable, so it gets null instead.
    if (nVersion != IToolsModule::c_nInterfaceVersion)
        return nullptr;
    // The caller receives the only pointer to this object; nothing here keeps one.
    return new CToolsModuleObject;
}
