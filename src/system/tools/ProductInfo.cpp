/*
 * Answers questions about the product by asking the tools module's product object on each call, so
 * the answers themselves are not cached here. Two tables read from environment variables lie over
 * it: one adds options, the other replaces texts by path. Both are function-local statics, built
 * on first use and only read afterwards. When the module is missing, the accessors fall back to
 * null, zero, false, an empty string or the caller's default.
 */
#include "system/tools/ProductInfo.h"

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "system/tools/ToolsModule.h"
#include "system/tools/Translation.h"

namespace {

// HALVORA_PRODUCT_OPTIONS=<id>[,<id>...]: options switched on over the product definition (the
// end-to-end tests of places that only some products show). Read once.
const std::set<int>& SwitchedOnOptions()
{
    // The lambda runs once even when several threads arrive together, so a change to the variable
    // after the first call goes unseen.
    static const std::set<int> s_setOptions = [] {
        std::set<int> setOptions;
        const char* pszList = std::getenv("HALVORA_PRODUCT_OPTIONS");
        std::istringstream in(pszList ? pszList : "");
        for (std::string strId; std::getline(in, strId, ',');) {
            char* pszEnd = nullptr;
            const long nId = std::strtol(strId.c_str(), &pszEnd, 10);
            // Only entries that are a number up to their last character count: "12,x,7a,30" gives
            // 12 and 30. The first test drops entries in which strtol consumed nothing, such as
            // the empty one in "12,,30".
            if (pszEnd != strId.c_str() && *pszEnd == '\0')
                setOptions.insert(static_cast<int>(nId));
        }
        return setOptions;
    }();
    return s_setOptions;
}

// HALVORA_PRODUCT_VALUES=<path>=<value>[\n...]: texts by path over the product definition (the
// end-to-end tests' own store list; "/*/Strings/<id>" for a product string, their start pages). Read once.
const std::map<std::string, std::string>& OverriddenValues()
{
    static const std::map<std::string, std::string> s_mapValues = [] {
        std::map<std::string, std::string> mapValues;
        const char* pszList = std::getenv("HALVORA_PRODUCT_VALUES");
        std::istringstream in(pszList ? pszList : "");
        for (std::string strLine; std::getline(in, strLine);) {
            const size_t nEquals = strLine.find('=');
            if (nEquals != std::string::npos && nEquals > 0)
                mapValues[strLine.substr(0, nEquals)] = strLine.substr(nEquals + 1);
        }
        return mapValues;
    }();
    return s_mapValues;
}

} // namespace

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
    // The environment list can only add options: an id it names is on even without the module, but
    // nothing in it turns an option off.
    return (pInfo && pInfo->GetOptionFlag(nId)) || SwitchedOnOptions().count(nId) != 0;
}

CWString GetProductString(int nId)
{
    const auto it = OverriddenValues().find("/*/Strings/" + std::to_string(nId));
    if (it != OverriddenValues().end())
        return CWString::FromUtf8(it->second);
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

bool GetProductDefinitionText(const CWString& strPath, CWString& strValue)
{
    // The match is exact, including case, and is tried before the module is asked for. On a false
    // return strValue keeps what the caller had in it.
    auto it = OverriddenValues().find(strPath.ToUtf8());
    if (it != OverriddenValues().end()) {
        strValue = CWString::FromUtf8(it->second);
        return true;
    }
    const CProductInfo* pInfo = GetProductInfo();
    std::u16string strText;
    if (!pInfo || !pInfo->GetDefinitionText(strPath.View(), strText))
        return false;
    strValue = CWString(strText);
    return true;
}

CWString GetProductDisplayName()
{
    const CProductInfo* pProduct = GetProductInfo();
    return pProduct ? CWString(pProduct->GetDisplayName()) : CWString();
}

CWString GetProductStartPageTooltip()
{
    const CProductInfo* pProduct = GetProductInfo();
    return pProduct ? Translate(CWString(pProduct->GetStartPageTooltip())) : CWString();
}
