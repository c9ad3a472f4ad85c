#pragma once
// The texts the main frame shows: its title and its tray tip.
// Thread: any (plain functions of their inputs).

#include "core/WString.h"

struct SMainFrameTitleParts {
    CWString strProductTitle;
    int nZoneCount = 1;
    bool bShowZoneName = false; // the product shows the zone's name when there are several zones
    CWString strZoneName;       // empty for the first zone's default name
    CWString strLibraryServer;  // the library server's name while one serves the library
    bool bPartyMode = false;
    CWString strLibraryName;
};

// "Title (Zone) - Server", "Title - Party Mode" or "Title - Library" (not for "Default").
CWString BuildMainFrameTitle(const SMainFrameTitleParts& parts);
// Every "&" becomes "&&&", so that the tray shows the text as it is.
CWString EscapeTrayTip(const CWString& strTip);
