/*
 * Builds the main frame's title from its parts and escapes ampersands for the tray tip.
 */
#include "app/frame/TitleText.h"

CWString BuildMainFrameTitle(const SMainFrameTitleParts& parts)
{
    CWString strTitle = parts.strProductTitle;
    if (parts.nZoneCount > 1 && parts.bShowZoneName && !parts.strZoneName.IsEmpty())
        strTitle += u" (" + parts.strZoneName + u")";
    // Only one suffix is added, in this order: with both a server name and party mode set, the
    // title ends in the server name.
    if (!parts.strLibraryServer.IsEmpty())
        strTitle += u" - " + parts.strLibraryServer;
    else if (parts.bPartyMode)
        strTitle += u" - Party Mode";
    else if (!parts.strLibraryName.IsEmpty() && parts.strLibraryName != u"Default")
        strTitle += u" - " + parts.strLibraryName;
    return strTitle;
}

CWString EscapeTrayTip(const CWString& strTip)
{
    CWString strOut;
    for (int i = 0; i < strTip.GetLength(); ++i) {
        if (strTip[i] == u'&')
            strOut += u"&&&";
        else
            strOut += strTip[i];
    }
    return strOut;
}
