/*
 * Text helpers for the gallery's pages: searching, cutting out marked ranges, replacing, reading
 * and writing numbers, and escaping. GalleryFind is the base of the searches that ignore case;
 * ReplaceAll alone matches case exactly. Positions are offsets into the text passed in, and
 * kGalleryNotFound marks a failed search.
 */
#include "tools/sharing/gallery/GalleryText.h"

#include <algorithm>

namespace {

// Folds A to Z only, one character to one, so match positions and lengths hold for the unfolded
// text.
char16_t Fold(char16_t ch)
{
    return ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch - u'A' + u'a') : ch;
}

// The caller must make sure that the needle fits at nAt; there is no bounds check here.
bool EqualAt(GalleryView svText, size_t nAt, GalleryView svNeedle)
{
    for (size_t i = 0; i < svNeedle.size(); ++i)
        if (Fold(svText[nAt + i]) != Fold(svNeedle[i]))
            return false;
    return true;
}

} // namespace

// An empty needle is never found, which also protects the access to its first character. A start
// beyond the end finds nothing.
size_t GalleryFind(GalleryView svText, GalleryView svNeedle, size_t nFrom)
{
    if (svNeedle.empty() || svText.size() < svNeedle.size())
        return kGalleryNotFound;
    const char16_t chFirst = Fold(svNeedle[0]);
    for (size_t i = nFrom; i + svNeedle.size() <= svText.size(); ++i)
        if (Fold(svText[i]) == chFirst && EqualAt(svText, i, svNeedle))
            return i;
    return kGalleryNotFound;
}

bool StartsWithNoCase(GalleryView svText, GalleryView svPrefix)
{
    return svText.size() >= svPrefix.size() && EqualAt(svText, 0, svPrefix);
}

// Tells an empty range from a missing one: with "[" and "]", "[]" gives an empty text and "[a"
// gives nullopt. Between returns an empty text for both.
std::optional<GalleryText> FindBetween(GalleryView svText, GalleryView svOpen, GalleryView svClose)
{
    const size_t nOpen = GalleryFind(svText, svOpen);
    if (nOpen == kGalleryNotFound)
        return std::nullopt;
    const size_t nStart = nOpen + svOpen.size();
    const size_t nClose = GalleryFind(svText, svClose, nStart);
    if (nClose == kGalleryNotFound)
        return std::nullopt;
    return GalleryText(svText.substr(nStart, nClose - nStart));
}

GalleryText Between(GalleryView svText, GalleryView svOpen, GalleryView svClose)
{
    return FindBetween(svText, svOpen, svClose).value_or(GalleryText());
}

// nStart must be the place of an opening marker; the result is the place just after its matching
// close. In "<a><a></a></a>" from 0, the inner opening at 3 raises the depth to 2, the closes at 6
// and 10 bring it to 0, and the result is 14.
size_t FindNestedEnd(GalleryView svText, size_t nStart, GalleryView svOpen, GalleryView svClose)
{
    size_t nPos = nStart + svOpen.size();
    int nDepth = 1;
    while (nDepth > 0) {
        const size_t nClose = GalleryFind(svText, svClose, nPos);
        if (nClose == kGalleryNotFound)
            return kGalleryNotFound;
        const size_t nOpen = GalleryFind(svText, svOpen, nPos);
        if (nOpen != kGalleryNotFound && nOpen < nClose) {
            ++nDepth;
            nPos = nOpen + svOpen.size();
            continue;
        }
        --nDepth;
        nPos = nClose + svClose.size();
    }
    return nPos;
}

void RemoveRanges(GalleryText& strText, GalleryView svOpen, GalleryView svClose, bool bFirstOnly)
{
    // The text is copied once around the ranges: erasing them one by one moved the rest of a
    // long page (an index with a comment per item) at every range. The search goes on after
    // each range's end, as it went on at the erased range's place before.
    GalleryText strOut;
    size_t nFrom = 0;
    bool bRemoved = false;
    for (;;) {
        const size_t nStart = GalleryFind(strText, svOpen, nFrom);
        if (nStart == kGalleryNotFound)
            break;
        const size_t nEnd = FindNestedEnd(strText, nStart, svOpen, svClose);
        // A range that is never closed stays in the text and ends the search; ranges before it are
        // still removed. With "[" and "]", "a[b]c[d" becomes "ac[d".
        if (nEnd == kGalleryNotFound)
            break;
        strOut.append(strText, nFrom, nStart - nFrom);
        nFrom = nEnd;
        bRemoved = true;
        if (bFirstOnly)
            break;
    }
    if (!bRemoved)
        return;
    strOut.append(strText, nFrom);
    strText = std::move(strOut);
}

int ReplaceAllNoCase(GalleryText& strText, GalleryView svWhat, GalleryView svBy)
{
    if (svWhat.empty())
        return 0;
    GalleryText strOut;
    int nCount = 0;
    size_t nFrom = 0;
    // Searches the original while building a copy, so inserted text is not searched again, even
    // when svBy contains svWhat.
    for (size_t nAt; (nAt = GalleryFind(strText, svWhat, nFrom)) != kGalleryNotFound;) {
        strOut.append(strText, nFrom, nAt - nFrom);
        strOut.append(svBy);
        nFrom = nAt + svWhat.size();
        ++nCount;
    }
    if (nCount == 0)
        return 0;
    strOut.append(strText, nFrom);
    strText = std::move(strOut);
    return nCount;
}

bool ReplaceFirstNoCase(GalleryText& strText, GalleryView svWhat, GalleryView svBy)
{
    const size_t nAt = GalleryFind(strText, svWhat);
    if (nAt == kGalleryNotFound)
        return false;
    strText.replace(nAt, svWhat.size(), svBy);
    return true;
}

void ReplaceAll(GalleryText& strText, GalleryView svWhat, GalleryView svBy)
{
    if (svWhat.empty())
        return;
    // Goes on behind the inserted text; otherwise replacing "&" by "&amp;" would never end.
    for (size_t nAt = strText.find(svWhat); nAt != GalleryText::npos; nAt = strText.find(svWhat, nAt + svBy.size()))
        strText.replace(nAt, svWhat.size(), svBy);
}

// Reads leading digits after blanks and one sign and ignores the rest: "  -12px" gives -12, and
// text without digits gives 0.
int ReadGalleryNumber(GalleryView svText)
{
    size_t i = 0;
    while (i < svText.size() && (svText[i] == u' ' || svText[i] == u'\t' || svText[i] == u'\r' || svText[i] == u'\n'))
        ++i;
    bool bNegative = false;
    if (i < svText.size() && (svText[i] == u'-' || svText[i] == u'+'))
        bNegative = svText[i++] == u'-';
    long long nValue = 0;
    for (; i < svText.size() && svText[i] >= u'0' && svText[i] <= u'9'; ++i)
        nValue = std::min<long long>(nValue * 10 + (svText[i] - u'0'), 0x7FFFFFFF);
    return static_cast<int>(bNegative ? -nValue : nValue);
}

GalleryText GalleryNumber(long long nValue)
{
    const std::string str = std::to_string(nValue);
    return GalleryText(str.begin(), str.end());
}

// Works in one pass, so the ampersands it inserts are not escaped again.
GalleryText EscapeHtml(GalleryView svText)
{
    GalleryText strOut;
    strOut.reserve(svText.size());
    for (const char16_t ch : svText) {
        switch (ch) {
        case u'&':
            strOut += u"&amp;";
            break;
        case u'"':
            strOut += u"&quot;";
            break;
        case u'<':
            strOut += u"&lt;";
            break;
        case u'>':
            strOut += u"&gt;";
            break;
        case u'\'':
            strOut += u"&#39;";
            break;
        default:
            strOut += ch;
        }
    }
    return strOut;
}

// The order matters. The ampersand goes first so that the entities added next are not escaped
// twice, and the backslash goes before the steps that add backslashes of their own. The last step
// also reaches the entities' ampersands: "a/b&c" ends as "a\/b\&amp;c".
GalleryText EscapeGalleryJson(GalleryView svText)
{
    GalleryText strOut(svText);
    ReplaceAll(strOut, u"&", u"&amp;");
    ReplaceAll(strOut, u"\"", u"&quot;");
    ReplaceAll(strOut, u"<", u"&lt;");
    ReplaceAll(strOut, u">", u"&gt;");
    ReplaceAll(strOut, u"\\", u"\\u005c");
    ReplaceAll(strOut, u"\"", u"\\u0022");
    ReplaceAll(strOut, u"'", u"\\u0027");
    ReplaceAll(strOut, u"/", u"\\/");
    ReplaceAll(strOut, u"&", u"\\&");
    return strOut;
}
