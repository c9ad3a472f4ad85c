/*
 * Builds requests by adding elements at the document's current level, and reads responses by
 * moving a position through their levels. MNEnterPath goes down to the wanted level; MNChildText
 * and MNHasChild then search it from its start, while MNNextChild goes on from the present
 * position and so suits repeated elements.
 */
#include "store/music/MNRequest.h"

CMNRequest::CMNRequest(const CWString& strMethod, const CWString& strNamespace)
{
    m_message.BeginEnvelope(strMethod, u"xmlns:tns", strNamespace, ESoapEnvelopeStart::Body);
}

CMNRequest& CMNRequest::Add(const CWString& strName, const CWString& strText)
{
    m_message.Document().AddElement(strText, strName, eXmlAddChild);
    return *this;
}

CMNRequest& CMNRequest::AddInt(const CWString& strName, int nValue)
{
    return Add(strName, CWString::FormatNew(u"%d", nValue));
}

CMNRequest& CMNRequest::AddNil(const CWString& strName)
{
    // The attribute travels inside the name text, so the element is added with it and without
    // content.
    return Add(strName + u" xsi:nil=\"true\"", CWString());
}

CMNRequest& CMNRequest::Enter(const CWString& strName)
{
    m_message.Document().AddElement(CWString(), strName, eXmlAddChild);
    m_message.Document().EnterElement();
    return *this;
}

CMNRequest& CMNRequest::Leave()
{
    m_message.Document().LeaveElement();
    return *this;
}

bool MNEnterPath(CXmlDocument& document, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* pszName : names) {
        // Rewinding at each step makes the order of siblings irrelevant. An empty path succeeds
        // without moving.
        document.RewindLevel();
        if (SoapFindChildByLocalName(document, pszName) != 1 || !document.EnterElement())
            return false;
    }
    return true;
}

CWString MNChildText(CXmlDocument& document, const CWString& strLocalName)
{
    document.RewindLevel();
    return SoapFindChildByLocalName(document, strLocalName) == 1 ? document.GetData() : CWString();
}

bool MNHasChild(CXmlDocument& document, const CWString& strLocalName)
{
    document.RewindLevel();
    return SoapFindChildByLocalName(document, strLocalName) == 1;
}

bool MNNextChild(CXmlDocument& document, const CWString& strLocalName)
{
    CWString strName;
    // A failed search has run through the rest of the level, so another search needs a rewind
    // first.
    while (document.FindElement()) {
        SoapGetLocalName(document, strName);
        if (strName == strLocalName)
            return true;
    }
    return false;
}
