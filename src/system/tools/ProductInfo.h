#pragma once
// The program side of the product definition. Without the tools module texts are empty,
// numbers 0 and options off.
// Thread: any.

#include <cstdint>

#include "core/WString.h"
#include "system/modules/IToolsProduct.h"

// The product definition; with nFlag 0 only when the module is already loaded, else loading
// it on first use; null when it is missing.
CProductInfo* GetProductInfo(int nFlag = 1);
// A number by (id, section); 0 when the module or the value is missing.
uint32_t GetProductInfoInt(int nId, const CWString& strSection = CWString());
// The definition's option, or on when HALVORA_PRODUCT_OPTIONS (ids joined by commas) names it.
bool GetProductOption(int nId);
CWString GetProductString(int nId);
// A product text, translated when asked; empty when missing.
CWString GetProductText(int nId, bool bTranslate = true);
// The product's display name; empty without the module.
CWString GetProductDisplayName();
// The start page's tooltip, translated; empty without the module.
CWString GetProductStartPageTooltip();
// A value by path ("/*/General/DefaultShuffleMode"); the default when missing.
int GetProductDefinitionValue(const CWString& strPath, int nDefault);
// A text by path ("/*/Stores"), or the one HALVORA_PRODUCT_VALUES gives it (lines
// "<path>=<value>"); false when neither has one.
bool GetProductDefinitionText(const CWString& strPath, CWString& strValue);
