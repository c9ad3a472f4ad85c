/*
 * Hands texts to the tools module's translation service and returns them unchanged without one.
 * Unlike core's translation hook, a call here may load the module.
 */
#include "system/tools/Translation.h"

#include "system/tools/ToolsModule.h"

CWString Translate(const CWString& strText)
{
    CTranslationHelper* pHelper = GetTranslationHelper();
    if (!pHelper || strText.IsEmpty())
        return strText;
    return CWString(pHelper->Translate(strText));
}

CWString TranslateWithContext(const CWString& strText, HWND)
{
    return Translate(strText);
}

CTranslationHelper* GetTranslationHelper()
{
    IToolsModule* pModule = CToolsModule::Get();
    return pModule ? pModule->GetTranslationHelper() : nullptr;
}
