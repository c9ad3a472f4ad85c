/*
 * Parses a SOAP response's raw text into a tree and finds elements in it by local name, whatever
 * prefix the service chose. The constructor locates the body through the same search that callers
 * later use below the answer.
 */
#include "store/music/SoapAnswer.h"

#include "store/soap/SoapMessage.h"

CWString SoapAnswerLocalName(const CXmlElementView& element)
{
    CWString strPrefix;
    CWString strLocal;
    SoapStripPrefix(element.GetName(), strPrefix, strLocal);
    return strLocal;
}

CXmlElementView SoapAnswerFind(const CXmlElementView& element, const char16_t* pszName)
{
    // Depth first: a child's descendants are searched before its next sibling, so a nested match
    // wins over a later one at this level.
    for (CXmlElementView child = element.FirstChild(); child; child = child.NextSibling()) {
        if (SoapAnswerLocalName(child).CompareNoCase(pszName) == 0)
            return child;
        if (CXmlElementView found = SoapAnswerFind(child, pszName))
            return found;
    }
    return CXmlElementView();
}

CWString SoapAnswerText(const CXmlElementView& element, const char16_t* pszName)
{
    const CXmlElementView found = SoapAnswerFind(element, pszName);
    return found ? found.GetData() : CWString();
}

SSoapAnswer::SSoapAnswer(const CSoapMessage& response)
{
    // Text that does not parse leaves the answer an empty view, the same as a missing body.
    if (!document.ParseUtf8(response.GetRawText().ToUtf8()))
        return;
    const CXmlElementView body = SoapAnswerFind(document.GetRootView(), u"Body");
    answer = body ? body.FirstChild() : CXmlElementView();
}
