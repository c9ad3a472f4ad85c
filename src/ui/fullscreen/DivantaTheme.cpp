/*
 * Serves as the hub of the full-screen interface: it makes the parts of the screen on first
 * request, keeps them, and answers requests by name for colours, sizes, fonts, places and drawing.
 * Lists made through CreateList are owned here; OnListsFrame drops the closed ones and animates
 * the rest, and DrawLists paints them. Pictures go through two stores, one by path and one of
 * scaled frames, which ReleasePictures empties together with the skin's own. The current menu
 * level, read from the process-wide state, decides which screen and list count as the main ones.
 */
#include "ui/fullscreen/DivantaTheme.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Icon.h"
#include "platform/window/Window.h"
#include "ui/framework/DrawContext.h"
#include "ui/fullscreen/DivantaButtons.h"
#include "ui/fullscreen/DivantaKeyboard.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaNavigationRoller.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaPlugins.h"
#include "ui/fullscreen/DivantaScreenObjectList.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaStatusBar.h"
#include "ui/fullscreen/DivantaWallScreen.h"
#include "ui/fullscreen/DivantaWnd.h"
#include "ui/fullscreen/DXEffectObject.h"
#include "ui/render3d/DXCaptionList.h"
#include "ui/render3d/DXCore.h"

namespace {

struct SDrawItemName {
    const char16_t* pszName;
    int nSelected; // -1: as the skin's "ShowSelectionInPlugin"
};
constexpr SDrawItemName kDrawItems[] = {
    {u"Draw Item: List Item Background", 0},
    {u"Draw Item: List Item Background Selected", 1},
    {u"Draw Item: Plugin List Item Background", 0},
    {u"Draw Item: Plugin List Item Background Selected", -1},
};

bool NameIs(const char16_t* pszName, const char16_t* pszWanted)
{
    return pszName && CWString(pszName).CompareNoCase(pszWanted) == 0;
}

// An address a plug-in wrote with "%p"; 0 for anything else.
uintptr_t ParseAddressText(const CWString& strText)
{
    // std::from_chars takes no "0x" in base 16, so a prefix is cut off first. The whole text must
    // be used up: "0x1A2B" gives 6699, while "1A2Bz" and an empty text give 0.
    std::string strDigits = strText.ToUtf8();
    if (strDigits.size() > 2 && strDigits[0] == '0' && (strDigits[1] == 'x' || strDigits[1] == 'X'))
        strDigits.erase(0, 2);
    uintptr_t nAddress = 0;
    const auto [pEnd, error] = std::from_chars(strDigits.data(), strDigits.data() + strDigits.size(), nAddress, 16);
    return error == std::errc() && pEnd == strDigits.data() + strDigits.size() ? nAddress : 0;
}

} // namespace

CDivantaTheme::CDivantaTheme(CDivantaWnd* pWindow) : m_pWindow(pWindow)
{
}

CDivantaTheme::~CDivantaTheme()
{
    // The plug-ins close what they made, then their lists' items go while their code is loaded.
    if (m_spPlugins)
        m_spPlugins->DestroyObjects();
    m_aspLists.clear();
    m_spPlugins.reset();
    // The captions may hang under the root of the engine, which is not the theme's own, so they
    // are taken out of that tree here.
    if (CDXObject* pCaptions = m_captions.Get(); pCaptions && pCaptions->GetParent())
        (void)pCaptions->GetParent()->RemoveChild(pCaptions);
    ReleasePictures();
}

void* CDivantaTheme::GetAutomationDispatch()
{
    return nullptr;
}

int CDivantaTheme::AddScreen(void* /*pScreen*/)
{
    return 1;
}

int CDivantaTheme::RemoveScreen(void* /*pScreen*/)
{
    return 1;
}

int CDivantaTheme::ActivateScreen(void* pScreen)
{
    // Only compared with the screens the stack holds.
    return m_screens.Activate(m_screens.IndexOf(static_cast<const IDivantaScreen*>(pScreen)));
}

// The depth of the path tells a root level: library and audio make two parts and open the roller,
// while a third part leads to the main screen.
int CDivantaTheme::ShowMainScreen()
{
    const CDivantaMenuItem& cur = GetDivantaCurrentItem();
    CDivantaNavigationRoller& roller = GetNavigationRoller();
    // A library root level opens on its views; the television level's lists are chosen in the
    // navigation roller. A skin whose layout has no place for the roller has none.
    if (roller.HasList() && cur.GetPath().GetCount() <= 2 && cur.IsLibraryView())
        return roller.OpenSubRoller(0);
    if (roller.HasList() && cur.IsTelevisionItem())
        return roller.ActivateScreen(), 1;
    return GetScreens().Activate(GetMainScreen());
}

void* CDivantaTheme::CreateImage()
{
    return new VXPaintImage();
}

IDivantaEffect* CDivantaTheme::CreateObject(const char16_t* pszName, IDivantaEffect* pParent)
{
    return new CDXEffectObject(&GetEngine(), this, CWString(pszName ? pszName : u""),
                               static_cast<CDXEffectObject*>(pParent));
}

// The theme owns the list and the caller gets just its interface, which stays good until the list
// is closed and the next OnListsFrame removes it.
IDivantaObjectList* CDivantaTheme::CreateList(IDivantaEffect* /*pParent*/)
{
    m_aspLists.push_back(std::make_unique<CDivantaScreenObjectList>(this));
    return m_aspLists.back()->GetListInterface();
}

// Without a window, a shared engine that nothing here starts keeps the reference valid; ShowText
// asks IsInitialized before it uses the root.
CDXCore& CDivantaTheme::GetEngine() const
{
    static CDXCore s_unstarted;
    return m_pWindow ? m_pWindow->GetEngine() : s_unstarted;
}

// A plug-in level names its list by an address in a property's text. That number is compared and
// never followed; the pointer returned is the theme's own, or null when nothing matches. Any other
// level, and an index without a plug-in, gets the menu list.
IDivantaObjectList* CDivantaTheme::GetMainScreenObjectList()
{
    const CDivantaMenuItem& cur = GetDivantaCurrentItem();
    const int nPlugin = cur.GetPluginIndex();
    if (cur.GetKind() != eDivantaItemPlugin || nPlugin < 0 || !GetPluginList().GetAt(nPlugin))
        return GetMenuList().GetListInterface();
    const uintptr_t nAddress = ParseAddressText(
        GetPluginList().GetProperty(nPlugin, u"Main Screen Object List", CWString()));
    // Only a list of ours the plug-in may still use: any other number would be followed blindly.
    for (const auto& spList : m_aspLists)
        if (nAddress != 0 && !spList->IsClosed() && reinterpret_cast<uintptr_t>(spList->GetListInterface()) == nAddress)
            return spList->GetListInterface();
    return nullptr;
}

// Makes the same choice as GetMainScreenObjectList, so that screen and list belong together; null
// while the plug-in has named no usable list.
IDivantaScreen* CDivantaTheme::GetMainScreen()
{
    const CDivantaMenuItem& cur = GetDivantaCurrentItem();
    if (cur.GetKind() == eDivantaItemPlugin && cur.GetPluginIndex() >= 0 &&
        GetPluginList().GetAt(cur.GetPluginIndex())) {
        IDivantaObjectList* pList = GetMainScreenObjectList();
        return pList ? static_cast<IDivantaScreen*>(pList->GetScreen()) : nullptr;
    }
    return &GetMenuList();
}

// Closed lists are removed here, at the start of a frame, and not at the moment they close, so a
// list can be closed during one of its own calls without being destroyed under it.
void CDivantaTheme::OnListsFrame()
{
    std::erase_if(m_aspLists,
                  [](const std::unique_ptr<CDivantaScreenObjectList>& spList) { return spList->IsClosed(); });
    for (const auto& spList : m_aspLists)
        spList->Animate();
}

void CDivantaTheme::DrawLists(HDC hdc)
{
    for (const auto& spList : m_aspLists)
        if (!spList->IsClosed())
            spList->Draw(hdc);
}

int CDivantaTheme::Reserved()
{
    return 0;
}

// The number found is used as the frame of the background picture, 0 plain and 1 selected. A
// picture with a single frame shows it for both, as DrawPicture clamps the number. An unknown name
// draws nothing and gives 0.
int CDivantaTheme::DrawItem(const char16_t* pszName, VXPaintImage* pTarget, RECT rc)
{
    if (!pTarget || !pTarget->GetDC() || pTarget->GetWidth() <= 0)
        return 0;
    for (const SDrawItemName& item : kDrawItems) {
        if (!NameIs(pszName, item.pszName))
            continue;
        const int nSelected = item.nSelected >= 0 ? item.nSelected : (m_skin.GetList().bShowSelectionInPlugin ? 1 : 0);
        return DrawSkinItem(pTarget->GetDC(), m_skin.GetList().background, rc, nSelected) ? 1 : 0;
    }
    return 0;
}

void CDivantaTheme::ShowText(const char16_t* pszText, uint32_t nColor, float fTimeMs, int bInsertAtFront, int bTurnIn,
                             int bLeft)
{
    const CWString strText(pszText ? pszText : u"");
    if (strText.IsEmpty())
        return;
    if (!m_captions.Get()) {
        m_captions.Set(new CDXCaptionList(&GetEngine()));
        // The window draws the captions over its 2D layers; the engine's frame lies under them.
        m_captions->SetVisible(false);
    }
    CDXCaptionList* pCaptions = GetCaptions();
    // An engine not yet started leaves the captions without a parent; they are kept, and a later
    // call hangs them under the root once there is one.
    CDXObject* pRoot = GetEngine().IsInitialized() ? GetEngine().GetRoot() : nullptr;
    // Under the root they age with the frames; last, so that they draw over everything else.
    if (pRoot && pCaptions->GetParent() != pRoot)
        (void)pRoot->AddChild(pCaptions);
    if (pRoot)
        (void)pRoot->MoveChild(pCaptions, INT_MAX);
    const uint32_t nShownColor = nColor == kDivantaNoColor ? m_skin.GetList().nTextColor : nColor;
    const int nLayout = kDXCaptionFullHeight | (bLeft ? 0 : kDXCaptionCentred);
    (void)pCaptions->Add(true, bInsertAtFront != 0, DXTextSpec(strText, fTimeMs, nShownColor, bTurnIn, nLayout));
}

CDXCaptionList* CDivantaTheme::GetCaptions() const
{
    return static_cast<CDXCaptionList*>(m_captions.Get());
}

void CDivantaTheme::DrawCaptions(HDC hdc) const
{
    if (const CDXCaptionList* pCaptions = GetCaptions())
        (void)pCaptions->DrawTo(hdc);
}

uint32_t CDivantaTheme::GetColor(const char16_t* pszName)
{
    if (NameIs(pszName, u"Color: List Text"))
        return m_skin.GetList().nTextColor;
    if (NameIs(pszName, u"Color: List Text Selected"))
        return m_skin.GetList().nSelectedTextColor;
    return kDivantaNoColor;
}

// The names stand in the order of the layout's font indices, so a name's place is the index passed
// on; GetFont relies on the same order. The question makes no layout: before GetLayout has run the
// height is 0.
int CDivantaTheme::GetSize(const char16_t* pszName)
{
    static constexpr const char16_t* kSizeNames[kDivantaFontCount] = {
        u"Size: Extra Small Text Height", u"Size: Small Text Height", u"Size: Medium Text Height",
        u"Size: Large Text Height", u"Size: Extra Large Text Height"};
    for (int i = 0; i < kDivantaFontCount; ++i)
        if (NameIs(pszName, kSizeNames[i]))
            return m_spLayout ? m_spLayout->GetTextHeight(i) : 0;
    return 0;
}

HFONT CDivantaTheme::GetFont(const char16_t* pszName)
{
    static constexpr const char16_t* kFontNames[kDivantaFontCount] = {
        u"Font: Extra Small", u"Font: Small", u"Font: Medium", u"Font: Large", u"Font: Extra Large"};
    for (int i = 0; i < kDivantaFontCount; ++i)
        if (NameIs(pszName, kFontNames[i]))
            return m_spLayout ? m_spLayout->GetFont(i) : nullptr;
    return nullptr;
}

RECT CDivantaTheme::GetLayoutRect(const char16_t* pszName)
{
    return m_spLayout ? m_spLayout->GetItemRect(CWString(pszName ? pszName : u"")).ToRECT() : RECT{0, 0, 0, 0};
}

// Bit 0 decides: 1 and 3 delete the theme, 2 does not. After a deletion the result is null, so
// that the caller can replace its pointer with it.
IDivantaTheme* CDivantaTheme::Destroy(int nFlags)
{
    if (nFlags & 1) {
        delete this;
        return nullptr;
    }
    return this;
}

// Made on first request, like the other parts below, so merely asking for a part creates it.
// GetSize, GetFont and GetLayoutRect avoid that by looking at the member.
CDivantaLayout& CDivantaTheme::GetLayout()
{
    if (!m_spLayout)
        m_spLayout = std::make_unique<CDivantaLayout>(this);
    return *m_spLayout;
}

CDivantaMenuList& CDivantaTheme::GetMenuList()
{
    if (!m_spMenuList)
        m_spMenuList = std::make_unique<CDivantaMenuList>(this);
    return *m_spMenuList;
}

CDivantaRootRoller& CDivantaTheme::GetRootRoller()
{
    if (!m_spRootRoller)
        m_spRootRoller = std::make_unique<CDivantaRootRoller>(this);
    return *m_spRootRoller;
}

CDivantaNavigationRoller& CDivantaTheme::GetNavigationRoller()
{
    if (!m_spNavigationRoller)
        m_spNavigationRoller = std::make_unique<CDivantaNavigationRoller>(this);
    return *m_spNavigationRoller;
}

CDivantaPluginList& CDivantaTheme::GetPluginList()
{
    if (!m_spPlugins)
        m_spPlugins = std::make_unique<CDivantaPluginList>(this);
    return *m_spPlugins;
}

// The style holds the address of m_skin rather than a copy, so a changed skin shows through
// without a new style.
const CDivantaStyle& CDivantaTheme::GetStyle()
{
    if (!m_spStyle)
        m_spStyle = std::make_unique<CDivantaStyle>(CDivantaStyle{this, &m_skin});
    return *m_spStyle;
}

CDivantaStatusBar& CDivantaTheme::GetStatusBar()
{
    if (!m_spStatusBar)
        m_spStatusBar = std::make_unique<CDivantaStatusBar>(this);
    return *m_spStatusBar;
}

CDivantaSearchKeyboard& CDivantaTheme::GetSearchKeyboard()
{
    if (!m_spSearchKeyboard)
        m_spSearchKeyboard = std::make_unique<CDivantaSearchKeyboard>(this);
    return *m_spSearchKeyboard;
}

CDivantaButtonBar& CDivantaTheme::GetButtonBar()
{
    if (!m_spButtonBar)
        m_spButtonBar = std::make_unique<CDivantaButtonBar>(this);
    return *m_spButtonBar;
}

CDivantaPlayerControls& CDivantaTheme::GetPlayerControls()
{
    if (!m_spPlayerControls)
        m_spPlayerControls = std::make_unique<CDivantaPlayerControls>(this);
    return *m_spPlayerControls;
}

// An empty rectangle destroys the wall screen, and the next real one makes it anew; without a
// window it gets a null engine.
void CDivantaTheme::PlaceWallScreen(const VXRect& rc)
{
    if (rc.IsRectEmpty()) {
        m_spWallScreen.reset();
        return;
    }
    if (!m_spWallScreen)
        m_spWallScreen = std::make_unique<CDivantaWallScreen>(this, m_pWindow ? &m_pWindow->GetEngine() : nullptr);
    (void)m_spWallScreen->SetRect(rc);
}

CDivantaOptionsPage& CDivantaTheme::GetOptions()
{
    if (!m_spOptions)
        m_spOptions = std::make_unique<CDivantaOptionsPage>();
    return *m_spOptions;
}

void CDivantaTheme::PlaySound(EDivantaSkinSound eSound)
{
    if (m_pWindow)
        m_pWindow->PlayUISound(m_skin.GetSound(eSound));
}

// The map adds a null slot for a new path, which is filled at once. A picture that turns out empty
// is kept as well, so a path has one picture object until ReleasePictures. References stay good
// while the map grows, as it holds pointers.
const CDivantaPicture& CDivantaTheme::FindPicture(const CWString& strPath)
{
    std::unique_ptr<CDivantaPicture>& spPicture = m_mapPictures[strPath];
    if (!spPicture)
        spPicture = std::make_unique<CDivantaPicture>(strPath);
    return *spPicture;
}

bool CDivantaTheme::DrawSkinItem(HDC hdc, const CDivantaSkinItem& item, const RECT& rc, int nFrame)
{
    if (item.IsEmpty() || rc.right <= rc.left || rc.bottom <= rc.top)
        return false;
    return DrawPicture(hdc, *item.GetImage(), item, rc, nFrame);
}

bool CDivantaTheme::DrawSkinItem(HDC hdc, const CDivantaLayoutItem& item, const RECT& rc, int nFrame)
{
    if (item.IsEmpty() || rc.right <= rc.left || rc.bottom <= rc.top)
        return false;
    return DrawPicture(hdc, FindPicture(item.strBitmap), item, rc, nFrame);
}

// Frames lie side by side. A picture 120 wide with 3 frames gives 40 each, and frame 2 starts at
// 80; a frame number of 5 is clamped to 2. More frames than pixels give a width of 0, and nothing
// is drawn.
bool CDivantaTheme::DrawPicture(HDC hdc, const CDivantaPicture& picture, const CDivantaLayoutItem& item, const RECT& rc,
                                int nFrame)
{
    if (picture.IsEmpty())
        return false;
    const int nFrames = std::max(1, item.nFrames);
    const int nFrameWidth = picture.GetWidth() / nFrames;
    if (nFrameWidth <= 0)
        return false;
    const int nWidth = rc.right - rc.left;
    const int nHeight = rc.bottom - rc.top;
    const int nShownFrame = std::clamp(nFrame, 0, nFrames - 1);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(std::clamp(item.nAlpha, 0, 255)), AC_SRC_ALPHA};
    // A frame that already has the right size is blended straight from the picture. Any other size
    // goes through the store, so repeated draws need not stretch again; if no scaled frame can be
    // made, the code below stretches during the blend.
    if (nWidth != nFrameWidth || nHeight != picture.GetHeight()) {
        if (const VXPaintImage* pScaled = FindScaledFrame(picture, item.strBitmap, nShownFrame, nFrameWidth, nWidth,
                                                          nHeight, GetStretchBltMode(hdc)))
            return AlphaBlend(hdc, rc.left, rc.top, nWidth, nHeight, pScaled->GetDC(), 0, 0, nWidth, nHeight, blend) !=
                   FALSE;
    }
    HDC hSource = CreateCompatibleDC(hdc);
    HGDIOBJ hOld = SelectObject(hSource, picture.GetBitmap());
    const BOOL bDrawn = AlphaBlend(hdc, rc.left, rc.top, nWidth, nHeight, hSource, nShownFrame * nFrameWidth, 0,
                                   nFrameWidth, picture.GetHeight(), blend);
    // GDI lets a bitmap be selected into one DC at a time, so it has to leave this one before the
    // next draw can use it.
    SelectObject(hSource, hOld);
    DeleteDC(hSource);
    return bDrawn != FALSE;
}

// The pointer holds only until the next call, which may clear the store. The stretch mode is in
// the key because it changes how the pixels come out. The item's alpha is not: the frame is stored
// at full strength, and DrawPicture applies the alpha.
const VXPaintImage* CDivantaTheme::FindScaledFrame(const CDivantaPicture& picture, const CWString& strPath, int nFrame,
                                                   int nFrameWidth, int nWidth, int nHeight, int nStretchMode)
{
    // With 64 frames held, the next one not yet in the store empties all of it before being added.
    constexpr size_t kMaxScaledFrames = 64;
    const CWString strKey = CWString::FormatNew(u"%d %d %d %d|%s", nFrame, nWidth, nHeight, nStretchMode, strPath);
    if (const auto it = m_mapScaledFrames.find(strKey); it != m_mapScaledFrames.end())
        return it->second.get();
    // Sizes that keep changing (an animation) are not worth keeping.
    if (m_mapScaledFrames.size() >= kMaxScaledFrames)
        m_mapScaledFrames.clear();
    auto spScaled = std::make_unique<VXPaintImage>();
    if (!spScaled->SetSize(nWidth, nHeight))
        return nullptr;
    // AC_SRC_OVER blends with what is already there, so the image has to start out clear for the
    // result to be a plain scaled copy.
    spScaled->Clear();
    (void)SetStretchBltMode(spScaled->GetDC(), nStretchMode);
    HDC hSource = CreateCompatibleDC(spScaled->GetDC());
    HGDIOBJ hOld = SelectObject(hSource, picture.GetBitmap());
    const BLENDFUNCTION copy{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL bScaled = AlphaBlend(spScaled->GetDC(), 0, 0, nWidth, nHeight, hSource, nFrame * nFrameWidth, 0,
                                    nFrameWidth, picture.GetHeight(), copy);
    SelectObject(hSource, hOld);
    DeleteDC(hSource);
    if (!bScaled)
        return nullptr;
    return m_mapScaledFrames.emplace(strKey, std::move(spScaled)).first->second.get();
}

// Scaled frames go together with the pictures they were made from. Their keys hold paths, so an
// old one would still be found after the picture of that path was made anew.
void CDivantaTheme::ReleasePictures()
{
    m_mapScaledFrames.clear();
    m_mapPictures.clear();
    m_skin.UnloadPictures();
    m_skinItems.Reset();
}
