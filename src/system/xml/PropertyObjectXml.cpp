/*
 * Writes a property object as a flat XML text and reads it back, both through the document's
 * cursor. Saving adds the root, enters it and appends one element per property; loading finds the
 * root, checks its version, enters it and steps through the items.
 */
#include "system/xml/PropertyObjectXml.h"

#include "core/NumberText.h"
#include "system/xml/XmlDocument.h"

namespace {

// The whole text (blanks around it aside) must be one number.
bool ReadVersion(const CWString& strText, double& dVersion)
{
    std::u16string_view sv = strText.View();
    while (!sv.empty() && sv.back() == u' ')
        sv.remove_suffix(1);
    int nEnd = 0;
    dVersion = TextToDouble(sv, &nEnd);
    // For 1.0x the number ends at 3 but the text has 4 units, so it is refused.
    return nEnd > 0 && static_cast<size_t>(nEnd) == sv.size();
}

} // namespace

CWString SavePropertyObjectXml(const CPropertyObject& object, const CWString& strRoot, const CWString& strVersion)
{
    CXmlDocument document;
    if (!document.AddElement(CWString(), strRoot))
        return CWString();
    // Set before entering, because attributes go to the current element and the root is no longer
    // that afterwards.
    document.SetAttribute(u"version", strVersion);
    document.EnterElement();
    CPropertyObject::SPosition pos = object.GetStartPosition();
    CWString strName;
    CWString strValue;
    while (object.GetNextProperty(pos, strName, strValue)) {
        document.AddElement(strValue, u"Item");
        document.SetAttribute(u"Name", strName);
    }
    return document.GetText();
}

int LoadPropertyObjectXml(CPropertyObject& object, const CWString& strText, const CWString& strRoot, double dVersion)
{
    object.RemoveAll();
    if (strText.IsEmpty())
        return 1;
    CXmlDocument document;
    // An empty root name would match any element, so it is refused.
    if (!document.Parse(strText) || strRoot.IsEmpty() || !document.FindElement(strRoot))
        return 0;
    double dRead = 0.0;
    if (!ReadVersion(document.GetAttribute(u"version"), dRead) || dRead != dVersion)
        return 0;
    document.EnterElement();
    // Each call goes on after the element found last, which ends the loop after the last item.
    while (document.FindElement(u"Item")) {
        const CWString strName = document.GetAttribute(u"Name");
        if (!strName.IsEmpty())
            object.SetString(strName, document.GetData());
    }
    return 1;
}
