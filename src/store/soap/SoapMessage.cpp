/*
 * Builds SOAP requests, posts them and judges the answers. A caller fills a CSoapMessage through
 * BeginEnvelope, and BeginBody if it began with a header, then wraps it in a CSoapCall, which
 * fixes the request text. Post checks cancellation and credentials, tries the cache, and otherwise
 * sends the request; cached and fresh bytes both pass through AcceptResponse, which parses them
 * and sets the outcome. The name helpers compare elements without their prefix, because a service
 * may choose its own prefixes.
 */
#include "store/soap/SoapMessage.h"

#include <string>

#include "core/PropertyObject.h"
#include "store/soap/SoapCache.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/net/HttpRequest.h"
#include "system/net/NetworkInfo.h"
#include "system/net/SimpleUrl.h"

namespace {

constexpr char16_t kDeclaration[] = u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
constexpr char16_t kEnvelopeNamespace[] = u"http://schemas.xmlsoap.org/soap/envelope/";
constexpr char16_t kEncodingNamespace[] = u"http://schemas.xmlsoap.org/soap/encoding/";
constexpr char16_t kSchemaInstanceNamespace[] = u"http://www.w3.org/2001/XMLSchema-instance";
constexpr char16_t kSchemaNamespace[] = u"http://www.w3.org/2001/XMLSchema";
// A failed answer goes to the log only this far: enough to see the fault.
constexpr int kLoggedAnswerLength = 2000;

CWString LocalPartOf(const CWString& strName)
{
    CWString strPrefix;
    CWString strLocal;
    SoapStripPrefix(strName, strPrefix, strLocal);
    return strLocal;
}

} // namespace

CSoapMessage::CSoapMessage(const CWString& strRawText) : m_strRawText(strRawText)
{
}

// Resets the document and any raw text, so a message object can be used again. The namespace URI
// is kept even when no attribute is named, because BeginBody and the SOAPAction header read it
// later.
void CSoapMessage::BeginEnvelope(const CWString& strMethod, const CWString& strNamespaceAttribute,
                                 const CWString& strNamespaceURI, ESoapEnvelopeStart eStart)
{
    m_document = CXmlDocument();
    m_strRawText = CWString();
    m_strRawUtf8.clear();
    m_strMethodName = strMethod;
    m_strNamespaceURI = strNamespaceURI;
    m_document.AddElement(CWString(), u"s:Envelope");
    m_document.SetAttribute(u"xmlns:s", kEnvelopeNamespace);
    m_document.SetAttribute(u"s:encodingStyle", kEncodingNamespace);
    m_document.SetAttribute(u"xmlns:xsi", kSchemaInstanceNamespace);
    m_document.SetAttribute(u"xmlns:xsd", kSchemaNamespace);
    m_document.EnterElement();
    m_document.AddElement(CWString(), eStart == ESoapEnvelopeStart::Header ? u"s:Header" : u"s:Body");
    m_document.EnterElement();
    m_document.AddElement(CWString(), strMethod);
    if (strNamespaceAttribute.IsNotEmpty())
        m_document.SetAttribute(strNamespaceAttribute, m_strNamespaceURI);
}

void CSoapMessage::BeginBody(const CWString& strMethod, const CWString& strNamespaceAttribute)
{
    // The body's method names the action and the answer expected.
    m_strMethodName = strMethod;
    // One step up leads from the header's children to "s:Header", so that "s:Body" becomes its
    // sibling. The document must therefore still stand on the level BeginEnvelope left it on, not
    // inside the header element.
    m_document.LeaveElement();
    m_document.AddElement(CWString(), u"s:Body");
    m_document.EnterElement();
    m_document.AddElement(CWString(), strMethod);
    if (strNamespaceAttribute.IsNotEmpty())
        m_document.SetAttribute(strNamespaceAttribute, m_strNamespaceURI);
}

CWString CSoapMessage::GetRawText() const
{
    // Received bytes win over the text given to the constructor; the conversion runs again at each
    // call.
    return m_strRawUtf8.empty() ? m_strRawText : CWString::FromUtf8(m_strRawUtf8);
}

CWString CSoapMessage::GetMethodLocalName() const
{
    return LocalPartOf(m_strMethodName);
}

CWString CSoapMessage::GetRequestText() const
{
    return kDeclaration + m_document.GetText();
}

// A namespace of "urn:x" and the method "m:Get" give "SOAPAction: urn:x/Get".
CWString CSoapMessage::MakeSoapActionHeader(const CSoapCall& call)
{
    const CSoapMessage& message = call.GetMessage();
    CWString strAction = message.GetNamespaceURI();
    if (!strAction.View().ends_with(u'/'))
        strAction += u"/";
    strAction += message.GetMethodLocalName();
    return CWString::FormatNew(u"%s: %s", CWString(u"SOAPAction"), strAction);
}

bool CSoapMessage::CheckResponse()
{
    // Climbs to the top level first, so the check does not depend on where earlier reading left
    // the document and can be repeated.
    m_document.RewindLevel();
    while (m_document.LeaveElement()) {
    }
    m_document.RewindLevel();
    if (!m_document.FindElement())
        return false;
    CWString strName;
    SoapGetLocalName(m_document, strName);
    if (strName != u"Envelope" || !m_document.EnterElement())
        return false;
    // The envelope's children walked in order: positions would index the whole answer.
    bool bBody = false;
    while (!bBody && m_document.FindElement()) {
        SoapGetLocalName(m_document, strName);
        bBody = strName == u"Body";
    }
    // Leaves the body's first element current, which is where AcceptResponse reads the name. An
    // empty body fails here.
    return bBody && m_document.EnterElement() && m_document.FindElement();
}

// The outcome starts as NoAnswer and changes only once the envelope has been recognised, so text
// that is no XML is not taken for a refusal. For a request "m:GetList" the expected element is
// "GetListResponse" under whatever prefix; any other name, a fault included, is Refused.
int CSoapMessage::AcceptResponse(const CSoapCall& call, std::string&& strAnswer)
{
    m_strRawText = CWString();
    m_strRawUtf8 = std::move(strAnswer);
    m_document = CXmlDocument();
    m_eOutcome = ESoapOutcome::NoAnswer;
    if (!m_document.ParseUtf8(m_strRawUtf8) || !m_document.HasContent() || !CheckResponse())
        return 0;
    CWString strName;
    SoapGetLocalName(m_document, strName);
    // An envelope the service sent: a fault, or an answer to another question.
    m_eOutcome = strName == call.GetMessage().GetMethodLocalName() + u"Response" ? ESoapOutcome::Answered
                                                                                 : ESoapOutcome::Refused;
    return m_eOutcome == ESoapOutcome::Answered ? 1 : 0;
}

int CSoapMessage::Post(const CSoapCall& call, CSoapMessage& response, const std::atomic<int>* pCancel, int nTimeoutMs,
                       CSoapCache* pCache)
{
    CLogScope scope(eLogStore, u"CSoapMessage::Post");
    // Set before the first return, so a response used earlier does not keep its old outcome.
    response.m_eOutcome = ESoapOutcome::NoAnswer;
    if (pCancel && pCancel->load(std::memory_order_acquire) != 0)
        return 0;
    // Tested ahead of the cache as well, so a refused address gets no cached answer either.
    if (call.GetCredentials() == ESoapCredentials::Carried && !IsCredentialSafeUrl(call.GetUrl())) {
        scope.Log(u"Not sent: a request with credentials needs an https address");
        return 0;
    }
    std::string strCached;
    if (pCache && pCache->Lookup(call, strCached) == 1) {
        if (response.AcceptResponse(call, std::move(strCached)) == 1)
            return 1;
        // A damaged file (or one an older version kept) would fail every call until it aged out.
        scope.Log(u"The cached answer is not the expected one; asking again");
        pCache->Remove(call);
    }

    const std::string strBody = call.GetRequestText().ToUtf8();
    CPropertyObject options;
    options.SetString(u"INFO_HEADERS", u"Content-Type: text/xml; charset=utf-8\n" + MakeSoapActionHeader(call) +
                                           u"\nAccept-Encoding: gzip\n");
    options.SetString(u"SUCCEED_ON_404_ERROR", u"1");
    CHttpRequest request;
    request.PreparePost(options, strBody.data(), strBody.size());
    request.SetCancelWord(pCancel);
    request.SetTimeout(nTimeoutMs < 0 ? c_nDefaultTimeoutMs : nTimeoutMs);
    // A fault comes with status 500: its body is kept, so that the caller can read its detail.
    request.SetKeepErrorBody(true);
    std::string strAnswer;
    if (!request.GetToBytes(call.GetUrl(), strAnswer)) {
        scope.Log(u"The request failed (HTTP status %d)", static_cast<int>(request.GetStatus()));
        // Status 500 is a refusal even when the body is empty or cannot be parsed, so the outcome
        // is set after AcceptResponse and overrides what it found. The return value stays 0; the
        // caller reads the detail from the response.
        if (request.GetStatus() == 500) {
            if (!strAnswer.empty())
                (void)response.AcceptResponse(call, std::move(strAnswer));
            response.m_eOutcome = ESoapOutcome::Refused;
        }
        return 0;
    }
    // Taken now because the next call moves the string away.
    const size_t nAnswerSize = strAnswer.size();
    if (response.AcceptResponse(call, std::move(strAnswer)) != 1) {
        // An answer to a request with credentials may echo them: only its size is logged.
        if (call.GetCredentials() == ESoapCredentials::Carried)
            scope.Log(u"Not the expected answer (%d bytes)", static_cast<int>(nAnswerSize));
        else
            scope.Log(u"Not the expected answer: %s", response.GetRawText().Left(kLoggedAnswerLength));
        return 0;
    }
    // The bytes come from the response, as strAnswer has been moved from. A failed write is
    // ignored: the caller has its answer, and the next call asks the service again.
    if (pCache)
        pCache->Store(call, response.m_strRawUtf8);
    return 1;
}

// Copies the message and makes its text once, so later changes to the caller's message alter
// neither what is posted nor the cache key.
CSoapCall::CSoapCall(const CSoapMessage& message, const CWString& strUrl, ESoapCredentials eCredentials)
    : m_strUrl(strUrl), m_message(message), m_strRequestText(message.GetRequestText()), m_eCredentials(eCredentials)
{
}

// An address that cannot be parsed or has no host is refused, as is any scheme other than https
// and loopback http.
bool IsCredentialSafeUrl(const CWString& strUrl)
{
    const CCrackedUrl url(strUrl);
    if (url.m_bFailed || url.m_strHost.IsEmpty())
        return false;
    if (url.m_nScheme == eInternetSchemeHttps)
        return true;
    return url.m_nScheme == eInternetSchemeHttp && IsLocalHostUrl(strUrl);
}

// Splits at the first colon: "s:Envelope" has it at 1, so the prefix is "s" and the local name the
// 8 units from 2 on. "a:b:c" gives "a" and "b:c". strPrefix must not be the same object as
// strName, which is read again after the prefix is written.
int SoapStripPrefix(const CWString& strName, CWString& strPrefix, CWString& strLocalName)
{
    const int nColon = strName.Find(u':');
    if (nColon < 0) {
        strPrefix = CWString();
        strLocalName = strName;
        return 0;
    }
    strPrefix = strName.Left(nColon);
    strLocalName = strName.Mid(nColon + 1, strName.GetLength() - nColon - 1);
    return 1;
}

void SoapGetLocalName(const CXmlDocument& document, CWString& strLocalName)
{
    strLocalName = LocalPartOf(document.GetNodeName());
}

std::string_view SoapLocalNameUtf8(std::string_view svName)
{
    const size_t nColon = svName.find(':');
    return nColon == std::string_view::npos ? svName : svName.substr(nColon + 1);
}

// Looks at direct children only, not deeper; names are compared with case.
CXmlElementView SoapChildByLocalName(const CXmlElementView& element, std::string_view svLocalName)
{
    for (CXmlElementView child = element.FirstChild(); child; child = child.NextSibling()) {
        if (SoapLocalNameUtf8(child.GetNameUtf8()) == svLocalName)
            return child;
    }
    return CXmlElementView();
}

int SoapFindChildByLocalName(CXmlDocument& document, const CWString& strLocalName)
{
    if (strLocalName.IsEmpty())
        return document.FindElement() ? 1 : 0;
    const CXmlDocument::Pos posParent = document.GetParentPosition();
    const CXmlDocument::Pos posSaved = document.GetPosition();
    CWString strName;
    // Starts from the parent's first child, not from the current element, so an earlier sibling
    // can be found too. On success the document stays on the match.
    for (CXmlDocument::Pos pos = document.FindNextMatch(0, posParent); pos != 0;
         pos = document.FindNextMatch(pos, posParent)) {
        SoapGetLocalName(document, strName);
        if (strName == strLocalName)
            return 1;
    }
    // Back to where the search began: walk up to the saved element, or to none.
    document.RewindLevel();
    // With no element current at the start, the rewind alone restores the position.
    if (posSaved != 0) {
        CXmlDocument::Pos pos = document.FindNextMatch(0, posParent);
        while (pos != 0 && pos != posSaved)
            pos = document.FindNextMatch(pos, posParent);
    }
    return 0;
}
