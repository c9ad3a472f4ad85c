/*
 * Builds the store's requests, posts them and reads the answers. A service proxy fixes the address
 * and namespace, a CMGRequest writes the envelope in its constructor and then one element for each
 * present parameter, and CMGElement::Answer finds the element from which the Read methods fill the
 * fields. Presence is carried through in both directions: an absent field is not sent, and a
 * missing element leaves its field untouched. Names are compared without their prefix, so the
 * answer may use any prefix.
 */
#include "store/giants/MGSoap.h"

#include "core/NumberText.h"

namespace {

std::string_view MGLocalPart(std::string_view svName)
{
    // "soap:Body" gives "Body"; a name without a colon is returned whole. The view points into the
    // caller's text and must not outlive it.
    const size_t nColon = svName.find(':');
    return nColon == std::string_view::npos ? svName : svName.substr(nColon + 1);
}

const char16_t* MGPageSizeName(MGPageSize eSize)
{
    switch (eSize) {
    case MGPageSize::Small:
        return u"Small";
    case MGPageSize::Medium:
        return u"Medium";
    case MGPageSize::Large:
        // Large leaves the switch for the return below, which also covers a value outside the
        // enum, so the result is never null.
        break;
    }
    return u"Large";
}

} // namespace

int MGResultCodeFromText(const CWString& strText, std::initializer_list<std::u16string_view> codes)
{
    // The position in the list is the code, so "Success" has to stay first in every list for
    // MGIsSuccess to work.
    int nIndex = 0;
    for (const std::u16string_view svCode : codes) {
        if (strText.View() == svCode)
            return nIndex;
        ++nIndex;
    }
    return c_nMGUnknownResultCode;
}

const char16_t* MGServicePath(EMGService eService)
{
    switch (eService) {
    case EMGService::Catalog:
        return u"/mgnv2/Partners_Dev/MGNWebservices2/CatalogService.asmx";
    case EMGService::Download:
        return u"/mgnv2/Partners_Dev/MGNWebservices2/DownloadService.asmx";
    case EMGService::Licensing:
        return u"/mgnv2/Partners_Dev/MGNWebservices2/LicensingService.asmx";
    case EMGService::Account:
        return u"/mgnv2/Partners_Dev/MGNWebservices2/AccountService.asmx";
    case EMGService::SecureLogin:
        // SecureLogin takes the return after the switch, so a service added to the enum without a
        // case would get the login path.
        break;
    }
    return u"/mgnv2/Partners_Dev/MGNWebservices2/SSL/SecureLoginService.asmx";
}

MGServiceProxy::MGServiceProxy(const SMGServiceConfig& config, EMGService eService)
    : m_config(config), m_strNamespaceURI(config.strNamespaceURI), m_strUrl(config.strServiceRoot)
{
    while (m_strUrl.GetLength() > 0 && m_strUrl[m_strUrl.GetLength() - 1] == u'/')
        m_strUrl = m_strUrl.Left(m_strUrl.GetLength() - 1);
    m_strUrl += MGServicePath(eService);
}

int MGServiceProxy::Post(const CMGRequest& request, CSoapMessage& response) const
{
    const CSoapCall call(request.GetMessage(), m_strUrl, request.GetCredentials());
    return CSoapMessage::Post(call, response, nullptr, -1, nullptr);
}

CMGRequest::CMGRequest(const MGServiceProxy& proxy, std::u16string_view svOperation, const CWString* pstrSession,
                       bool bSecret)
    : m_eCredentials(pstrSession || bSecret ? ESoapCredentials::Carried : ESoapCredentials::None)
{
    // Either a session or the secret flag is enough to mark the request as carrying credentials.
    // The order of the calls matters: the session id has to be added while the header is open,
    // before BeginBody starts the operation element. The pointer alone decides, so an empty
    // session text still writes a header.
    const CWString strMethod = CWString(u"tns:") + CWString(svOperation);
    if (pstrSession) {
        m_message.BeginEnvelope(u"tns:MGSessionHeader", u"xmlns:tns", proxy.GetNamespaceURI(),
                                ESoapEnvelopeStart::Header);
        m_message.Document().AddElement(*pstrSession, u"SessionID", eXmlAddChild);
        m_message.BeginBody(strMethod, u"xmlns:tns");
    } else {
        m_message.BeginEnvelope(strMethod, u"xmlns:tns", proxy.GetNamespaceURI(), ESoapEnvelopeStart::Body);
    }
}

void CMGRequest::AddText(std::u16string_view svName, const CWString& strValue)
{
    m_message.Document().AddElement(strValue, CWString(u"tns:") + CWString(svName), eXmlAddChild);
}

void CMGRequest::Add(std::u16string_view svName, const MGField<CWString>& text)
{
    // Only the flag decides: a present empty text is sent, and so are a present 0 or false in the
    // overloads below.
    if (text.bPresent)
        AddText(svName, text.value);
}

void CMGRequest::Add(std::u16string_view svName, const MGField<int>& number)
{
    if (number.bPresent)
        AddText(svName, CWString::FormatNew(u"%d", number.value));
}

void CMGRequest::Add(std::u16string_view svName, const MGField<bool>& flag)
{
    if (flag.bPresent)
        AddText(svName, flag.value ? u"true" : u"false");
}

void CMGRequest::Add(std::u16string_view svName, const MGField<MGPageSize>& size)
{
    if (size.bPresent)
        AddText(svName, MGPageSizeName(size.value));
}

CMGElement CMGElement::Answer(const CSoapMessage& response)
{
    const CXmlElementView envelope = response.Document().GetRootView();
    // The search passes over a header that comes before the body. Without a root or a body the
    // result is an empty element, on which Child finds nothing, so callers can read from it
    // without a test.
    for (CXmlElementView child = envelope ? envelope.FirstChild() : CXmlElementView(); child;
         child = child.NextSibling()) {
        if (MGLocalPart(child.GetNameUtf8()) == "Body")
            return CMGElement(child.FirstChild());
    }
    return CMGElement(CXmlElementView());
}

std::string_view CMGElement::GetLocalName() const
{
    return MGLocalPart(m_view.GetNameUtf8());
}

CMGElement CMGElement::Child(std::string_view svLocalName) const
{
    // Only direct children are searched, and the first match wins when a name is repeated.
    for (CXmlElementView child = m_view ? m_view.FirstChild() : CXmlElementView(); child; child = child.NextSibling()) {
        if (MGLocalPart(child.GetNameUtf8()) == svLocalName)
            return CMGElement(child);
    }
    return CMGElement(CXmlElementView());
}

void CMGElement::Read(std::string_view svLocalName, MGField<CWString>& text) const
{
    if (const CMGElement child = Child(svLocalName))
        text.Set(child.GetData());
}

void CMGElement::Read(std::string_view svLocalName, MGField<int>& number) const
{
    if (const CMGElement child = Child(svLocalName))
        number.Set(ParseLeadingInt(child.GetData().View()));
}

void CMGElement::Read(std::string_view svLocalName, MGField<bool>& flag) const
{
    // "true" in any case gives true; any other text gives a field that is present and false.
    if (const CMGElement child = Child(svLocalName))
        flag.Set(child.GetData().CompareNoCase(u"true") == 0);
}

void CMGElement::ReadFlag(std::string_view svLocalName, MGField<int>& number) const
{
    // Reading through a bool field first keeps a missing element absent instead of turning it into
    // 0.
    MGField<bool> flag;
    Read(svLocalName, flag);
    if (flag.bPresent)
        number.Set(flag.value ? 1 : 0);
}

void CMGElement::ReadPrice(std::string_view svLocalName, MGField<float>& price) const
{
    if (const CMGElement child = Child(svLocalName))
        price.Set(static_cast<float>(TextToDouble(child.GetData())));
}

void CMGElement::ReadCode(std::string_view svLocalName, std::initializer_list<std::u16string_view> codes,
                          MGField<int>& code) const
{
    // A missing element leaves the code absent and an unknown name sets -1; MGIsSuccess rejects
    // both, but a caller can still tell them apart.
    if (const CMGElement child = Child(svLocalName))
        code.Set(MGResultCodeFromText(child.GetData(), codes));
}
