/*
 * Keeps a library's web links as XML text, decides which of them suit a set of files and opens the
 * chosen one. Load fills the link array from the file or, failing that, from built-in defaults;
 * SaveToText writes the same form that LoadFromText reads. For a selection of files,
 * GetLinksForFiles returns link indices, and RunLink then has GetLinkAddress work out the address,
 * checks its scheme and passes it to the browser or to a view inside the program. The function
 * that shows such a view is shared by all managers and can be replaced through SetLinkViewShower.
 */
#include "dialogs/links/LinkManager.h"

#include <utility>

#include "core/NumberText.h"
#include "library/expressions/Expression.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchTextUtilities.h"
#include "library/storage/MediaFile.h"
#include "system/files/TextFile.h"
#include "system/log/LogScope.h"
#include "system/process/RunProgram.h"
#include "system/tools/Translation.h"
#include "system/xml/PropertyObjectXml.h"
#include "system/xml/XmlDocument.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewinfo/WebPageViewInfos.h"
#include "ui/main/views/ViewTab.h"

namespace {

// Written to and required of the root element, and required of each link. ToXmlText spells the
// link version as the text "1.1", so the two must change together or saved links will not load
// again.
constexpr double kLinksVersion = 1.1;
constexpr char16_t kLinkElementStart[] = u"<Link";
constexpr char16_t kLinkElementEnd[] = u"</Link>";
constexpr int kFirstSearchPart = 256;

// The static is built on the first call, so a shower can be set at any point of start-up, whatever
// the order in which other globals are initialized.
FShowLinkView& LinkViewShower()
{
    static FShowLinkView s_fnShow;
    return s_fnShow;
}

// Used when no shower is set. Without an active view tab nothing is shown and the result is false.
bool ShowInActiveTab(CHVViewInfo& viewInfo, bool bNewTab)
{
    CHVViewTab* pTab = GetActiveViewTab();
    return pTab && CHVViewTabView::Of(*pTab).ShowViewInfo(viewInfo, 0, bNewTab) == 1;
}

// Compares numbers, not text, so "1.10" passes like "1.1". nEnd must have moved past the start,
// which keeps text without a number from being taken for a version.
bool ReadsAsLinksVersion(const CWString& strVersion)
{
    int nEnd = 0;
    const double dVersion = TextToDouble(strVersion, &nEnd);
    return nEnd > 0 && dVersion == kLinksVersion;
}

// The position of the next "<Link" start tag ("<Links" is not one) at or after nStart.
int FindLinkStart(const CWString& strText, int nStart)
{
    // With "<Links Version" the character after "<Link" is "s", so the search goes on one
    // character later. A text that ends right after "<Link" yields the null character, which is
    // not accepted either.
    for (int nAt = strText.Find(kLinkElementStart, nStart); nAt >= 0; nAt = strText.Find(kLinkElementStart, nAt + 1)) {
        const int nNext = nAt + static_cast<int>(std::char_traits<char16_t>::length(kLinkElementStart));
        const char16_t ch = nNext < strText.GetLength() ? strText[nNext] : u'\0';
        if (ch == u'>' || ch == u'/' || ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n')
            return nAt;
    }
    return -1;
}

// The text a link looks the file up by: an audio file's artist, any other file's name.
CWString GetSearchText(CMediaFile& file)
{
    if (file.GetString(u"Media Type").CompareNoCase(u"Audio") == 0)
        return file.GetString(u"Artist");
    return file.GetString(u"Name");
}

// Whether the search matches at least one of the files. A large selection is searched in two
// parts: a match among its first files (the usual case) spares the search of the rest.
bool AnyFileMatches(const CWString& strFilter, const CMediaInfoArray& files)
{
    // Only the number found matters here; the result array is thrown away. The source array limits
    // the search to the given files instead of the whole database.
    const auto matches = [&](const CMediaInfoArray& source) {
        CMediaInfoArray result(files.GetDatabase());
        return GetSearchResults(files.GetDatabase(), strFilter, &result, false, &source, true, 1, nullptr) > 0;
    };
    if (files.GetCount() <= kFirstSearchPart)
        return matches(files);
    // With 300 files, first gets entries 0 to 255 and rest the other 44; the order of the entries
    // does not change.
    CMediaInfoArray first(files.GetDatabase());
    CMediaInfoArray rest(files.GetDatabase());
    for (int i = 0; i < files.GetCount(); ++i)
        (i < kFirstSearchPart ? first : rest).CopyEntry(files, i);
    return matches(first) || matches(rest);
}

void AddDefaultLink(CLinkArray& aLinks, const char16_t* pszName, const char16_t* pszHost, const CWString& strPath,
                    const CWString& strFilter)
{
    const CWString strHost(pszHost);
    CWString strEscapedHost = strHost;
    (void)strEscapedHost.Replace(u"/", u"//");
    (void)aLinks.Add(new CLink(strHost, strEscapedHost + strPath, Translate(pszName), strFilter));
}

} // namespace

CWString GetLinkActionText(int nAction)
{
    switch (nAction) {
    case eLinkOpenInside:
        return Translate(u"Open inside program");
    case eLinkOpenExternal:
        return Translate(u"Open in external browser");
    case eLinkOpenNewTab:
        return Translate(u"Open in new tab");
    default:
        return CWString();
    }
}

bool IsWebAddress(const CWString& strAddress)
{
    return strAddress.StartsWith(u"http://", ECase::Insensitive) ||
           strAddress.StartsWith(u"https://", ECase::Insensitive);
}

// The setting holds for every manager; passing an empty function goes back to the active view tab.
void SetLinkViewShower(FShowLinkView fnShow)
{
    LinkViewShower() = std::move(fnShow);
}

// ---- CLink

CLink::CLink(const CWString& strBaseUrl, const CWString& strSearchUrl, const CWString& strName,
             const CWString& strFilter)
{
    // These property names are also the item names in the XML and the keys the getters read.
    // Renaming one makes links that are already saved lose that value.
    SetInt(u"Action", eLinkOpenInside);
    SetString(u"Name", strName);
    SetString(u"Base URL", strBaseUrl);
    SetString(u"Search URL", strSearchUrl);
    SetString(u"Filter", strFilter);
}

CWString CLink::ToXmlText() const
{
    CWString strText = SavePropertyObjectXml(*this, u"Link", u"1.1");
    // The first ">" closes the start tag, so the line break lands between the tag and the first
    // item.
    const int nTagEnd = strText.Find(u'>');
    if (nTagEnd >= 0)
        strText = strText.Left(nTagEnd + 1) + u"\r\n" + strText.MidFrom(nTagEnd + 1);
    return strText;
}

bool CLink::FromXmlText(const CWString& strText)
{
    return LoadPropertyObjectXml(*this, strText, u"Link", kLinksVersion) == 1 && GetCount() > 0;
}

// ---- CLinkManager

CLinkManager::CLinkManager()
{
    (void)Load();
}

CWString CLinkManager::GetLinksFilePath()
{
    HVDB* pLibrary = GetHVDB();
    return pLibrary ? pLibrary->GetLibraryFolder() + kLinksFileName : CWString();
}

// Returns 1 for the file's links and for the defaults alike. A valid file without links counts as
// loaded, so a user who removed every link does not get the defaults back. The defaults stay in
// memory until Save is called.
int CLinkManager::Load()
{
    CWString strText;
    const CWString strPath = GetLinksFilePath();
    if (!strPath.IsEmpty() && LoadTextFromFileOrUrl(strPath, strText) == 1) {
        const int nResult = LoadFromText(strText);
        if (nResult)
            return nResult;
    }
    return ResetToDefaults();
}

bool CLinkManager::Save() const
{
    // Without a library the path is empty, and this is logged and reported like a failed write.
    const CWString strPath = GetLinksFilePath();
    if (!strPath.IsEmpty() && SaveTextFile(SaveToText(), strPath, eTextFileUtf8))
        return true;
    LogLine(eLogGeneral, u"CLinkManager::Save", u"The links could not be written to %s", strPath);
    return false;
}

int CLinkManager::LoadFromText(const CWString& strText)
{
    // Cleared before the text is checked, so a result of 0 leaves the array empty; Load then fills
    // in the defaults.
    m_aLinks.RemoveAll();
    CXmlDocument document;
    if (!document.Parse(strText) || !document.FindElement(u"Links") ||
        !ReadsAsLinksVersion(document.GetAttribute(u"Version")))
        return 0;
    // The links are read as pieces of the text, so a damaged link costs only itself.
    const int nRootStart = strText.FindNoCase(u"<Links");
    // If the root is not found, nRootStart is -1 and the search starts at 0. A missing end tag
    // stops the loop but keeps the links read so far.
    for (int nStart = FindLinkStart(strText, nRootStart + 1); nStart >= 0;) {
        const int nEnd = strText.Find(kLinkElementEnd, nStart);
        if (nEnd < 0)
            break;
        const int nAfter = nEnd + static_cast<int>(std::char_traits<char16_t>::length(kLinkElementEnd));
        // The array takes ownership of an accepted link; a rejected one has to be deleted here.
        auto* pLink = new CLink;
        if (pLink->FromXmlText(strText.Mid(nStart, nAfter - nStart)))
            (void)m_aLinks.Add(pLink);
        else
            delete pLink;
        nStart = FindLinkStart(strText, nAfter);
    }
    return 1;
}

// The declaration names UTF-8, so the text must be written in that encoding, as Save does. The
// links follow in array order, which is the order they are loaded in.
CWString CLinkManager::SaveToText() const
{
    CWString strText = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<Links Version=\"" +
                       DoubleToText(kLinksVersion) + u"\">";
    for (int i = 0; i < m_aLinks.GetCount(); ++i)
        strText += m_aLinks.GetLink(i)->ToXmlText();
    return strText + u"</Links>";
}

int CLinkManager::ResetToDefaults()
{
    m_aLinks.RemoveAll();
    CWStringArray aAudioAndVideo;
    aAudioAndVideo.Add(u"Audio");
    aAudioAndVideo.Add(u"Video");
    // The six links share three filters, so GetLinksForFiles needs at most three searches for
    // them.
    const CWString strAudioOrVideo = BuildFieldSearchForValues(u"Media Type", aAudioAndVideo);
    const CWString strAudio = BuildFieldSearch(u"Media Type", u"Audio");
    const CWString strVideo = BuildFieldSearch(u"Media Type", u"Video");
    // The paths are expression text: "//" gives one slash, and [Search] is the variable that
    // GetLinkAddress sets before evaluating.
    AddDefaultLink(m_aLinks, u"Google", u"https://www.google.com", u"//search?q=Hexify([Search])", strAudioOrVideo);
    AddDefaultLink(m_aLinks, u"Images", u"https://images.google.com", u"//images?q=Hexify([Search])", strAudio);
    AddDefaultLink(m_aLinks, u"Wiki", u"https://en.wikipedia.org",
                   u"//wiki//Special:Search?search=Hexify([Search])&go=Go", strAudio);
    AddDefaultLink(m_aLinks, u"YouTube", u"https://www.youtube.com", u"//results?search_query=Hexify([Search])",
                   strAudio);
    AddDefaultLink(m_aLinks, u"IMDB", u"https://www.imdb.com", u"//find?s=tt&q=Hexify([Search])", strVideo);
    AddDefaultLink(m_aLinks, u"Rotten Tomatoes", u"https://www.rottentomatoes.com",
                   u"//search//full_search.php?search=Hexify([Search])", strVideo);
    return 1;
}

void CLinkManager::GetLinksForFiles(const CMediaInfoArray& files, std::vector<int>& anIndices) const
{
    anIndices.clear();
    // aFilters and abMatched run in parallel: entry n of one belongs to entry n of the other, and
    // nKnown indexes both. They must grow together.
    CWStringArray aFilters;
    std::vector<bool> abMatched;
    for (int i = 0; i < m_aLinks.GetCount(); ++i) {
        const CWString strFilter = m_aLinks.GetLink(i)->GetFilter();
        int nKnown = -1;
        for (int j = 0; j < aFilters.GetCount() && nKnown < 0; ++j)
            if (aFilters[j].CompareNoCase(strFilter.View()) == 0)
                nKnown = j;
        if (nKnown < 0) {
            const bool bMatched = AnyFileMatches(strFilter, files);
            aFilters.Add(strFilter);
            abMatched.push_back(bMatched);
            nKnown = aFilters.GetCount() - 1;
        }
        if (abMatched[static_cast<size_t>(nKnown)])
            anIndices.push_back(i);
    }
}

CWString CLinkManager::GetLinkAddress(const CLink& link, const CMediaInfoArray& files)
{
    if (files.GetCount() == 0)
        return link.GetBaseUrl();
    const int nCurrent = files.GetCurrent();
    // A current index outside the array, such as -1 for none, falls back to the first file.
    CMediaFile* pFile = files.GetFileAt(nCurrent >= 0 && nCurrent < files.GetCount() ? nCurrent : 0);
    if (!pFile)
        return link.GetBaseUrl();
    // Files without a database of their own are evaluated against the current library.
    CExpression expression(files.GetDatabase() ? files.GetDatabase() : GetHVDB(), CWString(), false);
    (void)expression.SetLocalValue(u"Search", GetSearchText(*pFile));
    expression.SetExpression(link.GetSearchUrl());
    return expression.Evaluate(pFile);
}

// Returns 1 when the link was handled and 0 when the address was refused or could not be shown.
// The address is checked before the action, so the refusal applies to every action.
int CLinkManager::RunLink(const CLink& link, const CMediaInfoArray& files, int nNewTab) const
{
    const CWString strAddress = GetLinkAddress(link, files);
    const int nAction = link.GetAction();
    if (!IsWebAddress(strAddress)) {
        // A link could otherwise start a program or open a local file with its default program.
        LogLine(eLogGeneral, u"CLinkManager::RunLink", u"The link %s gives no web address: nothing opened",
                link.GetName());
        return 0;
    }
    if (nAction == eLinkOpenExternal)
        return OpenUrl(strAddress) ? 1 : 0;
    // An action outside the three known ones, such as the -1 the link editor can store, opens
    // nothing and still returns 1.
    if (nAction != eLinkOpenInside && nAction != eLinkOpenNewTab)
        return 1;
    CLinkViewInfo viewInfo(link.GetName(), strAddress, u"DownloadManager", CWString(), eViewKindLink, &files);
    // A link set to open in a new tab does so whatever the caller passes. Otherwise only the
    // lowest bit of nNewTab counts: 1 and 3 ask for a new tab, 0 and 2 do not.
    const bool bNewTab = nAction == eLinkOpenNewTab || (nNewTab & 1) != 0;
    const FShowLinkView& fnShow = LinkViewShower();
    return (fnShow ? fnShow(viewInfo, bNewTab) : ShowInActiveTab(viewInfo, bNewTab)) ? 1 : 0;
}
