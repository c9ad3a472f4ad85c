#pragma once
// The reader of a skin's "main.xml": the header (root "ZNS", Version 1.0) with the extras,
// tooltip and menu sections, and the items of one window. Names of elements and attributes
// match ignoring case; numbers read as the C library reads them (0 without digits); colours
// are RRGGBB (-1 for fewer than six digits). Skin files are taken from the skin folder only.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"
#include "system/xml/XmlDocument.h"
#include "ui/skins/engine/TessarkItems.h"

// An entry of the "Extras" section, handed to the script host.
struct STessarkExtra {
    CWString m_strFile;
    CWString m_strType;
    CWString m_strGroup;
};

struct STessarkHeader {
    std::vector<STessarkExtra> m_aExtras;
    CTessarkStyle m_tooltipStyle;
    CTessarkStyle m_menuStyle;
};

// The C library's reading of a decimal integer: leading blanks, a sign, digits; 0 without
// digits; clamped to the int range.
int TessarkTextToInt(const CWString& strText);

// Reads the root, the version and the skin-wide sections; false for another root or version.
bool ReadTessarkHeader(CXmlDocument& doc, STessarkHeader& header);

// Reads the items of the named window into the set. A window the file does not name has no
// background and no items. False with the error text ("Window 'w', Item 'i', Atribute 'a'
// invalid", "Invalid bitmap file '...'") when an item cannot be read.
bool ReadTessarkWindowItems(CXmlDocument& doc, const CWString& strSkinFolder, const CWString& strWindowName,
                            CTessarkWindowItems& items, CWString& strError);

// The same, showing "Failed to load Tessark skin." with the error in an information box.
bool LoadTessarkWindowItems(CXmlDocument& doc, const CWString& strSkinFolder, const CWString& strWindowName,
                            CTessarkWindowItems& items);

// The class identifiers of the built-in placeholder controls.
CLSID TessarkTracklistClsid();
CLSID TessarkVisualizationClsid();
CLSID TessarkPictureClsid();
