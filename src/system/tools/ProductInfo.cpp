#include "system/tools/ProductInfo.h"

#include "system/tools/ToolsModule.h"
#include "system/tools/Translation.h"

CProductInfo* GetProductInfo(int nFlag)
{
    IToolsModule* pModule = nFlag ? CToolsModule::Get() : CToolsModule::GetLoaded();
    return pModule ? pModule->GetProductInfo() : nullptr;
}

uint32_t GetProductInfoInt(int nId, const CWString& strSection)
{
    const CProductInfo* pInfo = GetProductInfo();
    return pInfo ? pInfo->GetInt(nId, strSection) : 0;
}

bool GetProductOption(int nId)
{
    const CProductInfo* pInfo = GetProductInfo();
    return pInfo && pInfo->GetOptionFlag(nId);
}

CWString GetProductString(int nId)
{
    const CProductInfo* pInfo = GetProductInfo();
    return pInfo ? CWString(pInfo->GetString(nId)) : CWString();
}

CWString GetProductText(int nId, bool bTranslate)
{
    const CProductInfo* pInfo = GetProductInfo();
    if (!pInfo)
        return CWString();
    const CWString strText(pInfo->GetText(nId));
    return bTranslate ? Translate(strText) : strText;
}

int GetProductDefinitionValue(const CWString& strPath, int nDefault)
{
    const CProductInfo* pInfo = GetProductInfo();
    return pInfo ? pInfo->GetDefinitionValue(strPath, nDefault) : nDefault;
}

CWString GetProductDisplayName()
{
    const CProductInfo* pProduct = GetProductInfo();
    return pProduct ? CWString(pProduct->GetDisplayName()) : CWString();
}
