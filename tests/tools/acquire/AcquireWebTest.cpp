// The pictures a web page shows or links to, and the addresses the acquisition asks for.

#include <vector>

#include "support/HalvoraTest.h"
#include "tools/acquire/AcquireWeb.h"

namespace {

// Whole lists are compared, so page order and the dropping of duplicates count as much as the
// addresses themselves.
TEST(AcquireWebTest, APagesPicturesAreFoundOnceAsWebAddresses)
{
    // "one.jpg#again" equals the first picture once its fragment is gone, so it adds no entry;
    // data-src and imgx must not pass for src and img.
    const CWString strPage = uR"html(<html><body>
        <IMG class=a SRC="one.jpg"> <img src='/top/two.png' alt="x">
        <img src=http://other.test/three.gif width=3><img data-src="no.jpg">
        <img src="//cdn.test/four.jpg"><img src="one.jpg#again"> <img src="data:image/png;base64,AAAA">
        <img src="file:///etc/passwd"><img src="javascript:alert(1)"><imgx src="no.jpg">
        <a href="big/five.JPEG?size=l&amp;x=1">five</a> <a href="page.html">not a picture</a>
        <a name=x href=../six.bmp>six</a><a href=mailto:a@b.jpg>mail</a>
        </body></html>)html";
    // "//cdn.test" takes the page's scheme, "&amp;" is decoded to "&", and "../" stays unresolved
    // in the result.
    const std::vector<CWString> aExpected = {
        u"http://site.test/dir/one.jpg",
        u"http://site.test/top/two.png",
        u"http://other.test/three.gif",
        u"http://cdn.test/four.jpg",
        u"http://site.test/dir/big/five.JPEG?size=l&x=1",
        u"http://site.test/dir/../six.bmp",
    };
    EXPECT_EQ(aExpected, FindPageImageAddresses(strPage, u"http://site.test/dir/page.html?q=1"));
    // A page address without a path still needs a slash before the relative name.
    EXPECT_EQ(std::vector<CWString>{u"https://site.test/a.jpg"},
              FindPageImageAddresses(u"<img src=a.jpg>", u"https://site.test"));
    // A relative picture inherits the page's file scheme, so nothing is returned.
    EXPECT_TRUE(FindPageImageAddresses(u"<img src=a.jpg>", u"file:///tmp/page.html").empty());
}

TEST(AcquireWebTest, TheTypedAddressAndTheSearchTermBecomeWebAddresses)
{
    EXPECT_EQ(CWString(u"http://site.test/p"), MakeWebPageAddress(u"  site.test/p "));
    EXPECT_EQ(CWString(u"https://site.test/"), MakeWebPageAddress(u"https://site.test/"));
    EXPECT_EQ(CWString(), MakeWebPageAddress(u"file:///etc/passwd"));
    EXPECT_EQ(CWString(), MakeWebPageAddress(u""));
    // The term's "&" becomes %26, or it would start a new parameter; the template's own "&n=20"
    // stays.
    EXPECT_EQ(CWString(u"http://s.test/find?q=red%20cars%26more&n=20"),
              MakeImageSearchAddress(u"http://s.test/find?q=%s&n=20", u"red cars&more"));
    // Without "%s" the term is appended, escaped per UTF-8 byte.
    EXPECT_EQ(CWString(u"http://s.test/find/caf%c3%a9"), MakeImageSearchAddress(u"http://s.test/find/", u"café"));
    EXPECT_EQ(CWString(u"png"), GetPictureType(u"http://a.test/x.PNG?y=1"));
    // The dot counts only in the last path segment, here "y".
    EXPECT_EQ(CWString(), GetPictureType(u"http://a.test/x.png/y"));
}

} // namespace
