#include "system/net/XmlThroughRequest.h"

#include "system/net/HttpRequest.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr int c_nUtf8 = 2;

int EmptyDocument(CXmlDocument& document)
{
    (void)document.Parse(CWString());
    return 0;
}

} // namespace

int LoadXmlThroughRequest(CHttpRequest& request, const CWString& strLocation, CXmlDocument& document)
{
    CWString strText;
    if (!DownloadText(request, strLocation, c_nUtf8, strText))
        return EmptyDocument(document);
    // Feeds put HTML line breaks into their texts; as XML they are unclosed elements.
    strText.Replace(u"<br>", u" ");
    if (!document.Parse(strText) || !document.HasContent())
        return EmptyDocument(document);
    return 1;
}
