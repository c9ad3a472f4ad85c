#pragma once
// CDivantaSkin: a Divanta skin, read from a folder's "main.xml" (root "ZNFS", version "2.3"),
// with the base skins it names ("Skin"/"BaseSkin") read first. Element and attribute names
// match ignoring case; file names of the skin are found in its folder ignoring case, as skins
// made on other systems differ in letter case. Colours are hexadecimal RRGGBB held as
// 0x00BBGGRR; a colour of fewer than six characters is no colour (kDivantaNoColor).
//
// Rulings:
// - A load with reset starts from an empty skin, clearing the dialog and scroll items, the
//   buttons' capitalisation and the list's selected-text colour too, so a newly chosen skin
//   never keeps the previous skin's values there.
// - A base already on the chain is refused, and a chain is at most kDivantaSkinMaxDepth deep.
// - Load records nothing in the settings: the caller (the window) stores the chosen skin, so a
//   skin loaded in place of the chosen one leaves the setting as the user made it.
// - The screen objects of the other parts of the interface (menu list, rollers, keyboards) and
//   the sky object come with them; this object holds their look only.
// Thread: the UI thread.

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CXmlElementView;
class CDivantaSkinReading;

inline constexpr uint32_t kDivantaNoColor = 0xFFFFFFFFU;
inline constexpr int kDivantaSkinVersion = 23;
inline constexpr int kDivantaSkinMaxDepth = 8;
inline constexpr char16_t kDivantaSkinFileName[] = u"main.xml";

// A colour attribute: strtoul base 16 (blanks and "0x" count among the characters taken).
uint32_t ReadDivantaSkinColor(const CWString& strValue);
// A percentage as 0..255: 0 or less (or none) is 100 %, rounded half away from zero.
int ReadDivantaSkinAlpha(const CWString& strValue);
// A free picture's or text's "Alpha" percentage as 0..255: none is 100 %, 0 is transparent.
int ReadDivantaItemAlpha(const CWString& strValue);
// A leading decimal integer; 0 for none.
int ReadDivantaSkinInt(const CWString& strValue);
// Four integers "l,t,r,b"; false (and rc unchanged) for any other count.
bool ReadDivantaSkinMargins(const CWString& strValue, RECT& rc);

// The record every picture of the skin is described with: its file, where it goes and how it
// is cut. The skin's own pictures (buttons, list, dialog, scroll, player controls, menu) are
// skin items, which keep their pictures; the theme reads the others' by file.
struct CDivantaLayoutItem {
    CWString strBitmap; // the file found in the skin's folder; empty for none
    CWString strRect;
    int nAlpha = 255;
    int nAlignment = 0;
    int nColumns = 0;
    int nRows = 0;
    CWString strCells;
    int nFrames = 1;

    bool IsEmpty() const { return strBitmap.IsEmpty(); }
    // Reads the element's attributes; the bitmap is found once the whole chain has been read.
    void Load(const CXmlElementView& element, int nFrameCount, CDivantaSkinReading& reading);
    // apszValues: the item's attributes (nullptr for none) in the order of the loader's item names.
    void LoadValues(const char* const* apszValues, int nFrameCount);
};

// A picture read from a skin file; empty when the file could not be read.
class CDivantaPicture {
public:
    explicit CDivantaPicture(const CWString& strPath);
    ~CDivantaPicture();
    CDivantaPicture(const CDivantaPicture&) = delete;
    CDivantaPicture& operator=(const CDivantaPicture&) = delete;

    bool IsEmpty() const { return !m_hBitmap || m_nWidth <= 0; }
    HBITMAP GetBitmap() const { return m_hBitmap; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

private:
    HBITMAP m_hBitmap = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

// One of the skin's own pictures (buttons, list, dialog, scroll, player controls, menu): its
// layout values and its picture, read on first use. A copy or a move takes the values only, so
// the picture is read again for the new values.
// Thread: GetImage from any thread (the lock reads the file once); Unload, and reading the
// skin again, only while nothing draws with it, as the picture handed out is the item's.
class CDivantaSkinItem : public CDivantaLayoutItem {
public:
    CDivantaSkinItem() = default;
    CDivantaSkinItem(const CDivantaSkinItem& other) : CDivantaLayoutItem(other) {}
    CDivantaSkinItem& operator=(const CDivantaSkinItem& other);
    ~CDivantaSkinItem();

    // Never null: the picture is empty when its file cannot be read.
    const CDivantaPicture* GetImage() const;
    // The next GetImage reads the file again; 1.
    int Unload() const;

private:
    mutable std::mutex m_lock;
    mutable std::unique_ptr<CDivantaPicture> m_spImage;
    mutable int m_bLoaded = 0;
};

// A text the skin shares among its layout items: one copy per skin, held by the skin that read
// it, so it lives as long as that skin's layouts.
class CDivantaSharedText {
public:
    CDivantaSharedText() = default;
    explicit CDivantaSharedText(const CWString* pText) : m_pText(pText) {}
    const CWString& Get() const { return m_pText ? *m_pText : EmptyText(); }
    operator const CWString&() const { return Get(); }

private:
    static const CWString& EmptyText();
    const CWString* m_pText = nullptr;
};

struct CDivantaSkinLayoutEntry {
    CDivantaSharedText strName, strPlacement, strSize, strCrop, strBase, strCondition;
};

struct CDivantaSkinLayout {
    CWString strName;
    CWString strLocation;
    std::vector<CDivantaSkinLayoutEntry> aEntries;
};

// A free picture: shown while the current level matches its location pattern.
struct CDivantaBitmapItem : CDivantaLayoutItem {
    // The file as the skin names it, "[Location]" still in it; the program's logo for "[Logo]".
    CWString strTemplate;
    CWString strLocation;
    int nStyle = 0;
    int nBackground = 0;
    int nMaintainAspectRatio = 0;

    // The skin's name for the file, strFound as the item found it in strFolder, the folder of
    // the skin naming it.
    void SetFile(const CWString& strName, const CWString& strFound, const CWString& strFolder);
};

// A free text: a caption shown while the current level matches its location pattern.
struct CDivantaTextItem {
    CWString strLocation, strText, strRect, strSize;
    uint32_t nColor = kDivantaNoColor;
    int nCapitalization = 0;
    int nAlignment = 0;
    int nAlpha = 255;
};

// The skin's free pictures or texts, in the order its files give them.
template <class TItem>
class CDivantaSkinItemList {
public:
    size_t size() const { return m_aItems.size(); }
    bool empty() const { return m_aItems.empty(); }
    const TItem& operator[](size_t nIndex) const { return m_aItems[nIndex]; }
    TItem& operator[](size_t nIndex) { return m_aItems[nIndex]; }
    auto begin() const { return m_aItems.begin(); }
    auto end() const { return m_aItems.end(); }

protected:
    std::vector<TItem> m_aItems;
};

class CDivantaBitmapItemList : public CDivantaSkinItemList<CDivantaBitmapItem> {
public:
    // The "Item" children of a "Picture" element; bClear empties the list first, else they are
    // appended.
    void Load(const CXmlElementView& element, bool bClear, CDivantaSkinReading& reading);
};

class CDivantaTextItemList : public CDivantaSkinItemList<CDivantaTextItem> {
public:
    // The "Item" children of a "Text" element, as the bitmap list reads its own.
    void Load(const CXmlElementView& element, bool bClear, CDivantaSkinReading& reading);
};

struct SDivantaSkinButtons {
    uint32_t nTextColor = 0;
    uint32_t nSelectedTextColor = 0;
    CDivantaSkinItem image;
    RECT rcMargins{};
    int nCapitalization = 0;
    int nVerticalSpacing = 5;
    int nAlignment = 0;
    int nNoListAlignment = 0;
};

struct SDivantaSkinList {
    CDivantaSkinItem background, selection, backThumb, folderThumb, check, playOverlay;
    RECT rcMargins{};
    uint32_t nTextColor = 0;
    uint32_t nSelectedTextColor = 0;
    int nCapitalization = 0;
    int nAlpha = 255;
    int bShowSelectionInPlugin = 0;
};

struct SDivantaSkinDialog {
    CDivantaSkinItem disableOverlay, dialogBack;
};

struct SDivantaSkinScroll {
    CDivantaSkinItem up, down, handle;
};

struct SDivantaSkinPlayerControls {
    CDivantaSkinItem buttonBackground, back, home, fullscreen, previous, play, next, volumeDown, volumeUp, volumeMute;
};

enum EDivantaSkinSound {
    eDivantaSoundSelect,
    eDivantaSoundEnter,
    eDivantaSoundInvalid,
    eDivantaSoundBack,
    eDivantaSoundForward,
    eDivantaSoundCount
};

class CDivantaSkin {
public:
    CDivantaSkin() = default;
    // The layouts point into the skin's shared texts: a skin is moved, never copied.
    CDivantaSkin(const CDivantaSkin&) = delete;
    CDivantaSkin& operator=(const CDivantaSkin&) = delete;
    CDivantaSkin(CDivantaSkin&&) noexcept = default;
    CDivantaSkin& operator=(CDivantaSkin&&) noexcept = default;

    // True when the file is a skin (of version 23; with bAllowBase also a base skin).
    static bool IsValidSkinFile(const CWString& strPath, bool bAllowBase);
    // Reads the file with its bases; false when it is not a valid skin.
    bool Load(const CWString& strPath, bool bReset);

    const CWString& GetSkinPath() const { return m_strSkinPath; }
    const CWString& GetSkinFolder() const { return m_strSkinFolder; }
    const CWString& GetName() const { return m_strName; }
    const CWString& GetAuthor() const { return m_strAuthor; }
    const CWString& GetWebsite() const { return m_strWebsite; }
    const CDivantaLayoutItem& GetBackground() const { return m_background; }
    int GetBackgroundMode() const { return m_nBackgroundMode; }
    const CWString& GetSound(EDivantaSkinSound eSound) const { return m_astrSounds[eSound]; }
    const CDivantaBitmapItemList& GetPictures() const { return m_pictures; }
    const CDivantaTextItemList& GetTexts() const { return m_texts; }
    const CDivantaSkinItem& GetMenuBackground() const { return m_menuBackground; }
    const CDivantaSkinItem& GetMenuItem() const { return m_menuItem; }
    uint32_t GetMenuTextColor() const { return m_nMenuTextColor; }
    uint32_t GetMenuSelectedTextColor() const { return m_nMenuSelectedTextColor; }
    const RECT& GetMenuItemMargins() const { return m_rcMenuItemMargins; }
    int GetMenuItemSpacing() const { return m_nMenuItemSpacing; }
    const std::vector<CDivantaSkinLayout>& GetLayouts() const { return m_aLayouts; }
    const SDivantaSkinButtons& GetButtons() const { return m_buttons; }
    const SDivantaSkinList& GetList() const { return m_list; }
    const SDivantaSkinDialog& GetDialog() const { return m_dialog; }
    const SDivantaSkinScroll& GetScroll() const { return m_scroll; }
    const SDivantaSkinPlayerControls& GetPlayerControls() const { return m_playerControls; }
    // The skin items' pictures are read again on their next use.
    void UnloadPictures() const;

private:
    friend class CDivantaSkinReading;
    // bReplaceLists: the file's pictures and texts replace those of its bases (a skin loaded anew),
    // whose lists are then not read.
    bool Read(const CWString& strPath, bool bReplaceLists);
    bool LoadChain(const CWString& strPath, bool bReplaceLists, CDivantaSkinReading& reading);
    void ReadSkinElement(const CXmlElementView& root, const CWString& strFolder, CDivantaSkinReading& reading);
    void ReadButtons(const CXmlElementView& root, CDivantaSkinReading& reading);
    void ReadLayouts(const CXmlElementView& root, CDivantaSkinReading& reading);
    void ReadList(const CXmlElementView& root, CDivantaSkinReading& reading);
    void ReadDialog(const CXmlElementView& root, CDivantaSkinReading& reading);
    void ReadScroll(const CXmlElementView& root, CDivantaSkinReading& reading);
    void ReadPlayerControls(const CXmlElementView& root, CDivantaSkinReading& reading);
    void ReadSounds(const CXmlElementView& root, CDivantaSkinReading& reading);
    void ReadFreeItems(const CXmlElementView& root, bool bReplaceLists, CDivantaSkinReading& reading);
    void ReadMenu(const CXmlElementView& root, CDivantaSkinReading& reading);

    CWString m_strSkinFolder;
    CWString m_strSkinPath;
    CWString m_strName;
    CWString m_strAuthor;
    CWString m_strWebsite;
    CDivantaLayoutItem m_background;
    int m_nBackgroundMode = 0;
    CWString m_astrSounds[eDivantaSoundCount];
    CDivantaBitmapItemList m_pictures;
    CDivantaTextItemList m_texts;
    CDivantaSkinItem m_menuBackground;
    CDivantaSkinItem m_menuItem;
    uint32_t m_nMenuTextColor = 0xFFFFFF;
    uint32_t m_nMenuSelectedTextColor = 0x8080FF;
    RECT m_rcMenuItemMargins{};
    int m_nMenuItemSpacing = 2;
    std::vector<CDivantaSkinLayout> m_aLayouts;
    SDivantaSkinButtons m_buttons;
    SDivantaSkinList m_list;
    SDivantaSkinDialog m_dialog;
    SDivantaSkinScroll m_scroll;
    SDivantaSkinPlayerControls m_playerControls;
    // The texts the layouts share, each distinct one once (a deque keeps them in place).
    std::deque<CWString> m_aSharedTexts;
};
