#pragma once
// CXmlAttributeMap: the repeated entries of a parsed document, read by name and index.
// An entry is any element of the document, in document order; names follow the
// document's case rule. Thread: the owner's.

#include <vector>

#include "core/WString.h"
#include "system/xml/XmlDocument.h"

class CXmlAttributeMap {
public:
    explicit CXmlAttributeMap(const CXmlDocument& document);

    // The number of entries with that name.
    int Get(const CWString& strName) const;
    // The text at a '\' path below entry nIndex of the path's first name ("Item\N": the
    // "N" child of the nIndex-th "Item"); empty when missing.
    CWString Load(const CWString& strPath, int nIndex) const;

private:
    struct SEntry {
        CWString strName;
        CWString strData;
        CXmlDocument::Pos pos;
    };

    bool NamesEqual(const CWString& a, std::u16string_view b) const;

    mutable CXmlDocument m_document; // a copy whose cursor the lookups move
    std::vector<SEntry> m_aEntries;
};
