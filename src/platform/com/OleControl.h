/*
 * Declares the calls by which a container hosts a control; GetThreadLocale is the only code that
 * runs. In the usual course the container passes its site to SetClientSite, initialises or loads
 * the control through a persistence interface and activates it with DoVerb. The control then asks
 * the site for its frame and rectangles and reports each activation step back to it. Each
 * interface gives its id as kIid and its direct parent as TBase, so TBase must change along with
 * the base class.
 */
#pragma once
// The interfaces between an embedded control and its container: the control's side (IOleObject,
// IOleInPlaceObject, persistence) and the container's (client site, in-place site and frame,
// control site, container, property-notify sink), with the verbs, status flags and ambient
// property ids they pass. Each interface holds the methods containers and controls call on
// one another; the ids are the published ones.
// Thread: types only; the objects are used on the thread of the window they live in.

#include "platform/com/Dispatch.h"
#include "platform/com/Storage.h"

// Only pointers to these types are used below, so declarations are enough; code that looks inside
// one needs its full definition.
struct MSG;
struct POINTL;
struct IMoniker;
struct IBindCtx;
struct IEnumUnknown;
struct IOleInPlaceActiveObject;
typedef MSG* LPMSG;
typedef HGLOBAL HOLEMENU;

struct SIZEL {
    LONG cx;
    LONG cy;
};

// Floating point because a container's own units may be fractions of a pixel; used by
// TransformCoords.
struct POINTF {
    FLOAT x;
    FLOAT y;
};

struct OLEINPLACEFRAMEINFO {
    // The control sets this to the size of the struct before it calls GetWindowContext; the
    // container fills in the rest.
    UINT cb;
    BOOL fMDIApp;
    HWND hwndFrame;
    void* haccel;
    UINT cAccelEntries;
};

struct OLEMENUGROUPWIDTHS {
    // The groups alternate: the container counts its menus in entries 0, 2 and 4, the control in
    // 1, 3 and 5.
    LONG width[6];
};

// A RECT read as four widths, not as coordinates: top 30 with the rest 0 means a strip 30 pixels
// high along the top edge.
typedef RECT BORDERWIDTHS;

// Verbs.
inline constexpr LONG OLEIVERB_PRIMARY = 0;
// Negative verbs mean the same for all objects; positive ones are defined by the object itself.
inline constexpr LONG OLEIVERB_SHOW = -1;
inline constexpr LONG OLEIVERB_OPEN = -2;
inline constexpr LONG OLEIVERB_HIDE = -3;
inline constexpr LONG OLEIVERB_UIACTIVATE = -4;
// Activates the control in place without its menus and toolbars, which OLEIVERB_UIACTIVATE adds.
inline constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;

// One of these goes to IOleObject::Close; they are separate values, not bits to combine.
inline constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
inline constexpr DWORD OLECLOSE_NOSAVE = 1;
inline constexpr DWORD OLECLOSE_PROMPTSAVE = 2;

// Status of a control (GetMiscStatus).
inline constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
// These are bits: a control that wants to be active whenever it is visible reports 0x180, this one
// with OLEMISC_ACTIVATEWHENVISIBLE.
inline constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
inline constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
inline constexpr DWORD OLEMISC_INVISIBLEATRUNTIME = 0x400;
inline constexpr DWORD OLEMISC_ALWAYSRUN = 0x800;
inline constexpr DWORD OLEMISC_ACTSLIKEBUTTON = 0x1000;
inline constexpr DWORD OLEMISC_ACTSLIKELABEL = 0x2000;
// The container must call SetClientSite before loading or initialising the control, which may need
// ambient properties while it loads.
inline constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;

// Ambient properties a control asks its site for.
inline constexpr DISPID DISPID_AMBIENT_BACKCOLOR = -701;
// Read by a property get on the site's IDispatch. A site need not support them all, so a control
// needs its own default for each one it reads.
inline constexpr DISPID DISPID_AMBIENT_DISPLAYNAME = -702;
inline constexpr DISPID DISPID_AMBIENT_FONT = -703;
inline constexpr DISPID DISPID_AMBIENT_FORECOLOR = -704;
inline constexpr DISPID DISPID_AMBIENT_LOCALEID = -705;
inline constexpr DISPID DISPID_AMBIENT_MESSAGEREFLECT = -706;
inline constexpr DISPID DISPID_AMBIENT_SCALEUNITS = -707;
inline constexpr DISPID DISPID_AMBIENT_TEXTALIGN = -708;
// True when the control is being used, false when it is being designed.
inline constexpr DISPID DISPID_AMBIENT_USERMODE = -709;
inline constexpr DISPID DISPID_AMBIENT_UIDEAD = -710;
inline constexpr DISPID DISPID_AMBIENT_SHOWGRABHANDLES = -711;
inline constexpr DISPID DISPID_AMBIENT_SHOWHATCHING = -712;
inline constexpr DISPID DISPID_AMBIENT_DISPLAYASDEFAULT = -713;
inline constexpr DISPID DISPID_AMBIENT_SUPPORTSMNEMONICS = -714;
inline constexpr DISPID DISPID_AMBIENT_AUTOCLIP = -715;
inline constexpr DISPID DISPID_AMBIENT_APPEARANCE = -716;

// The ids of this family differ only in the first field, so a slip there can name another real
// interface.
inline constexpr IID IID_IOleObject = {0x00000112, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceObject = {0x00000113, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleWindow = {0x00000114, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceUIWindow = {0x00000115, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceFrame = {0x00000116, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleClientSite = {0x00000118, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceSite = {0x00000119, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IParseDisplayName = {0x0000011A, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleContainer = {0x0000011B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPersistStorage = {0x0000010A, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPersistStreamInit = {
    0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
inline constexpr IID IID_IOleControlSite = {
    0xB196B289, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IPropertyNotifySink = {
    0x9BFBBC02, 0xEFF1, 0x101A, {0x84, 0xED, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IOleInPlaceSiteEx = {
    0x9C2CAD80, 0x3424, 0x11CF, {0xB6, 0x70, 0x00, 0xAA, 0x00, 0x4C, 0xD6, 0xD8}};

struct IOleWindow : IUnknown {
    static constexpr const IID& kIid = IID_IOleWindow;
    using TBase = IUnknown;

    virtual HRESULT GetWindow(HWND* phwnd) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL fEnterMode) = 0;
};

struct IOleInPlaceUIWindow : IOleWindow {
    static constexpr const IID& kIid = IID_IOleInPlaceUIWindow;
    using TBase = IOleWindow;

    virtual HRESULT GetBorder(RECT* prcBorder) = 0;
    // Only asks whether the space could be had; SetBorderSpace claims it.
    virtual HRESULT RequestBorderSpace(const BORDERWIDTHS* pborderwidths) = 0;
    // Null means the control needs no space and the container may keep its own toolbars, while all
    // zeros asks for none to be shown.
    virtual HRESULT SetBorderSpace(const BORDERWIDTHS* pborderwidths) = 0;
    virtual HRESULT SetActiveObject(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR pszObjName) = 0;
};

struct IOleInPlaceFrame : IOleInPlaceUIWindow {
    static constexpr const IID& kIid = IID_IOleInPlaceFrame;
    using TBase = IOleInPlaceUIWindow;

    // The control passes an empty menu for the container to fill, adds its own items, shows it
    // with SetMenu, and calls RemoveMenus before destroying it.
    virtual HRESULT InsertMenus(HMENU hmenuShared, OLEMENUGROUPWIDTHS* pMenuWidths) = 0;
    virtual HRESULT SetMenu(HMENU hmenuShared, HOLEMENU holemenu, HWND hwndActiveObject) = 0;
    virtual HRESULT RemoveMenus(HMENU hmenuShared) = 0;
    virtual HRESULT SetStatusText(LPCOLESTR pszStatusText) = 0;
    // FALSE before the control shows a modal dialog, TRUE after it; the calls must pair up.
    virtual HRESULT EnableModeless(BOOL fEnable) = 0;
    virtual HRESULT TranslateAccelerator(LPMSG pMsg, WORD wID) = 0;
};

struct IParseDisplayName : IUnknown {
    static constexpr const IID& kIid = IID_IParseDisplayName;
    using TBase = IUnknown;

    virtual HRESULT ParseDisplayName(IBindCtx* pbc, LPOLESTR pszDisplayName, ULONG* pchEaten, IMoniker** ppmkOut) = 0;
};

struct IOleContainer : IParseDisplayName {
    static constexpr const IID& kIid = IID_IOleContainer;
    using TBase = IParseDisplayName;

    virtual HRESULT EnumObjects(DWORD grfFlags, IEnumUnknown** ppenum) = 0;
    // Each TRUE needs a matching FALSE, or the container stays locked.
    virtual HRESULT LockContainer(BOOL fLock) = 0;
};

struct IOleClientSite : IUnknown {
    static constexpr const IID& kIid = IID_IOleClientSite;
    using TBase = IUnknown;

    // The container answers by calling back into the control's persistence interface.
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) = 0;
    virtual HRESULT GetContainer(IOleContainer** ppContainer) = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(BOOL fShow) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;
};

struct IOleInPlaceSite : IOleWindow {
    static constexpr const IID& kIid = IID_IOleInPlaceSite;
    using TBase = IOleWindow;

    // S_FALSE is a refusal, so compare with S_OK; SUCCEEDED would take it for consent.
    virtual HRESULT CanInPlaceActivate() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    // The control must release both interfaces it gets. ppDoc comes back null when the document
    // window is the frame window itself.
    virtual HRESULT GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                     LPRECT lprcClipRect, OLEINPLACEFRAMEINFO* lpFrameInfo) = 0;
    virtual HRESULT Scroll(SIZE scrollExtant) = 0;
    virtual HRESULT OnUIDeactivate(BOOL fUndoable) = 0;
    // Comes after OnUIDeactivate if the control was UI active, undoing the activation steps in
    // reverse.
    virtual HRESULT OnInPlaceDeactivate() = 0;
    virtual HRESULT DiscardUndoState() = 0;
    virtual HRESULT DeactivateAndUndo() = 0;
    // The control only asks to move; the container decides and answers with SetObjectRects.
    virtual HRESULT OnPosRectChange(LPCRECT lprcPosRect) = 0;
};

struct IOleInPlaceSiteEx : IOleInPlaceSite {
    static constexpr const IID& kIid = IID_IOleInPlaceSiteEx;
    using TBase = IOleInPlaceSite;

    virtual HRESULT OnInPlaceActivateEx(BOOL* pfNoRedraw, DWORD dwFlags) = 0;
    virtual HRESULT OnInPlaceDeactivateEx(BOOL fNoRedraw) = 0;
    // S_FALSE refuses, and the control must then not become UI active.
    virtual HRESULT RequestUIActivate() = 0;
};

struct IOleControlSite : IUnknown {
    static constexpr const IID& kIid = IID_IOleControlSite;
    using TBase = IUnknown;

    virtual HRESULT OnControlInfoChanged() = 0;
    // TRUE and FALSE calls must balance.
    virtual HRESULT LockInPlaceActive(BOOL fLock) = 0;
    virtual HRESULT GetExtendedControl(IDispatch** ppDisp) = 0;
    // dwFlags gives the direction, so either point can be the input and the other the output.
    virtual HRESULT TransformCoords(POINTL* pPtlHimetric, POINTF* pPtfContainer, DWORD dwFlags) = 0;
    virtual HRESULT TranslateAccelerator(MSG* pMsg, DWORD grfModifiers) = 0;
    virtual HRESULT OnFocus(BOOL fGotFocus) = 0;
    virtual HRESULT ShowPropertyFrame() = 0;
};

struct IPropertyNotifySink : IUnknown {
    static constexpr const IID& kIid = IID_IPropertyNotifySink;
    using TBase = IUnknown;

    // Sent after the change; DISPID_UNKNOWN says that several properties may have changed.
    virtual HRESULT OnChanged(DISPID dispID) = 0;
    // Sent before the change; S_FALSE forbids it, so the control must keep the old value.
    virtual HRESULT OnRequestEdit(DISPID dispID) = 0;
};

struct IOleObject : IUnknown {
    static constexpr const IID& kIid = IID_IOleObject;
    using TBase = IUnknown;

    // The control holds a reference to the site, so the container passes null at shutdown to break
    // the cycle between them.
    virtual HRESULT SetClientSite(IOleClientSite* pClientSite) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** ppClientSite) = 0;
    virtual HRESULT Close(DWORD dwSaveOption) = 0;
    // lprcPosRect: where the control goes, in hwndParent's client coordinates.
    virtual HRESULT DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                           LPCRECT lprcPosRect) = 0;
    virtual HRESULT GetUserClassID(CLSID* pClsid) = 0;
    // Sizes in HIMETRIC units (hundredths of a millimetre).
    virtual HRESULT SetExtent(DWORD dwDrawAspect, SIZEL* psizel) = 0;
    // An inch is 2540 units, so at 96 dpi a control 96 pixels wide has cx 2540.
    virtual HRESULT GetExtent(DWORD dwDrawAspect, SIZEL* psizel) = 0;
    // pdwStatus receives OLEMISC bits.
    virtual HRESULT GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) = 0;
};

struct IOleInPlaceObject : IOleWindow {
    static constexpr const IID& kIid = IID_IOleInPlaceObject;
    using TBase = IOleWindow;

    // Ends UI activation too, while UIDeactivate leaves the control active in place.
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    // Only the part of the position rectangle inside the clip rectangle may be drawn.
    virtual HRESULT SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;
};

struct IPersist : IUnknown {
    static constexpr const IID& kIid = IID_IPersist;
    using TBase = IUnknown;

    virtual HRESULT GetClassID(CLSID* pClassID) = 0;
};

struct IPersistStreamInit : IPersist {
    static constexpr const IID& kIid = IID_IPersistStreamInit;
    using TBase = IPersist;

    // S_OK means changed and S_FALSE unchanged, so SUCCEEDED cannot tell them apart.
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* pStm) = 0;
    // fClearDirty is FALSE when only a copy is written and the control should still count as
    // changed.
    virtual HRESULT Save(IStream* pStm, BOOL fClearDirty) = 0;
    // Called instead of Load for a new control, not in addition to it.
    virtual HRESULT InitNew() = 0;
};

struct IPersistStorage : IPersist {
    static constexpr const IID& kIid = IID_IPersistStorage;
    using TBase = IPersist;

    virtual HRESULT IsDirty() = 0;
    virtual HRESULT InitNew(IStorage* pStg) = 0;
    virtual HRESULT Load(IStorage* pStg) = 0;
    // After this the control must not write to its storage until SaveCompleted.
    virtual HRESULT Save(IStorage* pStgSave, BOOL fSameAsLoad) = 0;
    // Null lets the control go on with the storage it has; after HandsOffStorage a new one must be
    // given.
    virtual HRESULT SaveCompleted(IStorage* pStgNew) = 0;
    // The control must release its storage and every stream or substorage opened from it.
    virtual HRESULT HandsOffStorage() = 0;
};

// The calling thread's locale: the program keeps no locale per thread, so the user's default.
inline LCID GetThreadLocale()
{
    // The symbolic id 0x0400, not a concrete locale such as 0x0409.
    return LOCALE_USER_DEFAULT;
}
