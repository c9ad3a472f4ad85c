/*
 * Keeps the remembered values in two forms: copies in an array, which supplies the saved text, and
 * lower-cased path keys in a hash set, which answers matches. Add and SetFromText fill both and
 * Clear empties both, so the two stay in step. An "All" row gets no key; a flag stands for it.
 */
#include "ui/main/panes/CategoryValueSet.h"

#include "core/CharCase.h"
#include "library/organise/BrowserCategory.h"

void CCategoryValueSet::Clear()
{
    m_aValues.Clear(true);
    m_setKeys.clear();
    m_bHasAllRow = false;
}

std::u16string CCategoryValueSet::FoldedKey(const CBrowserCategory& category, const CBrowserCategoryValue* pValue)
{
    std::u16string strKey;
    FoldKeyInto(category, pValue, strKey);
    return strKey;
}

void CCategoryValueSet::FoldKeyInto(const CBrowserCategory& category, const CBrowserCategoryValue* pValue,
                                    std::u16string& strKey)
{
    // The value's path as GetValuePath spells it, built and lowered in one buffer.
    const char16_t chSeparator = category.GetLevelSeparator();
    strKey.clear();
    // With a backslash as separator, extra "Jazz" and name "Live" give "jazz\live"; extra "Jazz\"
    // gives the same key, since a separator already at the end is not doubled.
    if (pValue->m_pszExtra) {
        strKey = pValue->m_pszExtra;
        if (!strKey.empty() && strKey.back() != chSeparator)
            strKey.push_back(chSeparator);
    }
    strKey += pValue->m_pszName;
    for (char16_t& ch : strKey)
        ch = ToLowerUnit(ch);
}

void CCategoryValueSet::AddKey(const CBrowserCategory& category, const CBrowserCategoryValue* pValue)
{
    if (IsSpecialOfClass(pValue, kValueClassAll))
        m_bHasAllRow = true;
    else
        m_setKeys.insert(FoldedKey(category, pValue));
}

void CCategoryValueSet::Add(const CBrowserCategory& category, const CBrowserCategoryValue* pValue)
{
    // When no copy is made, neither the array nor the keys change.
    if (CBrowserCategoryValue* pCopy = m_aValues.NewValue(pValue->GetName(), pValue->GetExtra(), pValue->m_nFlags,
                                                          pValue->m_nOwner)) {
        m_aValues.Append(pCopy);
        AddKey(category, pCopy);
    }
}

bool CCategoryValueSet::Matches(const CBrowserCategory& category, const CBrowserCategoryValue* pValue) const
{
    if (IsSpecialOfClass(pValue, kValueClassAll))
        return m_bHasAllRow;
    if (m_setKeys.empty())
        return false;
    // A refill matches every value of the pane: one buffer serves all of them.
    thread_local std::u16string s_strKey;
    // The buffer is cleared inside this call, so nothing of the previous value's key remains in
    // it.
    FoldKeyInto(category, pValue, s_strKey);
    return m_setKeys.contains(s_strKey);
}

void CCategoryValueSet::SetFromText(const CBrowserCategory& category, const CWString& strText)
{
    Clear();
    if (!m_aValues.SetFromText(strText)) {
        // Clears again so that values read before the failure cannot stay in the array without
        // keys.
        Clear();
        return;
    }
    for (const CBrowserCategoryValue* pValue : m_aValues)
        AddKey(category, pValue);
}
