// XML texts: skins, settings and files from the network, parsed and walked.

#include "support/FuzzTarget.h"
#include "system/xml/XmlDocument.h"

namespace {

// Parses arbitrary text as XML and, if that works, walks the elements, looks up a path and writes
// the document back to text. The walk moves the document's own position: each EnterElement is
// paired with a LeaveElement, so the loop goes on among the siblings of the level it returns to.
void Walk(CXmlDocument& document, int nDepth)
{
    // At depth 31 an element is still entered, and the call for depth 32 returns at once, so
    // nesting can't exhaust the stack.
    while (nDepth < 32 && document.FindChildElement() && document.EnterElement()) {
        (void)document.GetNodeName();
        (void)document.GetData();
        (void)document.GetAttribute(u"Name");
        Walk(document, nDepth + 1);
        document.LeaveElement();
    }
}

} // namespace

std::vector<std::string> MakeFuzzSeeds()
{
    CXmlDocument document;
    document.AddElement(CWString(), u"Skin");
    document.SetAttribute(u"Name", u"A & <b> \"c\"");
    document.AddElement(u"text \u00e9\u4e2d", u"Item", eXmlAddChild);
    document.AddElementInt(u"Count", -42, eXmlAddChild);
    document.AddRawXml(u"<Raw a='1'><![CDATA[x<y]]><!-- c --></Raw>");
    return {document.GetText().ToUtf8(), "<?xml version=\"1.0\"?><!DOCTYPE a><a>&amp;&#x41;&#66;</a>"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > 64 * 1024)
        return 0;
    CXmlDocument document;
    if (!document.Parse(CWString::FromUtf8(std::string_view(reinterpret_cast<const char*>(pData), nSize))))
        return 0;
    if (document.FindElement()) {
        (void)document.GetNodeName();
        Walk(document, 0);
    }
    (void)document.FindElementData(u"/*/Item");
    (void)document.GetText();
    return 0;
}
