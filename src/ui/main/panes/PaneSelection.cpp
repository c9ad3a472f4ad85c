/*
 * Remembers a pane's selected values so that they can be recognised again in a newly filled list.
 * The values are kept as copies in a list, with a set of lower-cased paths beside it for lookup;
 * Add, SetFromText and Clear change both together. The "all" row is held as a flag instead of a
 * key.
 */
#include "ui/main/panes/PaneSelection.h"

#include "core/CharCase.h"
#include "library/organise/BrowserCategory.h"

void CPaneSelection::Clear()
{
    m_aValues.Clear(true);
    m_setKeys.clear();
    m_bHasAllRow = false;
}

std::u16string CPaneSelection::FoldedKey(const CBrowserCategory& category, const CBrowserCategoryValue* pValue)
{
    // The value's path as GetValuePath spells it, built and lowered in one buffer: a refill
    // asks this once per value.
    const char16_t chSeparator = category.GetLevelSeparator();
    std::u16string strKey;
    // Extra "Rock" and name "Pop" with the separator '\' give "rock\pop"; an extra already ending
    // in the separator does not get a second one.
    if (pValue->m_pszExtra) {
        strKey = pValue->m_pszExtra;
        if (!strKey.empty() && strKey.back() != chSeparator)
            strKey.push_back(chSeparator);
    }
    strKey += pValue->m_pszName;
    for (char16_t& ch : strKey)
        ch = ToLowerUnit(ch);
    return strKey;
}

void CPaneSelection::AddKey(const CBrowserCategory& category, const CBrowserCategoryValue* pValue)
{
    if (IsSpecialOfClass(pValue, kValueClassAll))
        m_bHasAllRow = true;
    else
        m_setKeys.insert(FoldedKey(category, pValue));
}

void CPaneSelection::Add(const CBrowserCategory& category, const CBrowserCategoryValue* pValue)
{
    // If no copy can be made, neither the list nor the keys change. Adding a value twice lists it
    // twice but leaves one key.
    if (CBrowserCategoryValue* pCopy = m_aValues.NewValue(pValue->GetName(), pValue->GetExtra(), pValue->m_nFlags,
                                                          pValue->m_nOwner)) {
        m_aValues.Append(pCopy);
        AddKey(category, pCopy);
    }
}

bool CPaneSelection::Matches(const CBrowserCategory& category, const CBrowserCategoryValue* pValue) const
{
    if (IsSpecialOfClass(pValue, kValueClassAll))
        return m_bHasAllRow;
    // Testing for an empty set first spares building a key for each value when nothing is
    // selected.
    return !m_setKeys.empty() && m_setKeys.contains(FoldedKey(category, pValue));
}

void CPaneSelection::SetFromText(const CBrowserCategory& category, const CWString& strText)
{
    Clear();
    if (!m_aValues.SetFromText(strText)) {
        // Clearing again drops whatever was read before the text failed, leaving an empty
        // selection rather than part of one.
        Clear();
        return;
    }
    for (const CBrowserCategoryValue* pValue : m_aValues)
        AddKey(category, pValue);
}
