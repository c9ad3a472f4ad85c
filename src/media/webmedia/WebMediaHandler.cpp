#include "media/webmedia/WebMediaHandler.h"

#include "media/webmedia/WebMediaPlugin.h"

bool CWebMediaHandler::Open(const CWString& strAddress, const CWString& strTitle, bool bForce)
{
    // The list's first start page is the audio one.
    CWebMediaPlugin* pAudio = m_sites.GetAt(0);
    return pAudio && m_ends.HandleStreamLink(kWebMediaAudio, *pAudio, strAddress, strTitle, bForce);
}
