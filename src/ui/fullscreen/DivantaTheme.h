#pragma once
// CDivantaTheme: the host object of the full-screen interface. Its window makes one and owns
// it; it owns the skin and the settings object, and answers the interface's own objects and
// full-screen plug-ins through its table of operations (the order of the virtual operations is
// the plug-ins' binary interface, the deleting destruction last).
//
// Rulings:
// - The effect objects, on-screen lists and caption list come with their parts of the
//   interface: until then CreateObject and CreateList make nothing, and plug-ins' screens are
//   not kept.
// - Skin pictures are drawn with the 2D drawing layer (DrawSkinItem) until the engine has
//   textured quads.
// Thread: the UI thread.

#include <map>
#include <memory>

#include "platform/base/WinTypes.h"
#include "ui/fullscreen/DivantaScreen.h"
#include "ui/fullscreen/DivantaSkin.h"
#include "ui/fullscreen/DivantaSkinItems.h"

class CDivantaButtonBar;
class CDivantaLayout;
class CDivantaMenuList;
class CDivantaNavigationRoller;
class CDivantaPlayerControls;
class CDivantaPluginList;
class CDivantaRootRoller;
class CDivantaSearchKeyboard;
class CDivantaWallScreen;
class CDivantaStatusBar;
class CDivantaOptionsPage;
class CDivantaWnd;
class VXPaintImage;

class CDivantaTheme {
public:
    explicit CDivantaTheme(CDivantaWnd* pWindow);
    virtual ~CDivantaTheme();
    CDivantaTheme(const CDivantaTheme&) = delete;
    CDivantaTheme& operator=(const CDivantaTheme&) = delete;

    // ---- The host's operations, in their fixed order
    virtual void* GetAutomationDispatch();
    virtual int AddScreen(void* pScreen);
    virtual int RemoveScreen(void* pScreen);
    virtual int ActivateScreen(void* pScreen);
    virtual int ShowMainScreen();
    virtual void* CreateImage();
    virtual void* CreateObject(const char16_t* pszName, void* pParent);
    virtual void* CreateList(void* pParent);
    virtual int Reserved();
    // The named picture of the skin into the rectangle of the image; 0 for an empty image or an
    // unknown name.
    virtual int DrawItem(const char16_t* pszName, VXPaintImage* pTarget, RECT rc);
    virtual void ShowText(const char16_t* pszText, uint32_t nColor, float fTimeMs, int bInsertAtFront, int bTurnIn,
                          int bLeft);
    // COLORREF, or -1 for a name outside the table.
    virtual uint32_t GetColor(const char16_t* pszName);
    virtual int GetSize(const char16_t* pszName);
    virtual HFONT GetFont(const char16_t* pszName);
    virtual RECT GetLayoutRect(const char16_t* pszName);
    // Deletes the theme (flags bit 0), the plug-ins' way of ending it.
    virtual CDivantaTheme* Destroy(int nFlags);

    // ---- For the interface itself
    CDivantaSkin& GetSkin() { return m_skin; }
    CDivantaWnd* GetWindow() const { return m_pWindow; }
    CDivantaOptionsPage& GetOptions();
    CDivantaScreenStack& GetScreens() { return m_screens; }
    // Made on first use.
    CDivantaLayout& GetLayout();
    CDivantaMenuList& GetMenuList();
    CDivantaNavigationRoller& GetNavigationRoller();
    CDivantaRootRoller& GetRootRoller();
    CDivantaSearchKeyboard& GetSearchKeyboard();
    CDivantaButtonBar& GetButtonBar();
    CDivantaPlayerControls& GetPlayerControls();
    // The 3D wall screen in the rectangle, made when missing; an empty rectangle ends it.
    void PlaceWallScreen(const VXRect& rc);
    CDivantaWallScreen* GetWallScreen() const { return m_spWallScreen.get(); }
    CDivantaStatusBar& GetStatusBar();
    CDivantaSkinItemPainter& GetSkinItems() { return m_skinItems; }
    // The full-screen plug-ins, loaded on first use.
    CDivantaPluginList& GetPluginList();
    void SetClosing() { m_bClosing = 1; }
    int IsClosing() const { return m_bClosing; }
    // The skin's sound when the settings play sounds.
    void PlaySound(EDivantaSkinSound eSound);
    // The frame of the picture stretched over the rectangle, with its alpha; false when the
    // item has no picture that can be read.
    bool DrawSkinItem(HDC hdc, const CDivantaLayoutItem& item, const RECT& rc, int nFrame);
    // Forgets the pictures read so far (a new skin).
    void ReleasePictures();

private:
    struct SPicture {
        HBITMAP hBitmap = nullptr;
        int nWidth = 0;
        int nHeight = 0;
    };
    const SPicture* FindPicture(const CWString& strPath);
    // The frame of the picture scaled to the size once (with the target's stretch mode); null
    // when it cannot be made.
    const VXPaintImage* FindScaledFrame(const SPicture& picture, const CWString& strPath, int nFrame, int nFrameWidth,
                                        int nWidth, int nHeight, int nStretchMode);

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
    int m_bClosing = 0;
    std::map<CWString, SPicture> m_mapPictures;
    // Pictures drawn at another size each frame (the list's rows) are scaled once.
    std::map<CWString, std::unique_ptr<VXPaintImage>> m_mapScaledFrames;
    CDivantaSkinItemPainter m_skinItems{this};
    // Last, so that the plug-ins go first.
    std::unique_ptr<CDivantaPluginList> m_spPlugins;
};
