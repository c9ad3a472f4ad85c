/*
 * Splits a path and a template into components from the right, pairs them, and sets library fields
 * from what the paired texts have in common. Each template component becomes a list of literals
 * and field names, and the literals then act as the delimiters that cut the path component into
 * values. A value reaches the file through a field lookup by name and is written as a number or a
 * text, depending on the field's type. A component that fails to parse or match ends only its own
 * work, and the other pairs are still applied.
 */
#include "tools/tagging/FillFromFilename.h"

#include <cstdint>
#include <string>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "system/files/PathText.h"

namespace {

// The text after the last separator, cut from strText with the separator; without one the
// whole text. A text ending in a separator gives an empty component.
CWString SplitLastComponent(CWString& strText, std::u16string_view svSeparators)
{
    int nAt = -1;
    for (int i = strText.GetLength() - 1; i >= 0 && nAt < 0; --i)
        if (svSeparators.find(strText[i]) != std::u16string_view::npos)
            nAt = i;
    // Without a separator nAt stays -1, so MidFrom(0) is the whole text and strText becomes empty,
    // which ends the caller's loop. "a/b/c" returns "c" and leaves "a/b".
    const CWString strLast = strText.MidFrom(nAt + 1);
    strText = nAt < 0 ? CWString() : strText.Left(nAt);
    return strLast;
}

struct SLiteralMatch {
    int nAt = -1;    // where the literal starts in the remaining text; -1 when missing
    int nLength = 0; // the length of the form that was found
    bool bTrimmed = false;
};

// The literal as it is, else trimmed of blanks, first occurrence, case-sensitive.
SLiteralMatch FindFillLiteral(const CWString& strRemaining, const CWString& strLiteral)
{
    SLiteralMatch match;
    match.nAt = strRemaining.Find(strLiteral.View());
    match.nLength = strLiteral.GetLength();
    if (match.nAt >= 0)
        return match;
    CWString strTrimmed = strLiteral;
    strTrimmed.TrimSet(u" ");
    // A literal made only of blanks has no trimmed form to look for, so the miss stands.
    if (strTrimmed.IsEmpty())
        return match;
    match.nAt = strRemaining.Find(strTrimmed.View());
    match.nLength = strTrimmed.GetLength();
    // Set even when the second search misses, so callers test nAt first.
    match.bTrimmed = true;
    return match;
}

// A leading decimal number as a 32-bit integer; 0 without digits.
int32_t ReadInt32(const CWString& strValue)
{
    // The mask keeps the sum within 32 bits at each digit, so a long run of digits wraps instead
    // of overflowing: "4294967297" gives 1. Reading stops at the first non-digit, so "3/12" gives
    // 3.
    int64_t nValue = 0;
    int i = 0;
    const bool bNegative = strValue.GetLength() > 0 && strValue[0] == u'-';
    for (i = bNegative ? 1 : 0; i < strValue.GetLength() && strValue[i] >= u'0' && strValue[i] <= u'9'; ++i)
        nValue = (nValue * 10 + (strValue[i] - u'0')) & 0xFFFFFFFF;
    return static_cast<int32_t>(static_cast<uint32_t>(bNegative ? -nValue : nValue));
}

CLibraryField* FindFillField(CMediaFile* pFile, const CWString& strName)
{
    CFieldArray* pFields = pFile && pFile->GetDatabase() ? pFile->GetDatabase()->GetFieldArray() : nullptr;
    if (!pFields)
        return nullptr;
    if (CLibraryField* pField = pFields->FindField(strName))
        return pField;
    // Second chance: the template may use the name the user sees, in either case.
    for (int i = 0; i < pFields->GetCount(); ++i) {
        CLibraryField* pField = pFields->GetAt(i);
        if (pField && pField->GetDisplayName(false).CompareNoCase(strName.View()) == 0)
            return pField;
    }
    return nullptr;
}

// An unknown field name is ignored, yet MatchAndSet has already consumed its text, so a made-up
// name can serve to skip a part of the path.
void SetFillField(CMediaFile* pFile, const CWString& strName, CWString strValue)
{
    CLibraryField* pField = FindFillField(pFile, strName);
    if (!pField)
        return;
    // Must come before ReadInt32, which would stop at a leading blank and give 0.
    strValue.TrimSet(u" ");
    if (pField->m_nDataType == TypeInteger)
        (void)pFile->SetInt64(pField->m_strName, ReadInt32(strValue), true);
    else
        (void)pFile->SetString(pField->m_strName, strValue, true);
}

} // namespace

// "[Track #] - [Name]" gives the field "Track #", the literal " - " and the field "Name". A "]"
// with no "[" before it is plain literal text.
int CFillTokenList::Tokenize(const CWString& strComponent)
{
    m_aTokens.clear();
    CWString strRest = strComponent;
    for (;;) {
        int nOpen = strRest.Find(u'[');
        if (nOpen < 0)
            break;
        const int nClose = strRest.Find(u']', nOpen + 1);
        // Tokens found so far stay in the list, so the result has to be checked before matching.
        if (nClose < 0)
            return 0;
        // Only the "[" nearest to the "]" opens the field.
        for (int nNext = strRest.Find(u'[', nOpen + 1); nNext >= 0 && nNext < nClose;
             nNext = strRest.Find(u'[', nOpen + 1))
            nOpen = nNext;
        // With "a[b[Name]" the inner "[" has won by now, so "a[b" is the literal and "Name" the
        // field.
        if (nOpen > 0)
            m_aTokens.push_back({true, strRest.Left(nOpen)});
        m_aTokens.push_back({false, strRest.Mid(nOpen + 1, nClose - nOpen - 1)});
        strRest = strRest.MidFrom(nClose + 1);
    }
    if (strRest.IsNotEmpty())
        m_aTokens.push_back({true, strRest});
    return 1;
}

// For "07 - Song" and "[Track #] - [Name]": the first field looks ahead to " - " and takes "07",
// the literal then removes itself, and the last field takes "Song".
int CFillTokenList::MatchAndSet(const CWString& strComponent, CMediaFile* pFile) const
{
    CWString strRemaining = strComponent;
    for (size_t i = 0; i < m_aTokens.size(); ++i) {
        const SToken& token = m_aTokens[i];
        if (token.bLiteral) {
            const SLiteralMatch match = FindFillLiteral(strRemaining, token.strText);
            // The search is not tied to the start, so text ahead of a leading literal is dropped.
            if (match.nAt < 0)
                return 0;
            strRemaining = strRemaining.MidFrom(match.nAt + match.nLength);
            // The trimmed form lets " - " match "07-Song"; blanks that follow it in the path
            // belong to the separator, not to the next value.
            if (match.bTrimmed)
                strRemaining.TrimLeftSet(u" ");
            continue;
        }
        CWString strValue = strRemaining;
        // The value ends at the first occurrence of the next literal: "A - B - C" with "[Artist] -
        // [Name]" gives "A" and "B - C". A field with no literal after it takes all the rest.
        if (i + 1 < m_aTokens.size() && m_aTokens[i + 1].bLiteral) {
            const SLiteralMatch match = FindFillLiteral(strRemaining, m_aTokens[i + 1].strText);
            if (match.nAt < 0)
                return 0;
            strValue = strRemaining.Left(match.nAt);
            // The literal stays at the front, since its own token consumes it on the next turn.
            strRemaining = strRemaining.MidFrom(match.nAt);
        } else {
            strRemaining.Empty();
        }
        SetFillField(pFile, token.strText, strValue);
    }
    return 1;
}

void FillFieldsFromFilename(const CWString& strPath, CMediaFile* pFile, const CWString& strTemplate)
{
    CWString strRestTemplate = strTemplate;
    strRestTemplate.TrimSet(u" ");
    CWString strRestPath = strPath;
    const CWString strType = GetFileTypeOfPath(strPath);
    // The extra 1 covers the dot before the type.
    if (strType.IsNotEmpty())
        strRestPath = strRestPath.Left(strRestPath.GetLength() - strType.GetLength() - 1);
    std::vector<std::pair<CWString, CWString>> aPairs;
    // Stops when either side runs out, so folders above the template's reach are ignored. A
    // template ending in a separator yields an empty first part that pairs with the file name and
    // sets nothing, which keeps directory rules aligned with the folders.
    while (strRestPath.IsNotEmpty() && strRestTemplate.IsNotEmpty()) {
        const CWString strPathPart = SplitLastComponent(strRestPath, u"/");
        aPairs.emplace_back(SplitLastComponent(strRestTemplate, u"\\/"), strPathPart);
    }
    // From the file name upwards: a higher folder sets a field last.
    for (const auto& [strTemplatePart, strPathPart] : aPairs) {
        CFillTokenList tokens;
        if (tokens.Tokenize(strTemplatePart))
            (void)tokens.MatchAndSet(strPathPart, pFile);
    }
}
