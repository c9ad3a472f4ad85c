#pragma once
// CDivantaEntryObject: one entry of the menu list as an item of its screen object list. It
// copies the entry it stands for, sizes itself by the menu list's item heights, answers
// type-ahead by its caption, and draws through the menu list's entry drawing. The files its
// picture and preview strip show are found once, when it is first shown: at home and for views
// that open playlists the skin's "FolderThumb" instead, "BackThumb" for Back; otherwise at most
// 64 files of the entry, one per album (or per name for other media). In display mode 2 the
// entry holds its preview strip: a list of CDivantaThumbnailObject, one per file, that steps
// on to the next thumbnails every 2 seconds while the entry is selected, and shows the first
// ones when it is not.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/Stopwatch.h"
#include "ui/framework/Geometry.h"
#include "ui/fullscreen/DivantaScreenObject.h"
#include "ui/fullscreen/ItemRoller.h"

class CDivantaMenuList;
class CDivantaScreenObjectList;
class CDivantaTheme;
class CVXImage;
class CDivantaSkinItem;

class CDivantaEntryObject final : public CDivantaScreenObject, public IDivantaListSink, public CDivantaEntry {
public:
    CDivantaEntryObject(CDivantaTheme* pTheme, CDivantaMenuList* pMenuList, const CDivantaEntry* pEntry);
    ~CDivantaEntryObject() override;

    void Update(bool bVisible, bool bDirty) override;
    int GetKind() const override { return eDivantaObjectImageOnRequest; }
    int Draw(int nWidth, int nHeight, VXPaintImage* pImage) override;
    void SetRect(const VXRect& rc) override;
    SIZE GetSize(const VXRect& rcView) override;
    int MatchesPrefix(const CWString& strText, int nLength) const override;
    CWString GetText() const override { return CDivantaEntry::GetText(); }

    // A file entry of the playing file, or a playing-list entry at the playing position.
    bool IsPlayingEntry() const;
    // The keys of the files the entry's picture and strip show (found when first asked).
    const std::vector<int>& GetPreviewFiles();
    // The skin picture shown instead of the files' thumbnails; null for none.
    const CDivantaSkinItem* GetFixedPreview();
    // The thumbnail of the first preview file at the size (a placeholder until it is made);
    // null without files.
    const CVXImage* GetEntryThumbnail(int nWidth, int nHeight);
    // The caption's band and the strip's place, relative to the item (display mode 2).
    const VXRect& GetCaptionRect() const { return m_rcCaption; }
    const VXRect& GetPreviewRect() const { return m_rcPreview; }
    CDivantaScreenObjectList* GetStrip() const { return m_spStrip.get(); }
    CDivantaMenuList* GetMenuList() const { return m_pMenuList; }
    // The files the process's strips start from: one random offset per process.
    static int GetStartOffset();

private:
    void LoadPreviewFiles();
    void BuildStrip();
    void CloseStrip();
    void StepStrip();

    CDivantaTheme* m_pTheme;
    CDivantaMenuList* m_pMenuList;
    std::unique_ptr<CDivantaScreenObjectList> m_spStrip;
    CStopwatch m_advance;
    bool m_bFirstShow = true;
    bool m_bFilesLoaded = false;
    bool m_bSpecial = false;
    const CDivantaSkinItem* m_pFixedPreview = nullptr;
    std::vector<int> m_anPreviewFiles;
    bool m_bRebuild = true;
    VXRect m_rcItem;
    VXRect m_rcCaption;
    VXRect m_rcPreview;
};

// One thumbnail of an entry's preview strip; its index is its place in the strip.
class CDivantaThumbnailObject final : public CDivantaScreenObject {
public:
    CDivantaThumbnailObject(CDivantaTheme* pTheme, CDivantaEntryObject* pEntry) : m_pTheme(pTheme), m_pEntry(pEntry) {}

    int GetKind() const override { return eDivantaObjectEffectOnRequest; }
    int Draw(int nWidth, int nHeight, VXPaintImage* pImage) override;

private:
    CDivantaTheme* m_pTheme;
    CDivantaEntryObject* m_pEntry;
};
