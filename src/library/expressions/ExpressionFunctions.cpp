// The functions of the expression language other than Field and the three-argument If.
// Every function takes its arguments as texts and leaves its result in the first slot.

#include "library/expressions/Expression.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/Calendar.h"
#include "core/Clock.h"
#include "core/DateTime.h"
#include "core/Encoding.h"
#include "core/MathExpression.h"
#include "core/NumberText.h"
#include "core/StringMaps.h"
#include "core/TextCleanup.h"
#include "core/TextFormat.h"
#include "library/databases/RemovableDB.h"
#include "library/expressions/ExpressionEvaluation.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "system/files/PathText.h"
#include "system/modules/FieldNames.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/StringHelper.h"
#include "system/tools/Translation.h"

namespace {

bool IsWhiteSpaceUnit(char16_t ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\v' || ch == u'\f';
}

} // namespace

// White space, an optional sign, decimal digits up to the first other unit; 0 without
// digits; saturates at the 64-bit range.
int64_t ReadExpressionInt64(std::u16string_view sv)
{
    size_t i = 0;
    while (i < sv.size() && IsWhiteSpaceUnit(sv[i]))
        ++i;
    bool bNegative = false;
    if (i < sv.size() && (sv[i] == u'-' || sv[i] == u'+'))
        bNegative = sv[i++] == u'-';
    uint64_t n = 0;
    constexpr uint64_t kLimit = static_cast<uint64_t>(INT64_MAX) + 1;
    for (; i < sv.size() && sv[i] >= u'0' && sv[i] <= u'9'; ++i) {
        const auto nDigit = static_cast<uint64_t>(sv[i] - u'0');
        n = n > (kLimit - nDigit) / 10 ? kLimit : n * 10 + nDigit;
    }
    if (bNegative)
        return n == kLimit ? INT64_MIN : -static_cast<int64_t>(n);
    return static_cast<int64_t>(std::min<uint64_t>(n, INT64_MAX));
}

int ReadExpressionInt(std::u16string_view sv)
{
    return static_cast<int>(std::clamp<int64_t>(ReadExpressionInt64(sv), INT_MIN, INT_MAX));
}

namespace {

// Counter() restarts when this much time passed since its previous call.
constexpr uint64_t kCounterRestartMs = 5000;
// PadNumber pads to at most this many units: a stray digit in a stored expression must not
// make every evaluation allocate gigabytes.
constexpr int kMaxPadLength = 4096;

// Counter state, per thread (a list drawn on one thread numbers its rows on its own).
// 64-bit, so a count started near the top of an int runs on instead of wrapping.
thread_local int64_t t_nCounter = 1;
thread_local uint64_t t_nCounterTick = 0;

double ReadNumber(const CWString& strText)
{
    return TextToDouble(strText);
}

CWString BoolText(bool b)
{
    return CWString(b ? u"1" : u"0");
}

CWString NumberText(double dValue, int nDecimals = -1)
{
    CWString str;
    str.SetDouble(dValue, nDecimals);
    return str;
}

CStringHelper& Strings()
{
    CStringHelper* pHelper = GetStringHelper();
    if (!pHelper)
        throw CExpressionException(u"String Service Missing");
    return *pHelper;
}

// One call: its arguments (the first slot takes the result) and what it runs against.
struct SCall {
    int nArgs;
    CWString* pArgs;
    CMediaFile* pFile;
    const SMediaInfoEntry* pEntry;
    HVDB* pDatabase;
    CFileName& fileName;

    bool Has(int nCount) const { return nArgs >= nCount; }
    // Argument nIndex (from 0); the empty text when it was not given. Read it before Return.
    const CWString& Arg(int nIndex) const
    {
        static const CWString s_strNone;
        return nIndex < nArgs ? pArgs[nIndex] : s_strNone;
    }
    // Argument nIndex, or the default when it was not given.
    CWString ArgOr(int nIndex, const char16_t* pszDefault) const
    {
        return Has(nIndex + 1) ? pArgs[nIndex] : CWString(pszDefault);
    }
    int IntOr(int nIndex, int nDefault) const { return Has(nIndex + 1) ? ReadExpressionInt(pArgs[nIndex]) : nDefault; }
    void Require(int nCount) const
    {
        if (nArgs < nCount)
            throw CExpressionException(u"Syntax Error");
    }
    // Copied into the slot, whose buffer the next runs reuse; a result that is the slot's own
    // text (or shares its buffer) is already there.
    void Return(const CWString& strResult)
    {
        if (strResult.GetString() != pArgs[0].GetString())
            pArgs[0] = strResult.View();
    }
};

// ---- File names

// The file the call is about: argument 1 (packed or plain), else the record's file.
void LoadFileName(SCall& call)
{
    const CWString strName = call.Arg(0);
    if (strName.IsNotEmpty())
        call.fileName.ParsePackedName(strName);
    else if (call.pFile)
        call.pFile->GetFileNameObject(call.fileName, 0);
    else
        call.fileName = CFileName();
}

void RunFileFunction(SCall& call, int nFunction)
{
    LoadFileName(call);
    const CWString& strPath = call.fileName.GetPath();
    switch (nFunction) {
    case eFunctionFilePath:
        call.Return(GetPathFolder(strPath));
        break;
    case eFunctionFileName:
        call.Return(GetPathFileName(strPath));
        break;
    case eFunctionFileVolume:
        call.Return(strPath.IsEmpty() || !call.pDatabase ? CWString()
                                                         : call.pDatabase->GetRMDB()->GetVolumeNameOfPath(strPath));
        break;
    case eFunctionIsMissing:
        call.Return(BoolText(strPath.IsEmpty() || !call.fileName.Exists()));
        break;
    default:
        call.Return(BoolText(IsVolumeIdPath(strPath)));
        break;
    }
}

// ---- Conditions

bool IsEqualInMode(const CWString& strA, const CWString& strB, int nMode)
{
    switch (nMode) {
    case 0:
        return strA == strB;
    case 1:
        return strA.CompareNoCase(strB.View()) == 0;
    case 2:
        return std::abs(ReadNumber(strA) - ReadNumber(strB)) <= 0.001;
    case 3:
        return ReadNumber(strA) < ReadNumber(strB);
    case 4:
        return ReadNumber(strA) <= ReadNumber(strB);
    case 5:
        return ReadNumber(strA) > ReadNumber(strB);
    case 6:
        return ReadNumber(strA) >= ReadNumber(strB);
    case 7:
        return strA.Find(strB.View()) >= 0;
    case 8:
        return Strings().Find(strA.View(), strB.View(), 0, kFindIgnoreCaseBits) >= 0;
    default:
        return false;
    }
}

void RunIsEqual(SCall& call)
{
    call.Require(2);
    call.Return(BoolText(IsEqualInMode(call.Arg(0), call.Arg(1), ReadExpressionInt(call.Arg(2)))));
}

void RunIsEmpty(SCall& call)
{
    if (call.Has(2) && ReadExpressionInt(call.Arg(1)) == 1)
        call.Return(BoolText(ReadNumber(call.Arg(0)) == 0));
    else
        call.Return(BoolText(call.Arg(0).IsEmpty()));
}

void RunIsRange(SCall& call)
{
    call.Require(2);
    const CWString strValue = call.Arg(0);
    const CWString strRange = call.Arg(1);
    const int nDash = strRange.Find(u'-');
    const CWString strLow = nDash < 0 ? strRange : strRange.Left(nDash);
    const CWString strHigh = nDash < 0 ? CWString() : strRange.MidFrom(nDash + 1);
    CStringHelper& strings = Strings();
    if (strings.IsNumber(strLow.View())) {
        const double dValue = ReadNumber(strValue);
        call.Return(BoolText(ReadNumber(strLow) <= dValue && dValue <= ReadNumber(strHigh)));
        return;
    }
    call.Return(BoolText(strings.MatchLetterRange(strValue.View(), strRange.View(), -1)));
}

// ---- Record data

void RunRecordFunction(SCall& call, int nFunction)
{
    // Without a record there is nothing to describe.
    if (!call.pFile) {
        call.Return(CWString());
        return;
    }
    CMediaFile& file = *call.pFile;
    switch (nFunction) {
    case eFunctionAlbumKey:
        call.Return(file.GetAlbumArtist() + u" - " + file.GetString(kFieldAlbum));
        break;
    case eFunctionAlbumArtist:
        call.Return(file.GetAlbumArtist());
        break;
    case eFunctionAlbumType:
        call.Return(file.GetAlbumType());
        break;
    default:
        call.Return(file.GetSizeText());
        break;
    }
}

void RunTrackNumber(SCall& call)
{
    if (!call.pFile) {
        call.Return(u"0");
        return;
    }
    CMediaFile& file = *call.pFile;
    const CWString strTrack = file.GetString(kFieldTrackNumber);
    const bool bEpisode = !file.IsFieldEmpty(kFieldFeedURL) || file.GetString(kFieldMediaSubType) == u"Podcast";
    call.Return(strTrack.IsEmpty() || bEpisode ? CWString(u"0") : strTrack);
}

void RunCustomData(SCall& call)
{
    if (!call.pFile || !call.pEntry)
        return;
    const CWString strName = call.Arg(0);
    if (strName == u"#")
        call.Return(CWString::FormatNew(u"%d", static_cast<int>(call.pEntry->GetSequence())));
    else
        call.Return(call.pFile->CPropertyObject::GetString(strName));
}

// Reads the tag from the media file itself, not from the library.
void RunTag(SCall& call)
{
    const CWString strName = call.Arg(0);
    if (strName.IsEmpty())
        throw CExpressionException(u"Syntax Error");
    CAnalyzerHelper helper(call.pFile ? call.pFile->GetString(kFieldFilename) : CWString());
    if (!helper.Create())
        throw CExpressionException(u"Tag Error: Could not create analyzer");
    if (!helper.Open(false) || !helper.GetInfo())
        throw CExpressionException(u"Tag Error: Could not open file");
    call.Return(helper.GetInfoString(strName));
}

// ---- Lists

// Cut at every occurrence of the delimiter; an empty last item is dropped, an empty list has
// no items and an empty delimiter gives the whole text as one item.
std::vector<CWString> SplitList(const CWString& strList, const CWString& strDelimiter)
{
    std::vector<CWString> aItems;
    if (strList.IsEmpty())
        return aItems;
    if (strDelimiter.IsEmpty()) {
        aItems.push_back(strList);
        return aItems;
    }
    int nStart = 0;
    for (int nFound = strList.Find(strDelimiter.View()); nFound >= 0;
         nFound = strList.Find(strDelimiter.View(), nStart)) {
        aItems.push_back(strList.Mid(nStart, nFound - nStart));
        nStart = nFound + strDelimiter.GetLength();
    }
    if (nStart < strList.GetLength())
        aItems.push_back(strList.MidFrom(nStart));
    return aItems;
}

void RunListItem(SCall& call)
{
    call.Require(2);
    const std::vector<CWString> aItems = SplitList(call.Arg(0), call.ArgOr(2, u";"));
    const int nIndex = ReadExpressionInt(call.Arg(1));
    const bool bInside = nIndex >= 0 && nIndex < static_cast<int>(aItems.size());
    call.Return(bInside ? aItems[static_cast<size_t>(nIndex)] : CWString());
}

void RunListCount(SCall& call)
{
    call.Return(CWString::FormatNew(u"%d", static_cast<int>(SplitList(call.Arg(0), call.ArgOr(1, u";")).size())));
}

void RunListCombine(SCall& call)
{
    call.Require(2);
    const CWString strDelimiter = call.ArgOr(2, u";");
    std::vector<CWString> aItems = SplitList(call.Arg(0), strDelimiter);
    const std::vector<CWString> aMore = SplitList(call.Arg(1), strDelimiter);
    aItems.insert(aItems.end(), aMore.begin(), aMore.end());
    CStringSetNoCase setSeen;
    CWString strResult;
    bool bFirst = true;
    for (const auto& strItem : aItems) {
        if (!setSeen.Add(strItem))
            continue;
        if (!bFirst)
            strResult += strDelimiter;
        strResult += strItem;
        bFirst = false;
    }
    call.Return(strResult);
}

// ---- Formatting

void RunFormatNumber(SCall& call)
{
    const double dValue = ReadNumber(call.Arg(0));
    if (dValue == 0 && call.Arg(2).IsNotEmpty()) {
        call.Return(call.Arg(2));
        return;
    }
    const int nDecimals = call.IntOr(1, 0);
    CWString strResult = NumberText(dValue, nDecimals < 0 ? -1 : nDecimals);
    if (call.Has(5))
        strResult += u" " + (dValue == 1 ? call.Arg(4) : call.Arg(3));
    call.Return(strResult);
}

// The locale's full month name; empty when the locale writes the month as a number.
CWString MonthName(const CDateTime& date)
{
    CWString strMonth;
    date.FormatLocale(strMonth, u"MMMM");
    const std::u16string_view sv = strMonth.View();
    const bool bNumber = std::all_of(sv.begin(), sv.end(), [](char16_t ch) { return ch >= u'0' && ch <= u'9'; });
    return bNumber ? CWString() : strMonth;
}

CWString ElapsedText(const CDateTime& date)
{
    const double dSeconds = (GetLocalTimeAsDate().GetValue() - date.GetValue()) * kSecondsPerDay;
    return FormatDuration(TruncateToInt64(dSeconds));
}

// The locale's date (and time): the third argument when the date cannot be written.
CWString LocaleDateText(const SCall& call, const CDateTime& date, bool bWithTime)
{
    CWString strResult;
    if (!date.FormatLocale(strResult, CWString(), CWString(), CWString(), bWithTime) && call.Has(3))
        return call.Arg(2);
    return strResult;
}

CWString FormatDateAs(const SCall& call, const CDateTime& date, const CWString& strFormat)
{
    const auto is = [&strFormat](const char16_t* pszName) { return strFormat.CompareNoCase(pszName) == 0; };
    if (is(u"year"))
        return CWString::FormatNew(u"%d", date.GetYear());
    if (is(u"month"))
        return MonthName(date);
    if (is(u"day"))
        return CWString::FormatNew(u"%d", date.GetDay());
    if (is(u"hour"))
        return CWString::FormatNew(u"%d", date.GetHour());
    if (is(u"minute"))
        return CWString::FormatNew(u"%d", date.GetMinute());
    if (is(u"filename")) {
        int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
        date.GetParts(nYear, nMonth, nDay, nHour, nMinute, nSecond);
        return CWString::FormatNew(u"%04d%02d%02d-%02d%02d%02d", nYear, nMonth, nDay, nHour, nMinute, nSecond);
    }
    if (is(u"elapsed"))
        return ElapsedText(date);
    if (is(u"elapsedago"))
        return ElapsedText(date) + Translate(u" ago");
    if (is(u"date"))
        return LocaleDateText(call, date, false);
    if (is(u"datetime"))
        return LocaleDateText(call, date, true);
    CWString strResult;
    date.FormatLocale(strResult, strFormat);
    return strResult;
}

void RunFormatDate(SCall& call)
{
    // One argument formats the record's "Date".
    const bool bRecordDate = !call.Has(2);
    const CWString strFormat = bRecordDate ? call.Arg(0) : call.Arg(1);
    double dDate = 0;
    if (!bRecordDate)
        dDate = ReadNumber(call.Arg(0));
    else if (call.pFile)
        dDate = call.pFile->GetNumber(kFieldDate);
    if (dDate == 0) {
        call.Return(call.Arg(2));
        return;
    }
    call.Return(FormatDateAs(call, CDateTime(dDate), strFormat));
}

void RunFormatBoolean(SCall& call)
{
    if (ReadExpressionInt(call.Arg(0)) != 0)
        call.Return(call.Has(2) ? call.Arg(1) : Translate(u"True"));
    else
        call.Return(call.Has(3) ? call.Arg(2) : Translate(u"False"));
}

void RunFormatRange(SCall& call)
{
    std::u16string strLabel;
    Strings().FormatRange(strLabel, call.Arg(0).View(), call.IntOr(1, 1), call.IntOr(2, 0));
    call.Return(CWString(strLabel));
}

// The integer part is padded in front; the fraction stays as written.
void RunPadNumber(SCall& call)
{
    call.Require(2);
    const CWString strValue = call.Arg(0);
    const CWString strPad = call.Arg(2);
    const char16_t chPad = strPad.IsEmpty() ? u'0' : strPad[0];
    const int nPoint = strValue.Find(u'.');
    const int nIntegerLength = nPoint < 0 ? strValue.GetLength() : nPoint;
    const int nDigits = std::min(ReadExpressionInt(call.Arg(1)), kMaxPadLength);
    if (nIntegerLength >= nDigits)
        return;
    call.Return(CWString(std::u16string(static_cast<size_t>(nDigits - nIntegerLength), chPad)) + strValue);
}

// ---- Text

// Removes a leading "the " (or "a ", "an ") and a trailing ", the" (", a", ", an"), any case.
CWString RemoveArticles(const CWString& strValue, bool bOnlyThe)
{
    CWString strResult = strValue.MidFrom(LeadingArticleLength(strValue, bOnlyThe));
    static const char16_t* const s_apszTrailing[] = {u", the", u", an", u", a"};
    const int nCount = bOnlyThe ? 1 : 3;
    for (int i = 0; i < nCount; ++i) {
        const std::u16string_view svTrailing(s_apszTrailing[i]);
        if (strResult.CompareEnd(svTrailing, ECase::Insensitive) == 0)
            return strResult.Left(strResult.GetLength() - static_cast<int>(svTrailing.size()));
    }
    return strResult;
}

// Characters no file name may hold become "-". "\" is kept: it separates folders of a
// template, so blanks and dots around it are trimmed as at every folder boundary.
CWString MakeFileNameSafe(const CWString& strValue)
{
    CWString strResult = strValue;
    // Without a ":" no part of the text can pass for a drive or an address.
    strResult.ReplaceChar(u':', u'-');
    return MakeSafePath(strResult, eSafePath, u'-', u'\\');
}

void RunClean(SCall& call)
{
    CWString strValue = call.Arg(0);
    switch (call.IntOr(1, 0)) {
    case 0:
        CleanUpSeparators(strValue);
        break;
    case 1:
        strValue = RemoveArticles(strValue, true);
        break;
    case 2:
        strValue = RemoveArticles(strValue, false);
        break;
    case 3:
        strValue = MakeFileNameSafe(strValue);
        break;
    default:
        break;
    }
    call.Return(strValue);
}

void RunFixCase(SCall& call)
{
    CWString strValue = call.Arg(0);
    ToTitleCase(strValue, call.IntOr(1, 0));
    call.Return(strValue);
}

void RunLeftRight(SCall& call, int nFunction)
{
    call.Require(2);
    const CWString strValue = call.Arg(0);
    const int nCount = std::max(ReadExpressionInt(call.Arg(1)), 0);
    switch (nFunction) {
    case eFunctionLeft:
        call.Return(strValue.Left(nCount));
        break;
    case eFunctionRight:
        call.Return(strValue.Right(nCount));
        break;
    case eFunctionRemoveLeft:
        call.Return(strValue.MidFrom(nCount));
        break;
    default:
        call.Return(strValue.Left(std::max(strValue.GetLength() - nCount, 0)));
        break;
    }
}

void RunMid(SCall& call)
{
    const CWString strValue = call.Arg(0);
    const int nStart = std::clamp(call.IntOr(1, 0), 0, strValue.GetLength());
    const int nCount = call.IntOr(2, 1);
    call.Return(nCount < 0 ? strValue.MidFrom(nStart) : strValue.Mid(nStart, nCount));
}

void RunReplace(SCall& call)
{
    call.Require(2);
    CWString strValue = call.Arg(0);
    strValue.Replace(call.Arg(1).View(), call.Arg(2).View());
    call.Return(strValue);
}

void RunHexify(SCall& call)
{
    CWString strValue = call.Arg(0);
    UrlEncode(strValue, u'%', EUrlSet::Full);
    call.Return(strValue);
}

// ---- Numbers

void RunCounter(SCall& call)
{
    const uint64_t nNow = CClock::Get().GetTickCount64();
    // A clock that went back (a new test clock) restarts the count as well.
    if (nNow < t_nCounterTick || nNow - t_nCounterTick > kCounterRestartMs)
        t_nCounter = call.Arg(0).IsEmpty() ? 1 : ReadExpressionInt64(call.Arg(0));
    const int64_t nValue = t_nCounter;
    const int64_t nStep = call.Has(2) ? ReadExpressionInt64(call.Arg(1)) : 1;
    // At the ends of the range the counter stays where it is.
    if (__builtin_add_overflow(t_nCounter, nStep, &t_nCounter))
        t_nCounter = nValue;
    t_nCounterTick = nNow;
    call.Return(CWString::FormatNew(u"%lld", static_cast<long long>(nValue)));
}

void RunMath(SCall& call)
{
    CMathExpression expression(call.Arg(0));
    call.Return(NumberText(static_cast<double>(expression.Evaluate())));
}

} // namespace

void CExpression::EvaluateFunction(SEvaluation& eval, const ExpressionToken& token, CWString* pArgs)
{
    SCall call{token.nArgCount, pArgs, eval.pFile, eval.pEntry, m_pDatabase, eval.fileScratch};
    switch (token.nFunction) {
    case eFunctionFilePath:
    case eFunctionFileName:
    case eFunctionFileVolume:
    case eFunctionIsMissing:
    case eFunctionIsRemovable:
        return RunFileFunction(call, token.nFunction);
    case eFunctionIsEqual:
        return RunIsEqual(call);
    case eFunctionIsEmpty:
        return RunIsEmpty(call);
    case eFunctionIsRange:
        return RunIsRange(call);
    case eFunctionAlbumKey:
    case eFunctionAlbumArtist:
    case eFunctionAlbumType:
    case eFunctionSize:
        return RunRecordFunction(call, token.nFunction);
    case eFunctionCustomData:
        return RunCustomData(call);
    case eFunctionTrackNumber:
        return RunTrackNumber(call);
    case eFunctionTag:
        return RunTag(call);
    case eFunctionListItem:
        return RunListItem(call);
    case eFunctionListCount:
        return RunListCount(call);
    case eFunctionListCombine:
        return RunListCombine(call);
    case eFunctionFormatNumber:
        return RunFormatNumber(call);
    case eFunctionFormatDate:
        return RunFormatDate(call);
    case eFunctionFormatBoolean:
        return RunFormatBoolean(call);
    case eFunctionFormatDuration:
        return call.Return(FormatDuration(ReadExpressionInt(call.Arg(0))));
    case eFunctionFormatFileSize:
        return call.Return(FormatByteSize(ReadExpressionInt64(call.Arg(0))));
    case eFunctionFormatRange:
        return RunFormatRange(call);
    case eFunctionPadNumber:
        return RunPadNumber(call);
    case eFunctionClean:
        return RunClean(call);
    case eFunctionFixCase:
        return RunFixCase(call);
    case eFunctionLength:
        return call.Return(CWString::FormatNew(u"%d", call.Arg(0).GetLength()));
    case eFunctionLeft:
    case eFunctionRight:
    case eFunctionRemoveLeft:
    case eFunctionRemoveRight:
        return RunLeftRight(call, token.nFunction);
    case eFunctionMid:
        return RunMid(call);
    case eFunctionCounter:
        return RunCounter(call);
    case eFunctionNow:
        return call.Return(NumberText(GetLocalTimeAsDate().GetValue()));
    case eFunctionReplace:
        return RunReplace(call);
    case eFunctionHexify:
        return RunHexify(call);
    case eFunctionMath:
        return RunMath(call);
    default:
        // If with other than three arguments (and anything unknown) returns its first argument.
        return;
    }
}
