/*
 * Turns catalog values into page text: a price into dollars and cents, and a review into
 * paragraphs by inserting "<br>" tags. The review pass walks the dots from left to right, lets the
 * character tests decide which of them end a sentence, and then sets off the credit. No state is
 * kept between calls.
 */
#include "store/giants/MGFormat.h"

#include <cmath>

#include "core/CharCase.h"

namespace {

bool MGIsUpperLetter(char16_t ch)
{
    return ToLowerUnit(ch) != ch;
}

bool MGIsPunctuation(char16_t ch)
{
    if (ch < 0x80)
        return (ch >= u'!' && ch <= u'/') || (ch >= u':' && ch <= u'@') || (ch >= u'[' && ch <= u'`') ||
               (ch >= u'{' && ch <= u'~');
    return ch == u'\u00A1' || ch == u'\u00AB' || ch == u'\u00BB' || ch == u'\u00BF' || (ch >= 0x2010 && ch <= 0x205E);
}

// A dot right after a word of at most two letters that starts with a capital ("Mr", "Dr").
bool MGIsAbbreviationDot(const CWString& strText, int nDot)
{
    // In "by Dr. No" the space is at 2 and the dot at 5, so the distance of 3 passes. A word at
    // the very start of the text has no space before it and is not taken as an abbreviation.
    const int nSpace = strText.Left(nDot + 1).ReverseFind(u' ');
    return nSpace >= 0 && nDot - nSpace <= 3 && MGIsUpperLetter(strText[nSpace + 1]);
}

} // namespace

CWString FormatPriceText(double dPrice)
{
    // Rounding to whole cents first lets the carry reach the dollars: 1.999 gives 200 cents and so
    // "2.00".
    const auto nCents = static_cast<long long>(std::floor(dPrice * 100.0 + 0.5));
    return CWString::FormatNew(u"%0d.%02d", static_cast<int>(nCents / 100), static_cast<int>(nCents % 100));
}

void FormatReviewParagraphs(CWString& strText)
{
    // The sentence test keeps the length from before the first break, as the pages always had.
    const int nLength = strText.GetLength();
    int nCount = 0;
    int nLast = -1;
    for (int nPos = 0; nPos >= 0 && nPos < strText.GetLength();) {
        const int nDot = strText.Find(u'.', nPos);
        if (nDot < 0)
            break;
        const bool bAbbreviation = MGIsAbbreviationDot(strText, nDot);
        // Each break makes the text 8 characters longer, so nDot + 2 stays in range, but a dot at
        // nLength - 2 or later is not counted.
        if (nDot < nLength - 2 && strText[nDot + 1] == u' ') {
            const char16_t chNext = strText[nDot + 2];
            if ((MGIsPunctuation(chNext) || MGIsUpperLetter(chNext)) && !bAbbreviation) {
                ++nCount;
                nLast = nDot;
            }
        }
        if (nCount == 3 && nLast >= 0) {
            nCount = 0;
            strText = strText.Left(nLast) + u".<br><br>" + strText.MidFrom(nLast + 1);
        }
        nPos = nDot + 3;
    }
    const int nTilde = strText.ReverseFind(u'~');
    if (nTilde >= 1) {
        // Starting one before the last tilde, the search can match only that tilde; an earlier " ~
        // " stays as it is.
        const int nCredit = strText.Find(u" ~ ", nTilde - 1);
        if (nCredit >= 0)
            strText = strText.Left(nCredit) + u"<br><br> ~ " + strText.MidFrom(nCredit + 3);
    }
}
