/*
 * Clears, copies and reads the record a menu leaves behind; Assign copies the other fields and
 * leaves the choice itself to CopyChoice.
 */
#include "ui/framework/MenuResult.h"

void VXMenuResult::Reset()
{
    m_nId = -1;
    m_strText1.Empty();
    m_strText3.Empty();
    m_astrTexts.RemoveAll();
    m_anPath.RemoveAll();
    m_nExtra = -1;
    m_pItem = nullptr;
    m_strItemText.Empty();
    m_pLevel = nullptr;
    m_strText.Empty();
    m_strDataText.Empty();
    m_strPath.Empty();
    m_anValues.RemoveAll();
    m_nStamp = -1;
}

void VXMenuResult::CopyChoice(const VXMenuResult& other)
{
    m_nId = other.m_nId;
    m_strItemText = other.m_strItemText;
    m_pItem = other.m_pItem;
}

void VXMenuResult::Assign(const VXMenuResult& other)
{
    m_strText1 = other.m_strText1;
    m_strText2 = other.m_strText2;
    m_strText3 = other.m_strText3;
    // Add appends, so the old entries go first. For that reason other must be a different object:
    // assigning an object to itself here would empty its own arrays.
    m_astrTexts.RemoveAll();
    for (int i = 0; i < other.m_astrTexts.GetCount(); ++i)
        m_astrTexts.Add(other.m_astrTexts[i]);
    m_anPath.RemoveAll();
    for (int i = 0; i < other.m_anPath.GetCount(); ++i)
        m_anPath.Add(other.m_anPath[i]);
    m_nExtra = other.m_nExtra;
    m_pLevel = other.m_pLevel;
    m_strText = other.m_strText;
    m_strDataText = other.m_strDataText;
    m_strPath = other.m_strPath;
    m_anValues.RemoveAll();
    for (int i = 0; i < other.m_anValues.GetCount(); ++i)
        m_anValues.Add(other.m_anValues[i]);
    m_nStamp = other.m_nStamp;
    // A virtual call, so an override joins in on assignment; during copy construction the base
    // version runs.
    CopyChoice(other);
}

int VXMenuResult::GetLastPathIndex() const
{
    // A path of 2, 5 gives 5. The 0 for an empty path is also a valid position, so callers that
    // care check the count.
    const int nCount = m_anPath.GetCount();
    return nCount ? m_anPath[nCount - 1] : 0;
}
