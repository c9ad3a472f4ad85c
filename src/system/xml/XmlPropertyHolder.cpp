/*
 * Turns a property bag into XML text and back, leaving the format to SavePropertyObjectXml and
 * LoadPropertyObjectXml, which share one root name.
 */
#include "system/xml/XmlPropertyHolder.h"

#include "system/xml/PropertyObjectXml.h"

namespace {
constexpr const char16_t* kRoot = u"XMLPH";
}

CXmlPropertyHolder::CXmlPropertyHolder(const CWString& strXml)
{
    (void)FromXml(strXml);
}

CWString CXmlPropertyHolder::Get(const CWString& strName, const CWString& strDefault) const
{
    return GetString(strName, strDefault);
}

int CXmlPropertyHolder::GetValue(const CWString& strName, int nDefault) const
{
    return GetInt(strName, nDefault);
}

CWString CXmlPropertyHolder::ToXml() const
{
    return SavePropertyObjectXml(*this, kRoot, u"1.0");
}

bool CXmlPropertyHolder::FromXml(const CWString& strXml)
{
    // The bag is cleared here because the empty text does not reach the loader.
    if (strXml.IsEmpty()) {
        RemoveAll();
        return false;
    }
    return LoadPropertyObjectXml(*this, strXml, kRoot, 1.0) == 1;
}
