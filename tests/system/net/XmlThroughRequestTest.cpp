#include <string>

#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "system/net/HttpRequest.h"
#include "system/net/XmlThroughRequest.h"
#include "system/xml/XmlDocument.h"

class XmlThroughRequestTest : public CHalvoraTest {
protected:
    CWString Url(const std::string& strPath) const { return CWString::FromUtf8(m_server.Url(strPath)); }

    // A document that already holds something, so emptying shows.
    static CXmlDocument FilledDocument()
    {
        CXmlDocument document;
        EXPECT_TRUE(document.Parse(u"<old><x/></old>"));
        return document;
    }

    CHttpTestServer m_server;
    CHttpRequest m_request;
};

TEST_F(XmlThroughRequestTest, LineBreaksBecomeBlanksAndTheTextIsUtf8)
{
    m_server.AddFile("feed.xml", "<rss><title>Gr\xC3\xBC\xC3\x9F<br>e<br>x</title></rss>");
    CXmlDocument document = FilledDocument();
    ASSERT_EQ(1, LoadXmlThroughRequest(m_request, Url("/files/feed.xml"), document));
    ASSERT_TRUE(document.FindElement(u"rss"));
    EXPECT_EQ(u"Gr\u00FC\u00DF e x", document.GetChildData(u"title"));
}

TEST_F(XmlThroughRequestTest, FailuresEmptyTheDocument)
{
    m_server.AddFile("broken.xml", "<rss><title>open</rss>");
    m_server.AddFile("empty.xml", "");
    m_server.AddFile("closed-br.xml", "<rss>a<br>b</br></rss>");
    struct SCase {
        const char* szPath;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {"/files/broken.xml", "not well formed"},
        {"/files/empty.xml", "no element"},
        {"/files/closed-br.xml", "a closing tag left without its opening one"},
        {"/status/404", "the download failed"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CXmlDocument document = FilledDocument();
        EXPECT_EQ(0, LoadXmlThroughRequest(m_request, Url(c.szPath), document));
        EXPECT_FALSE(document.HasContent());
    }
}
