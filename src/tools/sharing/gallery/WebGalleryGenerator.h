#pragma once
// CWebGalleryGenerator: writes a static HTML gallery of a list of library files into an output
// folder from a template folder ("Data/Web Gallery/<template>/" of the install folder): the
// template folder's files, "slide%d.html" per item, "index.html", the pages the templates
// expand, scaled images ("%s%s%d.jpg": folder, prefix, index), thumbnails and the cover
// thumbnail "tnails0.jpg". The page templates use the gallery template language
// (WebGalleryPages.cpp).
// Rulings:
// - The index page's loops fill each iteration's own text, so an N-item loop costs N passes
//   of one item's text, not N passes over everything written so far.
// - [DB:...] values are HTML-escaped: they come from tags of outside files.
// - [EXPANDFILE:...] takes bare file names only (no folder, no ".."), at most 8 levels deep.
// - With original file names, two items of the same title get names of their own ("_1", ...).
// - A loop increment below 1 counts as 1, so a loop always ends.
// - A thumbnail of a photo is scaled from the photo's larger copy written in the same run when
//   there is one, rather than decoding the original again.
// - Videos convert with GStreamer: Flash with flvmux and avenc_flv, WMV with asfmux and
//   avenc_wmv2; a missing element makes the conversion fail (an empty name in the page).
// Thread: Generate runs on one thread; GetStatusText and the cancel flag from any.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "tools/sharing/gallery/GalleryText.h"

class CBusyDisplay;
class CExpression;
class CMediaFile;
class CMediaInfoArray;
class CVXImage;

inline constexpr int kNotifyGalleryStatusChanged = 34068;
inline constexpr int kGalleryMaxExpandDepth = 8;

// What a page template sets for its page (defaults by page kind, then the template's constants).
struct SGalleryPageSettings {
    GalleryText strThumbPrefix;
    GalleryText strImagePrefix;
    int nThumbWidth = 100;
    int nThumbHeight = 100;
    int nImageWidth = 1048575;
    int nImageHeight = 1048575;
    bool bFlash = false;
};

class CWebGalleryGenerator {
public:
    CWebGalleryGenerator();
    ~CWebGalleryGenerator();
    CWebGalleryGenerator(const CWebGalleryGenerator&) = delete;
    CWebGalleryGenerator& operator=(const CWebGalleryGenerator&) = delete;

    // 1 on success, 0 on failure or cancel. Folders end in "/".
    int Generate(const CWString& strTemplateFolder, const CWString& strOutputFolder, const CWString& strTitle,
                 const CWString& strDescription, CMediaInfoArray* pFiles, BOOL bLimit, BOOL bMakePlaylist,
                 BOOL bHighBitrate, BOOL bNoProgressWindow);
    // The output folder + "index.html" after a successful run; else empty.
    CWString GetIndexPath() const;
    CWString GetStatusText() const;
    void SetStatusText(const CWString& strText);

    // ---- The template language on one text (also for tests). Generate's state must be set:
    // Prepare stores what Generate would and reads the globals.
    void Prepare(const CWString& strTemplateFolder, const CWString& strOutputFolder, const CWString& strTitle,
                 const CWString& strDescription, CMediaInfoArray* pFiles, bool bLimit);
    // Applies the globals and reads the constants over the defaults of the page kind.
    SGalleryPageSettings ReadPageTemplate(GalleryText& strText, bool bSlide);
    void ProcessSlide(GalleryText& strText, const SGalleryPageSettings& page, int nItem);
    void ProcessPage(GalleryText& strText, const SGalleryPageSettings& page, int nPageIndex, int nDepth = 0);
    const std::map<GalleryText, GalleryText>& GetGlobals() const { return m_mapGlobals; }

    std::atomic<BOOL> m_bCancel{FALSE};

private:
    // ---- Pages (WebGalleryPages.cpp)
    void ReadGlobals();
    void ReplacePageTags(GalleryText& strText, const SGalleryPageSettings& page, int nItem);
    void ResolveConditions(GalleryText& strText, int nCurrent, int nPageIndex);
    void ExpandLoops(GalleryText& strText, const SGalleryPageSettings& page, int nCurrent, int nPageIndex, int nDepth);
    void ExpandFiles(GalleryText& strText, int nIndex, int nDepth);
    GalleryText BuildJsonList(const SGalleryPageSettings& page, const GalleryText& strDescription);
    int ResolveIndex(GalleryView svWord, int nCurrent, bool bRelative) const;
    bool IsValidIndex(int nIndex) const;
    bool WriteSlides();
    bool WritePage(const GalleryText& strTemplate, const GalleryText& strOutput, int nPageIndex, int nDepth);
    // The text becomes empty once the run is cancelled; true then.
    bool CheckCancel(GalleryText& strText) const;

    // ---- Files (WebGalleryGenerator.cpp)
    // Writes the image file of one tag for the item and replaces the tag by its name.
    void WriteImageTag(GalleryText& strText, GalleryView svTag, int nItem, const GalleryText& strPrefix, int nWidth,
                       int nHeight);
    GalleryText WriteImageFile(GalleryView svTag, int nItem, const GalleryText& strPrefix, int nWidth, int nHeight);
    // The thumbnail's file name, or its width or height (nWhat 1, 2).
    GalleryText WriteThumbnail(int nItem, const SGalleryPageSettings& page, int nWhat);
    // The item's picture: the image itself within the box, else its library thumbnail with the
    // video badge; null when there is none.
    std::unique_ptr<CVXImage> LoadItemPicture(int nItem, int nBoxWidth, int nBoxHeight);
    bool ConvertVideo(int nItem, CWString& strTarget, bool bFlash);
    void WriteCoverThumbnail();
    GalleryText Evaluate(const GalleryText& strExpression, int nItem);
    CWString GetField(int nItem, const char16_t* pszField) const;
    CWString OriginalTargetName(int nItem, bool bFull);

    CWString m_strTemplateFolder;
    CWString m_strOutputFolder;
    CWString m_strTitle;
    CWString m_strDescription;
    CMediaInfoArray* m_pFiles = nullptr;
    bool m_bOriginalNames = false;
    bool m_bLimit = false;
    bool m_bHighBitrate = false;
    bool m_bSuccess = false;
    std::unique_ptr<CBusyDisplay> m_spProgress;
    std::unique_ptr<CVXImage> m_spVideoBadge;
    bool m_bBadgeLoaded = false;
    std::map<GalleryText, GalleryText> m_mapGlobals;
    std::map<GalleryText, GalleryText> m_mapIndexedValues;
    std::map<GalleryText, std::unique_ptr<CExpression>> m_mapExpressions; // lower-case text
    std::map<std::pair<int, bool>, CWString> m_mapOriginalNames;
    // The largest picture written of each item in this run: smaller ones are made from it
    // rather than from the original again.
    struct SWrittenImage {
        CWString strPath;
        int nWidth = 0;
        int nHeight = 0;
    };
    std::map<int, SWrittenImage> m_mapWrittenImages;
    std::set<CWString> m_setOriginalNames;
    mutable std::mutex m_statusLock;
    CWString m_strStatus;
};

// Characters a file name cannot hold become blanks, "#" becomes "_".
CWString MakeGalleryFileName(const CWString& strName);
