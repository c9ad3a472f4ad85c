/*
 * Builds a gallery folder from a template folder and a list of media files, and makes the
 * pictures, thumbnails and converted videos its pages name. Generate copies the template folder,
 * has Prepare store the run's inputs, then writes the slides, the index page and the cover. While
 * a page is expanded, its tags come back to the helpers here, which write a file and return its
 * bare name, or an empty text on failure. A target that already exists is reused, and the sizes of
 * written pictures are kept for what follows.
 */
#include "tools/sharing/gallery/WebGalleryGenerator.h"

#include <unistd.h>

#include "core/CharCase.h"
#include "library/expressions/Expression.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/FileImageHelper.h"
#include "library/storage/MediaFile.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Image.h"
#include "system/tools/Translation.h"
#include "tools/sharing/gallery/GalleryVideo.h"

namespace {

constexpr int kFullImageJpegQuality = 85;
constexpr int kThumbnailJpegQuality = 75;
// The box used when the caller asks for a limit; full-size tags, which ask for 20000 x 20000, are
// brought down to it as well.
constexpr int kLimitWidth = 1280;
constexpr int kLimitHeight = 1024;
constexpr int kCoverSize = 120;
// Videos above this bitrate (kbit/s) convert to WMV when asked for whole.
constexpr int kHighVideoBitrate = 800;
// A still for an item the thumbnail cache has no picture of.
constexpr COLORREF kPlaceholderColor = RGB(96, 96, 96);

CWString FileNameOf(const CWString& strPath)
{
    const int nSlash = strPath.ReverseFind(u'/');
    return nSlash < 0 ? strPath : strPath.MidFrom(nSlash + 1);
}

// The name without its extension.
CWString TitleOf(const CWString& strPath)
{
    CWString strName = FileNameOf(strPath);
    const int nDot = strName.ReverseFind(u'.');
    // A dot in first place is part of the name, so ".cover" keeps its whole text as title.
    return nDot > 0 ? strName.Left(nDot) : strName;
}

CWString ExtensionOf(const CWString& strPath)
{
    // The dot is looked for in the name alone, so "/a.b/song" has no extension.
    const CWString strName = FileNameOf(strPath);
    const int nDot = strName.ReverseFind(u'.');
    return nDot < 0 ? CWString() : strName.MidFrom(nDot + 1);
}

} // namespace

CWString MakeGalleryFileName(const CWString& strName)
{
    // These names are also written into the pages as links, where a "#" would start a fragment and
    // cut the name short.
    CWString strSafe = MakeSafePath(strName, eSafeName, u' ');
    (void)strSafe.ReplaceChar(u'#', u'_');
    return strSafe;
}

CWebGalleryGenerator::CWebGalleryGenerator() = default;

CWebGalleryGenerator::~CWebGalleryGenerator() = default;

CWString CWebGalleryGenerator::GetStatusText() const
{
    std::lock_guard lock(m_statusLock);
    return m_strStatus;
}

void CWebGalleryGenerator::SetStatusText(const CWString& strText)
{
    {
        // The lock covers the copy alone and is released before the display and the notification,
        // so a receiver that calls GetStatusText at once does not wait for this call.
        std::lock_guard lock(m_statusLock);
        m_strStatus = strText;
    }
    if (m_spProgress)
        m_spProgress->SetText(strText.View());
    (void)PostHVCommandArgs(kNotifyGalleryStatusChanged);
}

CWString CWebGalleryGenerator::GetIndexPath() const
{
    return m_bSuccess ? m_strOutputFolder + u"index.html" : CWString();
}

int CWebGalleryGenerator::Generate(const CWString& strTemplateFolder, const CWString& strOutputFolder,
                                   const CWString& strTitle, const CWString& strDescription, CMediaInfoArray* pFiles,
                                   BOOL bLimit, BOOL /*bMakePlaylist*/, BOOL bHighBitrate, BOOL bNoProgressWindow)
{
    CLogScope scope(eLogGeneral, u"CWebGalleryGenerator::Generate");
    m_bHighBitrate = bHighBitrate != FALSE;
    // Cleared before the argument check, so a refused call does not leave GetIndexPath pointing at
    // an earlier run's gallery.
    m_bSuccess = false;
    if (!pFiles || strTemplateFolder.IsEmpty() || strOutputFolder.IsEmpty())
        return 0;
    const CWString strCreating = Translate(u"Creating Gallery ...");
    // Without a window m_spProgress is not created here, which is why its later uses test it.
    if (!bNoProgressWindow)
        m_spProgress = CreateBusyDisplay(nullptr, strCreating, 0, kBusyShowCancel);
    SetStatusText(strCreating);
    m_strTemplateFolder = strTemplateFolder;
    m_strOutputFolder = strOutputFolder;
    // The copy comes first: it brings the template's static files along, and the pages written
    // afterwards replace copies of the same name.
    bool bOk = CopyFolderContents(strTemplateFolder, strOutputFolder) == 1;
    if (bOk) {
        Prepare(strTemplateFolder, strOutputFolder, strTitle, strDescription, pFiles, bLimit != FALSE);
        // A failed slide leaves the index page unwritten, because the second call is skipped.
        bOk = WriteSlides() && WritePage(u"index.htm", u"index.html", 0, 0);
        WriteCoverThumbnail();
    }
    // A cancel from the window or through the flag fails the run, even when the pages were already
    // written.
    if (m_spProgress && m_spProgress->IsCancelled())
        m_bCancel = TRUE;
    if (m_bCancel.load())
        bOk = false;
    if (m_spProgress) {
        m_spProgress->Destroy();
        m_spProgress.reset();
    }
    m_bSuccess = bOk;
    scope.Log(u"%d files into %s: %s", pFiles->GetCount(), strOutputFolder, CWString(bOk ? u"done" : u"failed"));
    return bOk ? 1 : 0;
}

CWString CWebGalleryGenerator::GetField(int nItem, const char16_t* pszField) const
{
    // An index outside the list gives an empty text, so a comparison with a media type is simply
    // false.
    return IsValidIndex(nItem) ? m_pFiles->GetFieldByNameAt(nItem, pszField) : CWString();
}

GalleryText CWebGalleryGenerator::Evaluate(const GalleryText& strExpression, int nItem)
{
    CMediaFile* pFile = IsValidIndex(nItem) ? m_pFiles->GetFileAt(nItem) : nullptr;
    if (!pFile)
        return GalleryText();
    // The key is lowered for A to Z only; expressions that differ just in that case share one
    // compiled object.
    GalleryText strKey = strExpression;
    for (char16_t& ch : strKey)
        ch = ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch - u'A' + u'a') : ch;
    // The reference is to the map's own slot, empty at first use. Each expression is bound once
    // and then evaluated per file, which matters when one caption runs over a long list. The
    // result is not escaped here: the callers do that for HTML or JSON.
    std::unique_ptr<CExpression>& spExpression = m_mapExpressions[strKey];
    if (!spExpression) {
        spExpression = std::make_unique<CExpression>(m_pFiles->GetDatabase(), FromGalleryText(strExpression));
        spExpression->m_bPathSafeValues = true;
        spExpression->BindFields();
    }
    return ToGalleryText(spExpression->Evaluate(pFile));
}

CWString CWebGalleryGenerator::OriginalTargetName(int nItem, bool bFull)
{
    // One item can be asked for on several pages; the remembered name leads back to the same file
    // instead of a further "_1".
    const auto key = std::make_pair(nItem, bFull);
    if (const auto it = m_mapOriginalNames.find(key); it != m_mapOriginalNames.end())
        return it->second;
    // Two originals of one title each keep their own file.
    const CWString strTitle = TitleOf(GetField(nItem, u"Filename")) + (bFull ? u"_original" : u"");
    // With "a/Beach.jpg" and "b/Beach.png" the first item gets "Beach.jpg" and the second
    // "Beach_1.jpg". Full-size copies carry "_original", so they do not meet the scaled ones.
    CWString strName = strTitle + u".jpg";
    for (int n = 1; m_setOriginalNames.count(strName) != 0; ++n)
        strName = strTitle + CWString::FormatNew(u"_%d", n) + u".jpg";
    m_setOriginalNames.insert(strName);
    m_mapOriginalNames[key] = strName;
    return strName;
}

void CWebGalleryGenerator::WriteImageTag(GalleryText& strText, GalleryView svTag, int nItem,
                                         const GalleryText& strPrefix, int nWidth, int nHeight)
{
    // Tested first because making the file is the costly part, and a template uses few of the tags
    // it is asked about.
    if (GalleryFind(strText, svTag) == kGalleryNotFound)
        return;
    const GalleryText strName = WriteImageFile(svTag, nItem, strPrefix, nWidth, nHeight);
    (void)ReplaceAllNoCase(strText, svTag, strName);
}

// Chooses between three results for the item: a converted video, a plain copy of the file, or a
// JPEG drawn by LoadItemPicture. The tag and the media type decide together.
GalleryText CWebGalleryGenerator::WriteImageFile(GalleryView svTag, int nItem, const GalleryText& strPrefix, int nWidth,
                                                 int nHeight)
{
    if (!IsValidIndex(nItem))
        return GalleryText();
    const CWString strOriginal = GetField(nItem, u"Filename");
    const CWString strType = ExtensionOf(strOriginal);
    const CWString strMediaType = GetField(nItem, u"Media Type");
    const bool bImage = strMediaType == u"Image";
    const bool bVideo = strMediaType == u"Video";
    const GalleryText strIndex = GalleryNumber(nItem);
    const CWString strNumbered = m_strOutputFolder + FromGalleryText(strPrefix) + FromGalleryText(strIndex);

    if (bVideo && GalleryFind(svTag, u"[IMAGE:FLASH]") != kGalleryNotFound) {
        CWString strTarget = strNumbered + u".flv";
        return ConvertVideo(nItem, strTarget, true) ? ToGalleryText(FileNameOf(strTarget)) : GalleryText();
    }
    bool bFull = svTag == GalleryView(u"[IMAGE:FULLSIZE]") || svTag == GalleryView(u"[IMAGE:ORIGINAL]");
    bool bOrig = svTag == GalleryView(u"[IMAGE:ORIG]");
    // For a photo the ORIG tag means a full-size JPEG, not a copy of the file.
    if (bOrig && bImage) {
        bFull = true;
        bOrig = false;
    }
    // Other media are copied for ORIG; for the full-size tags they are copied only when the file
    // type itself starts with jpg or jpeg, and get a still otherwise.
    const bool bCopy =
        bOrig || (bFull && !bImage &&
                  (strType.StartsWith(u"jpg", ECase::Insensitive) || strType.StartsWith(u"jpeg", ECase::Insensitive)));
    const bool bHighBitrate = bVideo && m_bHighBitrate &&
                              ReadGalleryNumber(GetField(nItem, u"Bitrate").View()) > kHighVideoBitrate;

    CWString strTarget;
    if (bImage || !bCopy)
        strTarget = m_bOriginalNames ? m_strOutputFolder + OriginalTargetName(nItem, bFull) : strNumbered + u".jpg";
    else if (bHighBitrate)
        strTarget = m_strOutputFolder + TitleOf(strOriginal) + u".wmv";
    else
        strTarget = m_strOutputFolder + FileNameOf(strOriginal);
    // The folder is split off first, so that only the name is changed.
    strTarget = m_strOutputFolder + MakeGalleryFileName(FileNameOf(strTarget));
    // The same picture is often named by several pages; after the first one it costs just this
    // test.
    if (FileExists(strTarget))
        return ToGalleryText(FileNameOf(strTarget));

    if (bCopy && !bImage) {
        if (bHighBitrate && bOrig)
            return ConvertVideo(nItem, strTarget, false) ? ToGalleryText(FileNameOf(strTarget)) : GalleryText();
        return CopyFileW(strOriginal, strTarget, FALSE) ? ToGalleryText(FileNameOf(strTarget)) : GalleryText();
    }
    if (m_bLimit) {
        // A box of 20000 x 20000 becomes 1280 x 1024, while a page's own 800 x 600 stays unless a
        // full-size picture is wanted.
        if (nWidth > kLimitWidth || bFull)
            nWidth = kLimitWidth;
        if (nHeight > kLimitHeight || bFull)
            nHeight = kLimitHeight;
    }
    std::unique_ptr<CVXImage> spImage = LoadItemPicture(nItem, nWidth, nHeight);
    if (!spImage)
        return GalleryText();
    // Pictures are only ever shrunk here. A library thumbnail is loaded without a box, so it can
    // still be larger than asked.
    if (spImage->GetWidth() > nWidth || spImage->GetHeight() > nHeight)
        (void)spImage->Resize(nWidth, nHeight, true, false);
    // Recorded after the resize, so the values match the file. BuildJsonList looks them up under
    // keys such as "image3Width".
    m_mapIndexedValues[strPrefix + strIndex + u"Width"] = GalleryNumber(spImage->GetWidth());
    m_mapIndexedValues[strPrefix + strIndex + u"Height"] = GalleryNumber(spImage->GetHeight());
    if (!spImage->SaveJpeg(strTarget.View(), kFullImageJpegQuality))
        return GalleryText();
    if (bImage) {
        // A new entry has width 0, so the first copy is taken. After that a 1280 wide copy
        // replaces a 640 wide one, but not the reverse.
        SWrittenImage& written = m_mapWrittenImages[nItem];
        if (spImage->GetWidth() > written.nWidth)
            written = {strTarget, spImage->GetWidth(), spImage->GetHeight()};
    }
    return ToGalleryText(FileNameOf(strTarget));
}

std::unique_ptr<CVXImage> CWebGalleryGenerator::LoadItemPicture(int nItem, int nBoxWidth, int nBoxHeight)
{
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    if (!spImage)
        return nullptr;
    const CWString strMediaType = GetField(nItem, u"Media Type");
    // The picture is decoded straight to the size it is fitted to.
    if (strMediaType == u"Image") {
        // A copy that covers the box fits it as the original would.
        const auto it = m_mapWrittenImages.find(nItem);
        // A fitted copy touches the box on one side, so one side being large enough will do: a
        // 1280 x 853 copy serves a 100 x 100 thumbnail, but a 640 x 480 copy does not serve a 1280
        // x 1024 box.
        const bool bFromCopy = it != m_mapWrittenImages.end() &&
                               (it->second.nWidth >= nBoxWidth || it->second.nHeight >= nBoxHeight);
        const CWString strSource = bFromCopy ? it->second.strPath : GetField(nItem, u"Filename");
        return spImage->LoadFile(strSource.View(), nBoxWidth, nBoxHeight) ? std::move(spImage) : nullptr;
    }
    CMediaFile* pFile = m_pFiles->GetFileAt(nItem);
    const CWString strThumbnail = pFile ? CFileImageHelper(m_pFiles->GetDatabase()).GetImageFile(pFile, eImageFileLarge)
                                        : CWString();
    if (strThumbnail.IsEmpty() || !spImage->LoadFile(strThumbnail.View()))
        (void)spImage->CreateBlank(std::min(nBoxWidth, 320), std::min(nBoxHeight, 240), kPlaceholderColor, 255);
    if (strMediaType != u"Video")
        return spImage;
    if (!m_bBadgeLoaded) {
        // Set before the attempt, so a template without a badge is not searched again for each
        // video.
        m_bBadgeLoaded = true;
        const CWString strBadge = m_strTemplateFolder + u"Video.png";
        std::unique_ptr<CVXImage> spBadge = CreateVXImage();
        if (spBadge && FileExists(strBadge) && spBadge->LoadFile(strBadge.View()))
            m_spVideoBadge = std::move(spBadge);
    }
    if (m_spVideoBadge) {
        // Centres the badge: 64 x 64 on a 320 x 240 still gives left 128 and top 88.
        const int nLeft = (spImage->GetWidth() - m_spVideoBadge->GetWidth()) / 2;
        const int nTop = (spImage->GetHeight() - m_spVideoBadge->GetHeight()) / 2;
        const RECT rcBadge{nLeft, nTop, nLeft + m_spVideoBadge->GetWidth(), nTop + m_spVideoBadge->GetHeight()};
        (void)spImage->DrawImage(*m_spVideoBadge, rcBadge, kDrawStretch);
    }
    return spImage;
}

GalleryText CWebGalleryGenerator::WriteThumbnail(int nItem, const SGalleryPageSettings& page, int nWhat)
{
    const CWString strName = FromGalleryText(page.strThumbPrefix) + FromGalleryText(GalleryNumber(nItem)) + u".jpg";
    const CWString strPath = m_strOutputFolder + strName;
    std::unique_ptr<CVXImage> spImage;
    if (FileExists(strPath)) {
        // A page usually asks for name, width and height of one thumbnail. The first request
        // writes the file; a later one for the name needs no decoding, and one for a size reads it
        // back from the file.
        if (nWhat == 0)
            return ToGalleryText(strName);
        spImage = CreateVXImage();
        if (!spImage || !spImage->LoadFile(strPath.View()))
            return GalleryText();
    } else {
        spImage = LoadItemPicture(nItem, page.nThumbWidth, page.nThumbHeight);
        if (!spImage)
            return GalleryText();
        if (spImage->GetWidth() > page.nThumbWidth || spImage->GetHeight() > page.nThumbHeight)
            (void)spImage->Resize(page.nThumbWidth, page.nThumbHeight, true, false);
        if (!spImage->SaveJpeg(strPath.View(), kThumbnailJpegQuality))
            return GalleryText();
    }
    if (nWhat == 1)
        return GalleryNumber(spImage->GetWidth());
    if (nWhat == 2)
        return GalleryNumber(spImage->GetHeight());
    return ToGalleryText(strName);
}

void CWebGalleryGenerator::WriteCoverThumbnail()
{
    const CWString strPath = m_strOutputFolder + u"tnails0.jpg";
    // A page with the thumbnail prefix "tnails" has already written this very name for item 0, and
    // the template folder may bring one too; either is kept.
    if (FileExists(strPath) || !IsValidIndex(0))
        return;
    std::unique_ptr<CVXImage> spImage = LoadItemPicture(0, kCoverSize, kCoverSize);
    if (!spImage)
        return;
    if (spImage->GetWidth() > kCoverSize || spImage->GetHeight() > kCoverSize)
        (void)spImage->Resize(kCoverSize, kCoverSize, true, false);
    (void)spImage->SaveJpeg(strPath.View(), kThumbnailJpegQuality);
}

bool CWebGalleryGenerator::ConvertVideo(int nItem, CWString& strTarget, bool bFlash)
{
    const CWString strSafe = m_strOutputFolder + MakeSafePath(FileNameOf(strTarget), eSafeName, u'_');
    if (FileExists(strSafe))
        return true;
    if (GetField(nItem, u"Media Type") != u"Video")
        return false;
    // The text changes for the length of the conversion and is put back afterwards, on failure as
    // well.
    SetStatusText(Translate(u"Converting Video ..."));
    const bool bOk = ConvertGalleryVideo(GetField(nItem, u"Filename"), strSafe,
                                         bFlash ? EGalleryVideo::Flash : EGalleryVideo::Wmv, m_bCancel);
    SetStatusText(Translate(u"Creating Gallery ..."));
    if (bOk)
        strTarget = strSafe;
    return bOk;
}
