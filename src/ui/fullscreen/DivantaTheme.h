#pragma once
// CDivantaTheme: the host object of the full-screen interface. Its window makes one and owns
// it; it owns the skin and the settings object, and answers the interface's own objects and
// full-screen plug-ins through its table of operations (the order of the virtual operations is
// the plug-ins' binary interface, the deleting destruction last).
//
// Rulings:
// - The lists CreateList makes belong to the theme: the window draws them (flat, over the 2D
//   layer, so a parent places nothing) each frame until their creator closes them, and they go
//   at the next frame after that, or with the theme. A plug-in's "Main Screen Object List" is
//   taken only when it names such a list that is still open.
// - The caption list comes with its part of the interface; plug-ins' screens are not kept.
// - Skin pictures are drawn with the 2D drawing layer (DrawSkinItem) until the engine has
//   textured quads.
// Thread: the UI thread.

#include <map>
#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"
#include "ui/fullscreen/DivantaPluginAbi.h"
#include "ui/fullscreen/DivantaScreen.h"
#include "ui/fullscreen/DivantaSkin.h"
#include "ui/fullscreen/DivantaSkinItems.h"
#include "ui/render3d/DXObject.h"

class CDivantaButtonBar;
class CDivantaLayout;
class CDivantaMenuList;
class CDivantaNavigationRoller;
class CDivantaPlayerControls;
class CDivantaPluginList;
class CDivantaRootRoller;
class CDivantaScreenObjectList;
class CDXCaptionList;
class CDXCore;
class CDivantaSearchKeyboard;
class CDivantaWallScreen;
class CDivantaStatusBar;
class CDivantaOptionsPage;
class CDivantaWnd;
class VXPaintImage;

class CDivantaTheme : public IDivantaTheme {
public:
    explicit CDivantaTheme(CDivantaWnd* pWindow);
    virtual ~CDivantaTheme();
    CDivantaTheme(const CDivantaTheme&) = delete;
    CDivantaTheme& operator=(const CDivantaTheme&) = delete;

    // ---- The host's operations, in their fixed order
    void* GetAutomationDispatch() override;
    int AddScreen(void* pScreen) override;
    int RemoveScreen(void* pScreen) override;
    // The screen's place in the stack activated; 0 for a screen the stack does not hold.
    int ActivateScreen(void* pScreen) override;
    int ShowMainScreen() override;
    void* CreateImage() override;
    // An effect object with the creator's reference, a child of the parent or of the engine's
    // root.
    IDivantaEffect* CreateObject(const char16_t* pszName, IDivantaEffect* pParent) override;
    // A list of the theme's until its creator closes it.
    IDivantaObjectList* CreateList(IDivantaEffect* pParent) override;
    int Reserved() override;
    // The named picture of the skin into the rectangle of the image; 0 for an empty image or an
    // unknown name.
    int DrawItem(const char16_t* pszName, VXPaintImage* pTarget, RECT rc) override;
    // The text replaces the shown ones in the message captions for the time, in the full
    // height of the window, centred or (the left flag) from a left margin; an empty text shows
    // nothing. A colour of -1 is the skin's list text colour.
    void ShowText(const char16_t* pszText, uint32_t nColor, float fTimeMs, int bInsertAtFront, int bTurnIn,
                  int bLeft) override;
    // COLORREF, or -1 for a name outside the table.
    uint32_t GetColor(const char16_t* pszName) override;
    int GetSize(const char16_t* pszName) override;
    HFONT GetFont(const char16_t* pszName) override;
    RECT GetLayoutRect(const char16_t* pszName) override;
    // Deletes the theme (flags bit 0), the plug-ins' way of ending it.
    IDivantaTheme* Destroy(int nFlags) override;

    // ---- For the interface itself
    CDivantaSkin& GetSkin() { return m_skin; }
    CDivantaWnd* GetWindow() const { return m_pWindow; }
    // The window's 3D engine; without a window one that never starts.
    CDXCore& GetEngine() const;
    // The menu list's, or on a plug-in's screen the list the plug-in names; null when it names
    // none that CreateList made and is still open.
    IDivantaObjectList* GetMainScreenObjectList();
    IDivantaScreen* GetMainScreen();
    // The lists CreateList made: each frame the closed ones go and the others run on; drawn in
    // the order made.
    void OnListsFrame();
    void DrawLists(HDC hdc);
    // The message captions of ShowText as the engine's frame has moved them on; null before
    // the first.
    CDXCaptionList* GetCaptions() const;
    void DrawCaptions(HDC hdc) const;
    CDivantaOptionsPage& GetOptions();
    CDivantaScreenStack& GetScreens() { return m_screens; }
    // Made on first use.
    CDivantaLayout& GetLayout();
    CDivantaMenuList& GetMenuList();
    // Null until the menu list is first asked for.
    CDivantaMenuList* FindMenuList() const { return m_spMenuList.get(); }
    CDivantaNavigationRoller& GetNavigationRoller();
    CDivantaRootRoller& GetRootRoller();
    CDivantaSearchKeyboard& GetSearchKeyboard();
    CDivantaButtonBar& GetButtonBar();
    CDivantaPlayerControls& GetPlayerControls();
    // The 3D wall screen in the rectangle, made when missing; an empty rectangle ends it.
    void PlaceWallScreen(const VXRect& rc);
    CDivantaWallScreen* GetWallScreen() const { return m_spWallScreen.get(); }
    CDivantaStatusBar& GetStatusBar();
    // Made on first use.
    const CDivantaStyle& GetStyle();
    CDivantaSkinItemPainter& GetSkinItems() { return m_skinItems; }
    // The full-screen plug-ins, loaded on first use.
    CDivantaPluginList& GetPluginList();
    void SetClosing() { m_bClosing = 1; }
    int IsClosing() const { return m_bClosing; }
    // The skin's sound when the settings play sounds.
    void PlaySound(EDivantaSkinSound eSound);
    // The frame of the picture stretched over the rectangle, with its alpha; false when the
    // item has no picture that can be read. A skin item draws the picture it keeps, another
    // item the one the theme read from its file.
    bool DrawSkinItem(HDC hdc, const CDivantaSkinItem& item, const RECT& rc, int nFrame);
    bool DrawSkinItem(HDC hdc, const CDivantaLayoutItem& item, const RECT& rc, int nFrame);
    // Forgets the pictures read so far (a new skin).
    void ReleasePictures();

private:
    const CDivantaPicture& FindPicture(const CWString& strPath);
    bool DrawPicture(HDC hdc, const CDivantaPicture& picture, const CDivantaLayoutItem& item, const RECT& rc,
                     int nFrame);
    // The frame of the picture scaled to the size once (with the target's stretch mode); null
    // when it cannot be made.
    const VXPaintImage* FindScaledFrame(const CDivantaPicture& picture, const CWString& strPath, int nFrame,
                                        int nFrameWidth, int nWidth, int nHeight, int nStretchMode);

    CDivantaSkin m_skin;
    CDivantaWnd* m_pWindow;
    std::unique_ptr<CDivantaOptionsPage> m_spOptions;
    // The screens unregister from the stack as they go, so it outlives them.
    CDivantaScreenStack m_screens{this};
    std::unique_ptr<CDivantaLayout> m_spLayout;
    std::unique_ptr<CDivantaMenuList> m_spMenuList;
    std::unique_ptr<CDivantaNavigationRoller> m_spNavigationRoller;
    std::unique_ptr<CDivantaRootRoller> m_spRootRoller;
    std::unique_ptr<CDivantaSearchKeyboard> m_spSearchKeyboard;
    std::unique_ptr<CDivantaButtonBar> m_spButtonBar;
    std::unique_ptr<CDivantaPlayerControls> m_spPlayerControls;
    std::unique_ptr<CDivantaWallScreen> m_spWallScreen;
    std::unique_ptr<CDivantaStatusBar> m_spStatusBar;
    std::unique_ptr<CDivantaStyle> m_spStyle;
    int m_bClosing = 0;
    // The pictures of items other than the skin's own, by file.
    std::map<CWString, std::unique_ptr<CDivantaPicture>> m_mapPictures;
    // Pictures drawn at another size each frame (the list's rows) are scaled once.
    std::map<CWString, std::unique_ptr<VXPaintImage>> m_mapScaledFrames;
    CDivantaSkinItemPainter m_skinItems{this};
    // Last, so that the plug-ins go first.
    std::unique_ptr<CDivantaPluginList> m_spPlugins;
    std::vector<std::unique_ptr<CDivantaScreenObjectList>> m_aspLists;
    CDXObjectRef m_captions;
};
