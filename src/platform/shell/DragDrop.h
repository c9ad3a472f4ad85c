#pragma once
// Drag and drop between windows of the program, and drops from the desktop.
//
// Targets: RegisterDragDrop gives a window one IDropTarget (kept with a reference until
// RevokeDragDrop). A drag over a window goes to the target of that window or of its
// nearest ancestor that has one.
// DoDragDrop runs a modal loop on our input: it takes the mouse capture, and each mouse
// move finds the target under the pointer (DragEnter on a new one, DragLeave on the one
// left, DragOver while staying); a change of Ctrl, Shift or Alt is a DragOver too. Every
// answer is reduced to the effects the source allows (DROPEFFECT_SCROLL aside). The source
// decides when the drag ends (IDropSource::QueryContinueDrag; CDropSource is the usual
// one): Escape cancels (DRAGDROP_S_CANCEL, DragLeave), releasing the buttons drops
// (DRAGDROP_S_DROP: Drop on the target when its last answer was not DROPEFFECT_NONE, else
// DragLeave; *pdwEffect is what the drop did). Losing the capture cancels. Other messages
// are dispatched as usual during the loop; mouse and key messages are the drag's.
// Drops from the desktop (platform/window/DesktopDrop.h) arrive once OleInitialize has
// run: the target under the drop point gets DragEnter then Drop (or DragLeave when it
// answers DROPEFFECT_NONE) with a data object holding CF_HDROP (or the text as
// CF_UNICODETEXT and CF_TEXT), offered as copy, move or link; a window without a target
// but with WS_EX_ACCEPTFILES (itself or an ancestor) gets WM_DROPFILES instead.
// Thread: the UI thread (drags, registrations and desktop drops run there).

#include "platform/shell/DataObject.h"
#include "platform/window/DesktopDrop.h"
#include "platform/window/Input.h"

inline constexpr DWORD DROPEFFECT_NONE = 0;
inline constexpr DWORD DROPEFFECT_COPY = 1;
inline constexpr DWORD DROPEFFECT_MOVE = 2;
inline constexpr DWORD DROPEFFECT_LINK = 4;
inline constexpr DWORD DROPEFFECT_SCROLL = 0x80000000u;

// The Alt key in a drag's key state (the others are the MK_ values of mouse messages).
inline constexpr DWORD MK_ALT = 0x20;

inline constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
inline constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
inline constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
inline constexpr HRESULT DRAGDROP_E_NOTREGISTERED = MakeComError(0x80040100u);
inline constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = MakeComError(0x80040101u);
inline constexpr HRESULT DRAGDROP_E_INVALIDHWND = MakeComError(0x80040102u);

struct POINTL {
    LONG x;
    LONG y;
};

inline constexpr IID IID_IDropSource = {0x00000121, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IDropTarget : IUnknown {
    static constexpr const IID& kIid = IID_IDropTarget;
    using TBase = IUnknown;

    // pt in screen coordinates; *pdwEffect comes in as the allowed effects and goes out as
    // the target's answer.
    virtual HRESULT DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) = 0;
    virtual HRESULT DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) = 0;
};

struct IDropSource : IUnknown {
    static constexpr const IID& kIid = IID_IDropSource;
    using TBase = IUnknown;

    // S_OK to go on, DRAGDROP_S_DROP or DRAGDROP_S_CANCEL to end.
    virtual HRESULT QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) = 0;
    // DRAGDROP_S_USEDEFAULTCURSORS, or S_OK when the source set the cursor itself.
    virtual HRESULT GiveFeedback(DWORD dwEffect) = 0;
};

// The usual source: Escape cancels; the drop comes when neither the left nor the right
// button is down any more.
class CDropSource : public CComObject<IDropSource> {
public:
    HRESULT QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) override;
    HRESULT GiveFeedback(DWORD dwEffect) override;
};

// The effect a target usually answers: Ctrl+Shift links, Ctrl copies, Shift moves, and no
// key gives dwDefault; then reduced to dwAllowed. With a key held, an effect that is not
// allowed gives DROPEFFECT_NONE; with no key, the first allowed of dwDefault, copy, move
// and link.
DWORD StandardDropEffect(DWORD grfKeyState, DWORD dwAllowed, DWORD dwDefault = DROPEFFECT_MOVE);

// Starts drag and drop on the calling thread (per-thread count, with the object model's
// CoInitializeEx); the first start in the process installs the receiver of desktop drops.
HRESULT OleInitialize(void* pvReserved);
void OleUninitialize();

// DRAGDROP_E_INVALIDHWND for a handle that is not a window, E_INVALIDARG for a null target,
// DRAGDROP_E_ALREADYREGISTERED when the window has one.
HRESULT RegisterDragDrop(HWND hWnd, IDropTarget* pDropTarget);
// DRAGDROP_E_NOTREGISTERED when the window has none.
HRESULT RevokeDragDrop(HWND hWnd);
// The target a drag at this window reaches (its own or its nearest ancestor's).
CComPtr<IDropTarget> FindDropTarget(HWND hWnd);

HRESULT DoDragDrop(IDataObject* pDataObj, IDropSource* pDropSource, DWORD dwOKEffects, DWORD* pdwEffect);

// What the desktop drop receiver does with one drop (OleInitialize installs it).
void DropFromDesktop(const SDesktopDrop& drop);
