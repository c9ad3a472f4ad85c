#pragma once
// CLayoutDefinition: a named layout of a skin file, the list of items that cut or centre its
// rectangles. Read from an element "Layout" with the attributes Name and Location and child
// elements "Item" (names matched ignoring case; a missing attribute reads as empty).
// Thread: any (a plain value).

#include <vector>

#include "core/WString.h"

class CXmlDocument;

struct CLayoutItem {
    CWString m_strName;      // empty: the rectangle is not stored
    CWString m_strPlacement; // Left, Right, Top, Bottom, CenterX, CenterY, All, Center, Inside
    CWString m_strSize;      // size expression
    CWString m_strCrop;      // gap left after an edge item
    CWString m_strBase;      // area to work in; empty: the layout's own
    CWString m_strCondition; // the item is empty when this evaluates to 0
};

class CLayoutDefinition {
public:
    // The document's current element is the "Layout" element; returns 1.
    static int Read(CXmlDocument& doc, CLayoutDefinition& definition);

    CWString m_strName;
    CWString m_strLocation;
    std::vector<CLayoutItem> m_aItems;
};
