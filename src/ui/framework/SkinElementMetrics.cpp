/*
 * Stores the names of a skinned element and reads its dead space from the skin section made of the
 * first two.
 */
#include "ui/framework/SkinElementMetrics.h"

#include "system/modules/IToolsSkinning.h"
#include "system/tools/Skinning.h"

void CSkinElementMetrics::SetNames(const CWString& str1, const CWString& str2, const CWString& str3,
                                   const CWString& str4, const CWString& str5, const CWString& str6)
{
    m_astrNames = {str1, str2, str3, str4, str5, str6};
    // The names must be stored before this, because GetSection reads them. Without a skinning both
    // dead spaces become 0.
    const CVXSkinning* pSkinning = m_pSkinning ? m_pSkinning : GetSkinning();
    const CWString strSection = GetSection();
    m_nLeftDeadSpace = pSkinning ? pSkinning->GetInt(strSection.View(), u"LeftDeadSpace", 0) : 0;
    m_nRightDeadSpace = pSkinning ? pSkinning->GetInt(strSection.View(), u"RightDeadSpace", 0) : 0;
}

CWString CSkinElementMetrics::GetSection() const
{
    return m_astrNames[0] + u"::" + m_astrNames[1];
}
