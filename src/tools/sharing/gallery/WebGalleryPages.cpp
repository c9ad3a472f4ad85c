// The gallery template language: globals, page templates and their tags, blocks and lists.
#include "tools/sharing/gallery/WebGalleryGenerator.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "core/Clock.h"
#include "core/FileDescriptor.h"
#include "library/filelists/MediaInfoArray.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/files/TextFile.h"
#include "system/tools/ProductInfo.h"

namespace {

// Indexes count from 0, so the first item is "slide0.html". WriteSlides and the link tags both
// take the name from here and so agree.
GalleryText SlideName(int nIndex)
{
    return u"slide" + GalleryNumber(nIndex) + u".html";
}

// A name an [EXPANDFILE:...] may use: one file of the folder.
bool IsBareFileName(const GalleryText& strName)
{
    // A slash of either kind would lead out of the template or output folder, and the two dot
    // names are folders themselves.
    return !strName.empty() && strName.find_first_of(u"/\\") == GalleryText::npos && strName != u"." &&
           strName != u"..";
}

// Counts the calls of ReadGlobals in the whole process. It is atomic because generators may run on
// different threads at once.
std::atomic<int> s_nGenerations{0};

// A page goes whole under a name of its own beside the target and is renamed into place, so a
// reader never sees half a page. It is not flushed to the disk page by page: the gallery is
// made again from its originals, and waiting on the disk for every page of a large gallery
// took several times longer than making the pages.
bool WriteGalleryPage(const GalleryText& strText, const CWString& strPath)
{
    // A page in a folder the template names makes the folder, as any text file written here does.
    if (!IsFolderWritable(GetPathFolder(strPath), false))
        return false;
    const std::string strTarget = strPath.ToUtf8();
    const std::string strBytes = FromGalleryText(strText).ToUtf8();
    // mkstemp replaces the six X characters in place, so it needs a buffer of its own that can be
    // written to. The name stays in the target's folder, since a rename works only within one file
    // system.
    std::string strTemp = strTarget + ".XXXXXX";
    CFileDescriptor fd(mkstemp(strTemp.data()));
    if (!fd.IsValid())
        return false;
    // The steps run in this order and stop at the first failure. mkstemp creates the file for its
    // owner alone, so the mode is widened for other readers such as a web server. Closing before
    // the rename lets an error reported at close still keep the old page in place.
    const bool bWritten = fchmod(fd.Get(), 0644) == 0 && WriteAllToFd(fd.Get(), strBytes.data(), strBytes.size()) &&
                          fd.Close() == 0 && std::rename(strTemp.c_str(), strTarget.c_str()) == 0;
    // After a failed step the temporary file would otherwise stay in the gallery and be uploaded
    // with it.
    if (!bWritten)
        unlink(strTemp.c_str());
    return bWritten;
}

// The copy of a template that the folder copy put among the output.
void RemoveOutputCopy(const CWString& strPath)
{
    (void)unlink(strPath.ToUtf8().c_str());
}

} // namespace

// Guards item access throughout: ResolveIndex may return -1 or the item count, and without a list
// no index is valid.
bool CWebGalleryGenerator::IsValidIndex(int nIndex) const
{
    return m_pFiles && nIndex >= 0 && nIndex < m_pFiles->GetCount();
}

bool CWebGalleryGenerator::CheckCancel(GalleryText& strText) const
{
    if (!m_bCancel.load())
        return false;
    // The empty text is how a cancel travels upwards: the processing methods return nothing, and
    // WriteSlides and WritePage do not write an empty page.
    strText.clear();
    return true;
}

void CWebGalleryGenerator::Prepare(const CWString& strTemplateFolder, const CWString& strOutputFolder,
                                   const CWString& strTitle, const CWString& strDescription, CMediaInfoArray* pFiles,
                                   bool bLimit)
{
    m_strTemplateFolder = strTemplateFolder;
    m_strOutputFolder = strOutputFolder;
    m_strTitle = strTitle;
    m_strDescription = strDescription;
    m_pFiles = pFiles;
    m_bLimit = bLimit;
    // Off until a template of this run asks for original names.
    m_bOriginalNames = false;
    m_bSuccess = false;
    m_mapGlobals.clear();
    m_mapOriginalNames.clear();
    m_setOriginalNames.clear();
    m_mapWrittenImages.clear();
    // Comes last because it reads from the template folder stored above.
    ReadGlobals();
}

void CWebGalleryGenerator::ReadGlobals()
{
    // The counter is added to the clock so that two runs started within the same tick still get
    // different numbers.
    std::mt19937 random(static_cast<uint32_t>(CClock::Get().GetTickCount64()) +
                        static_cast<uint32_t>(s_nGenerations.fetch_add(1)));
    const CWString strTemplate = m_strTemplateFolder + u"Globals.htm";
    if (!FileExists(strTemplate))
        return;
    // The folder copy has put the raw template into the output, where it would be published with
    // its tags. The text itself is read from the template folder, so the order of the two does not
    // matter.
    RemoveOutputCopy(m_strOutputFolder + u"Globals.htm");
    GalleryText strText = ToGalleryText(LoadTextFromFileOrUrl(strTemplate));
    for (;;) {
        const size_t nOpen = strText.find(u'[');
        if (nOpen == GalleryText::npos || strText.find(u']', nOpen) == GalleryText::npos)
            return;
        const size_t nClose = strText.find(u']', nOpen);
        const GalleryText strRange = strText.substr(nOpen, nClose - nOpen + 1);
        // The text after "rndtxt:" is a name. ReadPageTemplate replaces that name by the number in
        // each page it reads, so the pages of one run share the same value.
        const GalleryText strName = Between(strRange, u"rndtxt:", u"]");
        if (!strName.empty()) {
            const long long nHigh = static_cast<long long>(random() & 32767);
            const long long nLow = static_cast<long long>(random() & 32767);
            // Two 15-bit halves make one number of up to 30 bits, at most 32767 * 32768 + 32767 =
            // 1073741823.
            m_mapGlobals[strName] = GalleryNumber(nHigh * 32768 + nLow);
        }
        const size_t nSize = strText.size();
        RemoveRanges(strText, u"[", u"]", true);
        // If nothing was removed, the next pass would find the same bracket again, so the loop
        // ends here.
        if (strText.size() == nSize)
            return;
    }
}

SGalleryPageSettings CWebGalleryGenerator::ReadPageTemplate(GalleryText& strText, bool bSlide)
{
    SGalleryPageSettings page;
    // Slides and other pages get different prefixes because their thumbnails may differ in size,
    // and WriteThumbnail reuses a file by its name alone.
    page.strThumbPrefix = bSlide ? u"thumb" : u"idx";
    page.strImagePrefix = u"image";
    // Globals go in before the constants are read, so a constant may contain one.
    for (const auto& [strName, strValue] : m_mapGlobals)
        ReplaceAll(strText, strName, strValue);
    // A constant the template does not set leaves its default: "[CONSTANT:Image:Width:640]" gives
    // 640, while no such tag leaves 1048575, in effect no bound.
    const auto fnNumber = [&strText](GalleryView svMarker, int& nValue) {
        if (const auto value = FindBetween(strText, svMarker, u"]"))
            nValue = ReadGalleryNumber(*value);
    };
    fnNumber(u"[CONSTANT:Thumb:Width:", page.nThumbWidth);
    fnNumber(u"[CONSTANT:Thumb:Height:", page.nThumbHeight);
    fnNumber(u"[CONSTANT:Image:Width:", page.nImageWidth);
    fnNumber(u"[CONSTANT:Image:Height:", page.nImageHeight);
    if (GalleryText strName = Between(strText, u"[Constant:Thumb:Name:", u"]"); !strName.empty())
        page.strThumbPrefix = strName;
    if (GalleryText strName = Between(strText, u"[Constant:Image:Name:", u"]"); !strName.empty())
        page.strImagePrefix = strName;
    // Unlike the other settings this one belongs to the generator, not to the page: once a
    // template has set it, it holds for the pages after it until the next Prepare.
    if (GalleryFind(strText, u"[Constant:UseOriginalFileNames]") != kGalleryNotFound)
        m_bOriginalNames = true;
    page.bFlash = GalleryFind(strText, u"[Constant:ConvertVideoToFlash]") != kGalleryNotFound;
    // The constants have been read by now and must not show up in the finished page.
    RemoveRanges(strText, u"[Constant:", u"]");
    return page;
}

// Turns the index word of a tag into an item index. The result is not clamped: "previous" on item
// 0 gives -1, and so does "last" on an empty list, so callers test it with IsValidIndex before
// they touch an item. Words are matched by their start, which lets "this:Width" from a thumbnail
// tag pass as "this".
int CWebGalleryGenerator::ResolveIndex(GalleryView svWord, int nCurrent, bool bRelative) const
{
    const int nCount = m_pFiles ? m_pFiles->GetCount() : 0;
    if (StartsWithNoCase(svWord, u"first"))
        return 0;
    if (StartsWithNoCase(svWord, u"last"))
        return nCount - 1;
    if (StartsWithNoCase(svWord, u"next"))
        return nCurrent + 1;
    if (StartsWithNoCase(svWord, u"previous"))
        return nCurrent - 1;
    if (StartsWithNoCase(svWord, u"this"))
        return nCurrent;
    // Conditions count from the current item, other tags from the start of the list: with item 5
    // current, "2" means item 7 in a condition and item 2 elsewhere.
    return ReadGalleryNumber(svWord) + (bRelative ? nCurrent : 0);
}

void CWebGalleryGenerator::ProcessSlide(GalleryText& strText, const SGalleryPageSettings& page, int nItem)
{
    // Tags are replaced before the conditions are resolved, so a picture named in a branch that is
    // then dropped is written all the same. Comments go last, which means tags inside them are
    // carried out too.
    ReplacePageTags(strText, page, nItem);
    ResolveConditions(strText, nItem, nItem);
    ExpandFiles(strText, nItem, 0);
    RemoveRanges(strText, u"<!--", u"-->");
    (void)CheckCancel(strText);
}

void CWebGalleryGenerator::ProcessPage(GalleryText& strText, const SGalleryPageSettings& page, int nPageIndex,
                                       int nDepth)
{
    // Loops must come first: their bodies hold tags meant for the loop's item, and ReplacePageTags
    // would fill them with the page's item instead.
    ExpandLoops(strText, page, nPageIndex, nPageIndex, nDepth);
    if (GalleryFind(strText, u"[JSONSTRING]") != kGalleryNotFound) {
        // The block holds the expression for the descriptions, so it is read before it is cut out
        // of the page.
        GalleryText strDescription = Between(strText, u"[JSONDESC:", u":END]");
        if (strDescription.empty())
            strDescription = u"[CAPTION]";
        // Built before ReplacePageTags runs, because the list still contains thumbnail tags which
        // that call turns into names and sizes.
        const GalleryText strList = BuildJsonList(page, strDescription);
        RemoveRanges(strText, u"[JSONDESC:", u":END]");
        (void)ReplaceAllNoCase(strText, u"[JSONSTRING]", strList);
    }
    ReplacePageTags(strText, page, nPageIndex);
    ResolveConditions(strText, nPageIndex, nPageIndex);
    ExpandFiles(strText, nPageIndex, nDepth);
    RemoveRanges(strText, u"<!--", u"-->");
    (void)CheckCancel(strText);
}

// Fills in the tags that depend on one item: links, indexes, pictures, thumbnails and database
// values. Picture and thumbnail tags write their files on the way. "Next" wraps round, so with 5
// items slide 4 links to slide 0, whereas "previous" on the first item becomes empty.
void CWebGalleryGenerator::ReplacePageTags(GalleryText& strText, const SGalleryPageSettings& page, int nItem)
{
    const int nCount = m_pFiles ? m_pFiles->GetCount() : 0;
    (void)ReplaceAllNoCase(strText, u"[LINK:PREVIOUS]", nItem > 0 ? SlideName(nItem - 1) : GalleryText());
    (void)ReplaceAllNoCase(strText, u"[LINK:PARENT]", u"index.html");
    (void)ReplaceAllNoCase(strText, u"[LINK:NEXT]", SlideName(nItem + 1 >= nCount ? 0 : nItem + 1));
    (void)ReplaceAllNoCase(strText, u"[LINK:LAST]", SlideName(nCount - 1));
    (void)ReplaceAllNoCase(strText, u"[LINK:FIRST]", SlideName(0));
    (void)ReplaceAllNoCase(strText, u"[LINK:SLIDE]", SlideName(nItem));

    // Each pass replaces a tag by a plain number, so the search can start again from the front and
    // still come to an end. An unclosed tag stops it.
    for (size_t nOpen; (nOpen = GalleryFind(strText, u"[IDX:")) != kGalleryNotFound;) {
        const size_t nClose = strText.find(u']', nOpen);
        if (nClose == GalleryText::npos)
            break;
        const GalleryText strTag = strText.substr(nOpen, nClose - nOpen + 1);
        const GalleryText strWord = Between(strTag, u":", u"]");
        strText.replace(nOpen, strTag.size(), GalleryNumber(ResolveIndex(strWord, nItem, false)));
    }

    WriteImageTag(strText, u"[IMAGE]", nItem, page.strImagePrefix, page.nImageWidth, page.nImageHeight);
    // The "_orig" prefix keeps the large picture apart from the scaled one, as in
    // "image_orig3.jpg" beside "image3.jpg". The closing bracket is part of each tag, so the ORIG
    // tag does not match inside the ORIGINAL tag.
    for (const GalleryView svTag :
         {GalleryView(u"[IMAGE:ORIGINAL]"), GalleryView(u"[IMAGE:FULLSIZE]"), GalleryView(u"[IMAGE:ORIG]")})
        WriteImageTag(strText, svTag, nItem, page.strImagePrefix + u"_orig", 20000, 20000);

    for (size_t nOpen; (nOpen = GalleryFind(strText, u"[Thumb:")) != kGalleryNotFound;) {
        const size_t nClose = strText.find(u']', nOpen);
        if (nClose == GalleryText::npos)
            break;
        const GalleryText strTag = strText.substr(nOpen, nClose - nOpen + 1);
        const GalleryText strInside = Between(strTag, u":", u"]");
        // One tag form serves three values: the file name, or with a suffix the width or the
        // height of the thumbnail.
        const int nWhat = GalleryFind(strInside, u":Width") != kGalleryNotFound    ? 1
                          : GalleryFind(strInside, u":Height") != kGalleryNotFound ? 2
                                                                                   : 0;
        const int nIndex = ResolveIndex(strInside, nItem, false);
        // An index outside the list, such as "previous" on the first item, leaves an empty text
        // and writes no file.
        const GalleryText strValue = IsValidIndex(nIndex) ? WriteThumbnail(nIndex, page, nWhat) : GalleryText();
        strText.replace(nOpen, strTag.size(), strValue);
        // Tested after each tag because a thumbnail can mean decoding a whole picture.
        if (CheckCancel(strText))
            return;
    }

    for (size_t nOpen; (nOpen = GalleryFind(strText, u"[DB:")) != kGalleryNotFound;) {
        // The search starts behind the opening four characters, since the end mark begins with the
        // same ones.
        const size_t nEnd = GalleryFind(strText, u"[DB:END]", nOpen + 4);
        if (nEnd == kGalleryNotFound)
            break;
        // This is a view into strText and is no longer valid once the text changes, so word and
        // expression are copied out first. In "[DB:THIS][Name][DB:END]" the bracket is at 8, the
        // word is the 4 characters from 4, and the expression is the 23 - 8 - 8 - 1 = 6 characters
        // from 9.
        const GalleryView svBlock = GalleryView(strText).substr(nOpen, nEnd + 8 - nOpen);
        const size_t nBracket = svBlock.find(u']');
        const GalleryText strWord(svBlock.substr(4, nBracket - 4));
        const GalleryText strExpression(svBlock.substr(nBracket + 1, svBlock.size() - 8 - nBracket - 1));
        const int nIndex = ResolveIndex(strWord, nItem, false);
        // The value is escaped after evaluation, so the markup characters of a tag in a media file
        // show as text.
        const GalleryText strValue = !strExpression.empty() && IsValidIndex(nIndex)
                                         ? EscapeHtml(Evaluate(strExpression, nIndex))
                                         : GalleryText();
        strText.replace(nOpen, svBlock.size(), strValue);
        if (CheckCancel(strText))
            return;
    }

    (void)ReplaceAllNoCase(strText, u"[CurrentImageIndex]", GalleryNumber(nItem + 1));
    (void)ReplaceAllNoCase(strText, u"[TotalImageCount]", GalleryNumber(nCount));
    (void)ReplaceAllNoCase(strText, u"[Description]", ToGalleryText(m_strDescription));
    (void)ReplaceAllNoCase(strText, u"[IndexTitle]", ToGalleryText(m_strTitle));
    CProductInfo* pInfo = GetProductInfo();
    const GalleryText strGenerator = pInfo ? pInfo->GetProductName() + u" " + pInfo->GetVersionText() : u"Halvora";
    (void)ReplaceAllNoCase(strText, u"[GENERATOR]", strGenerator);
    (void)ReplaceAllNoCase(strText, u"[Copyright]", ToGalleryText(m_strDescription));
}

// Resolves the first condition in the text and starts over. The chosen branch stays in the text,
// so conditions nested in it are found by a later pass, and those in the dropped branch vanish
// unresolved. A block without a name, an A part, a condition or its end mark stops the work and
// leaves the rest as it is.
void CWebGalleryGenerator::ResolveConditions(GalleryText& strText, int nCurrent, int nPageIndex)
{
    for (;;) {
        const size_t nOpen = GalleryFind(strText, u"[If:");
        if (nOpen == kGalleryNotFound)
            return;
        const size_t nOpenEnd = strText.find(u']', nOpen);
        if (nOpenEnd == GalleryText::npos)
            return;
        const GalleryText strTag = strText.substr(nOpen, nOpenEnd - nOpen + 1);
        const GalleryText strName = Between(strTag, u"[IF:", u":");
        const GalleryText strA = Between(strTag, u"A:", u":");
        const GalleryText strCondition = Between(strTag, u"CONDITION:", u":");
        const GalleryText strB = Between(strTag, u"B:", u"]");
        // The name ties a block to its own end and else marks, so blocks of different names can be
        // nested.
        const GalleryText strClose = u"[IF:" + strName + u":END]";
        const size_t nClose = GalleryFind(strText, strClose, nOpenEnd + 1);
        if (strName.empty() || strA.empty() || strCondition.empty() || nClose == kGalleryNotFound)
            return;
        const GalleryText strBody = strText.substr(nOpenEnd + 1, nClose - nOpenEnd - 1);
        const size_t nElse = GalleryFind(strBody, u"[ELSE:" + strName + u"]");
        const GalleryText strThen = nElse == kGalleryNotFound ? strBody : strBody.substr(0, nElse);
        // The else mark is 6 characters, the name and a bracket, hence the name's length plus 7.
        const GalleryText strOtherwise = nElse == kGalleryNotFound ? GalleryText()
                                                                   : strBody.substr(nElse + strName.size() + 7);

        const int nA = ResolveIndex(strA, nCurrent, true);
        const int nB = ResolveIndex(strB, nCurrent, true);
        // A condition word that matches none of the cases below counts as false and takes the else
        // branch.
        bool bTrue = false;
        if (StartsWithNoCase(strCondition, u"EXISTS"))
            bTrue = IsValidIndex(nA);
        else if (StartsWithNoCase(strCondition, u"IMAGE"))
            bTrue = IsValidIndex(nA) && GetField(nA, u"Media Type") == u"Image";
        else if (StartsWithNoCase(strCondition, u"EQUALS"))
            bTrue = nA == nB;
        else if (StartsWithNoCase(strCondition, u"DOES NOT EQUAL"))
            bTrue = nA != nB;
        else if (StartsWithNoCase(strCondition, u"CURRENT"))
            bTrue = nA == nPageIndex;
        // The whole block goes, marks included, so each pass leaves fewer conditions to resolve.
        strText.replace(nOpen, nClose + strClose.size() - nOpen, bTrue ? strThen : strOtherwise);
        if (CheckCancel(strText))
            return;
    }
}

// Expands each loop into one filled copy of its body per item. Inner loops are expanded by
// recursion with the outer item as their current one, which is how rows of a table work: with 10
// files, an outer loop in steps of 4 runs at 0, 4 and 8, and an inner loop of count 4 without a
// start covers 0 to 3, 4 to 7 and 8 to 9.
void CWebGalleryGenerator::ExpandLoops(GalleryText& strText, const SGalleryPageSettings& page, int nCurrent,
                                       int nPageIndex, int nDepth)
{
    const int nCount = m_pFiles ? m_pFiles->GetCount() : 0;
    for (;;) {
        const size_t nOpen = GalleryFind(strText, u"[LOOP:");
        if (nOpen == kGalleryNotFound)
            return;
        const size_t nOpenEnd = strText.find(u']', nOpen);
        if (nOpenEnd == GalleryText::npos)
            return;
        const GalleryText strTag = strText.substr(nOpen, nOpenEnd - nOpen + 1);
        const GalleryText strName = Between(strTag, u"[LOOP:", u":");
        const GalleryText strClose = u"[LOOP:" + strName + u":END]";
        const size_t nClose = GalleryFind(strText, strClose, nOpenEnd + 1);
        if (strName.empty() || nClose == kGalleryNotFound)
            return;
        const GalleryText strBody = strText.substr(nOpenEnd + 1, nClose - nOpenEnd - 1);
        // The block is taken out before the copies are made, and nOpen remains the place where
        // they go in.
        strText.erase(nOpen, nClose + strClose.size() - nOpen);

        const auto start = FindBetween(strTag, u"START:", u":");
        const GalleryText strCount = Between(strTag, u"COUNT:", u":");
        const GalleryText strIncrement = Between(strTag, u"INC:", u"]");
        const int nItems = StartsWithNoCase(strCount, u"ALL") ? nCount : ReadGalleryNumber(strCount);
        const bool bFromCurrent = !start || start->empty();
        const int nFirst = bFromCurrent ? nCurrent : ReadGalleryNumber(*start);
        // Without a start the count runs from the current item: current 3 and count 5 end before
        // 8. With a start the count itself is the end, so start 2 and count 5 give items 2, 3 and
        // 4. Either end is cut to the list.
        const int nEnd = std::min(bFromCurrent ? nCurrent + nItems : nItems, nCount);
        const int nStep = strIncrement.empty() ? 1 : std::max(1, ReadGalleryNumber(strIncrement));

        GalleryText strOut;
        for (int d = nFirst; d < nEnd; d += nStep) {
            GalleryText strCopy = strBody;
            // The order matters: inner loops need their tags untouched until their own item is
            // known, and only then may the outer item fill what is left.
            ExpandLoops(strCopy, page, d, nPageIndex, nDepth);
            ReplacePageTags(strCopy, page, d);
            // The page's index is passed on unchanged beside the loop item, so a CURRENT condition
            // can mark the item the page is about, for instance in a strip of thumbnails.
            ResolveConditions(strCopy, d, nPageIndex);
            ExpandFiles(strCopy, d, nDepth);
            strOut += strCopy;
            // This clears the outer text, not the copy, so the cancel reaches the caller.
            if (CheckCancel(strText))
                return;
        }
        strText.insert(nOpen, strOut);
    }
}

// Writes a further page for each tag and leaves nothing in its place. The tag ends at the first
// bracket, so an index tag inside the output name must already have been replaced; that is why the
// callers run ReplacePageTags before this.
void CWebGalleryGenerator::ExpandFiles(GalleryText& strText, int nIndex, int nDepth)
{
    for (;;) {
        const size_t nOpen = GalleryFind(strText, u"[EXPANDFILE:");
        if (nOpen == kGalleryNotFound)
            return;
        const size_t nClose = strText.find(u']', nOpen);
        if (nClose == GalleryText::npos)
            return;
        const GalleryText strTag = strText.substr(nOpen, nClose - nOpen + 1);
        const GalleryText strTemplate = Between(strTag, u"[EXPANDFILE:", u":");
        const GalleryText strOutput = Between(strTag, u":NAME:", u"]");
        // The depth goes up by one with each page expanded from another, so a template that names
        // itself stops at depth 8 instead of running on. A refused name or a failed page does not
        // fail the page holding the tag.
        if (IsBareFileName(strTemplate) && IsBareFileName(strOutput) && nDepth < kGalleryMaxExpandDepth)
            (void)WritePage(strTemplate, strOutput, nIndex, nDepth + 1);
        // Erased whether or not a page was written, or the same tag would be found for ever.
        strText.erase(nOpen, strTag.size());
        if (CheckCancel(strText))
            return;
    }
}

// Builds one JSON object per item, separated by commas and without the enclosing brackets, which
// the page has to supply around the tag.
GalleryText CWebGalleryGenerator::BuildJsonList(const SGalleryPageSettings& page, const GalleryText& strDescription)
{
    const int nCount = m_pFiles ? m_pFiles->GetCount() : 0;
    const auto fnPair = [](GalleryView svKey, GalleryView svValue) {
        return u"\"" + GalleryText(svKey) + u"\":\"" + GalleryText(svValue) + u"\"";
    };
    const auto fnIndexed = [this](const GalleryText& strPrefix, int i, GalleryView svWhat, int nDefault) {
        // Sizes exist only for pictures that WriteImageFile drew and recorded; otherwise the
        // page's box size stands in.
        const auto it = m_mapIndexedValues.find(strPrefix + GalleryNumber(i) + GalleryText(svWhat));
        return it != m_mapIndexedValues.end() ? it->second : GalleryNumber(nDefault);
    };
    const GalleryText strOrigPrefix = page.strImagePrefix + u"_orig";
    GalleryText strList;
    for (int i = 0; i < nCount; ++i) {
        const bool bVideo = GetField(i, u"Media Type") == u"Video";
        const GalleryText strIndex = GalleryNumber(i);
        // The files are written before the pairs are put together, because the height and width
        // pairs read what this call records.
        const GalleryText strImage = WriteImageFile(u"[IMAGE]", i, page.strImagePrefix, page.nImageWidth,
                                                    page.nImageHeight);
        // With Flash on, the large entry of a video is a still and the clip goes into "video";
        // without it the ORIG tag gives the video file itself.
        const GalleryText strLarge =
            bVideo && page.bFlash
                ? WriteImageFile(u"[IMAGE]", i, strOrigPrefix, page.nImageWidth, page.nImageHeight)
                : WriteImageFile(u"[IMAGE:ORIG]", i, strOrigPrefix, page.nImageWidth, page.nImageHeight);
        GalleryText strVideo;
        if (bVideo)
            strVideo = page.bFlash ? WriteImageFile(u"[IMAGE:FLASH]", i, page.strImagePrefix, 0, 0)
                                   : WriteImageFile(u"[IMAGE:ORIG]", i, page.strImagePrefix, page.nImageWidth,
                                                    page.nImageHeight);
        // The three thumbnail values stay as tags, which ReplacePageTags resolves once the list is
        // in the page.
        const GalleryText aPairs[] = {
            fnPair(u"smallImgSrc", u"[THUMB:" + strIndex + u"]"),
            fnPair(u"smallImgHeight", u"[THUMB:" + strIndex + u":HEIGHT]"),
            fnPair(u"smallImgWidth", u"[THUMB:" + strIndex + u":WIDTH]"),
            fnPair(u"imgSrc", strImage),
            fnPair(u"imgHeight", fnIndexed(page.strImagePrefix, i, u"Height", page.nImageHeight)),
            fnPair(u"imgWidth", fnIndexed(page.strImagePrefix, i, u"Width", page.nImageWidth)),
            fnPair(u"largeImgSrc", strLarge),
            fnPair(u"largeImgHeight", fnIndexed(strOrigPrefix, i, u"Height", page.nImageHeight)),
            fnPair(u"largeImgWidth", fnIndexed(strOrigPrefix, i, u"Width", page.nImageWidth)),
            fnPair(u"description", EscapeGalleryJson(Evaluate(strDescription, i))),
            fnPair(u"video", strVideo),
            fnPair(u"date", EscapeGalleryJson(Evaluate(u"[DATE]", i))),
        };
        strList += i > 0 ? u",{" : u"{";
        for (size_t n = 0; n < std::size(aPairs); ++n)
            strList += (n > 0 ? u"," : u"") + aPairs[n];
        strList += u"}";
        // A list cut short does no harm: ProcessPage empties the page after a cancel.
        if (m_bCancel.load())
            break;
    }
    return strList;
}

bool CWebGalleryGenerator::WriteSlides()
{
    const CWString strTemplate = m_strTemplateFolder + u"slide.htm";
    // A template need not have slides, so a missing file counts as success; one that is there but
    // reads empty is a failure.
    if (!FileExists(strTemplate))
        return true;
    RemoveOutputCopy(m_strOutputFolder + u"slide.htm");
    GalleryText strTemplateText = ToGalleryText(LoadTextFromFileOrUrl(strTemplate));
    if (strTemplateText.empty())
        return false;
    // Read once for all slides: the call takes the constants out of the text, and each item then
    // starts from its own copy of the result.
    const SGalleryPageSettings page = ReadPageTemplate(strTemplateText, true);
    bool bOk = true;
    for (int i = 0; m_pFiles && i < m_pFiles->GetCount(); ++i) {
        GalleryText strText = strTemplateText;
        ProcessSlide(strText, page, i);
        // One slide that fails does not stop the others, but the result is false and Generate then
        // leaves out the index page.
        if (strText.empty() || !WriteGalleryPage(strText, m_strOutputFolder + FromGalleryText(SlideName(i))))
            bOk = false;
        if (m_bCancel.load())
            return false;
    }
    return bOk;
}

// Expands one template into one output page. Each page reads its own settings, so an expanded file
// does not inherit those of the page that names it. For the index page a false result fails the
// run; ExpandFiles ignores it.
bool CWebGalleryGenerator::WritePage(const GalleryText& strTemplate, const GalleryText& strOutput, int nPageIndex,
                                     int nDepth)
{
    const CWString strPath = m_strTemplateFolder + FromGalleryText(strTemplate);
    if (!FileExists(strPath))
        return false;
    // Must come before the page is written: when template and output have the same name, a later
    // removal would delete the finished page.
    RemoveOutputCopy(m_strOutputFolder + FromGalleryText(strTemplate));
    GalleryText strText = ToGalleryText(LoadTextFromFileOrUrl(strPath));
    if (strText.empty())
        return false;
    const SGalleryPageSettings page = ReadPageTemplate(strText, false);
    ProcessPage(strText, page, nPageIndex, nDepth);
    // The text is empty after a cancel, and then no page is written.
    return !strText.empty() && WriteGalleryPage(strText, m_strOutputFolder + FromGalleryText(strOutput));
}
