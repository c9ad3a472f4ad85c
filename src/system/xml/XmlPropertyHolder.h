#pragma once
// CXmlPropertyHolder: a property bag whose text form is the XML form with the root
// "XMLPH" and version "1.0": "<XMLPH version=\"1.0\">" + one "Item" per value + "</XMLPH>".
// Such texts travel as cell values and settings values. Presence is HasProperty.
// Thread: the owner's.

#include "core/PropertyObject.h"
#include "core/WString.h"

class CXmlPropertyHolder : public CPropertyObject {
public:
    CXmlPropertyHolder() = default;
    // Reads the text (FromXml); a text that is no such bag leaves the holder empty.
    explicit CXmlPropertyHolder(const CWString& strXml);

    CWString Get(const CWString& strName, const CWString& strDefault = CWString()) const;
    int GetValue(const CWString& strName, int nDefault = 0) const;

    CWString ToXml() const;
    // Replaces the values by the text's; false (and no values) for any text that is not
    // an "XMLPH" bag of version 1.0, the empty text included.
    [[nodiscard]] bool FromXml(const CWString& strXml);
};
