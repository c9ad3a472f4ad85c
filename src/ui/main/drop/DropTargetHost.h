#pragma once
// CDropTargetHost: what a window embeds to take dropped files and the paste command, and to
// say where a context menu opened from the keyboard belongs. EnableDrop registers a drop target
// on the window; every drag, drop and paste becomes a transfer with the actions the host offers
// (FillTransferChoices), and the host carries the chosen one out (ExecuteTransfer). Without its
// own answers a host asks its delegate, or offers Move and Copy and carries nothing out.
// CMediaDropTargetHost offers dropped media three actions: Play (replaces what plays), Add
// (appends to it) and Import (into the library, nothing plays).
//
// Rulings:
// - A finished drop tells the source it was copied (or nothing, when the source does not allow
//   copying), whatever action ran: the files stay where they are, so a source must never
//   delete them as it would after a move.
// - Actions are told apart by their untranslated text; the menu shows their labels, so a
//   translation that gives two of them one label still runs the one the user picked.
// - The desktop draws no drag images: there is no drag-image helper.
// Thread: the UI thread.

#include "platform/base/WinTypes.h"
#include "platform/com/Unknown.h"
#include "ui/main/transfer/DropMachinery.h"
#include "ui/main/transfer/TransferData.h"

struct IDataObject;

// The paste command and its availability query.
inline constexpr int kPasteCommand = 21001;

class CDropTargetHost : public IDropActionHost {
public:
    CDropTargetHost();
    virtual ~CDropTargetHost();
    CDropTargetHost(const CDropTargetHost&) = delete;
    CDropTargetHost& operator=(const CDropTargetHost&) = delete;

    // With bEnable: keeps the delegate and registers the window (once per window). Without:
    // revokes the registration and forgets the window and the delegate. 1.
    virtual int EnableDrop(HWND hWnd, bool bEnable, CDropTargetHost* pDelegate);
    // The paste command (21001) and its query (-21001: 1 available, 2 not); with nFlag set the
    // clipboard's own payload is pasted. 0 for other codes.
    virtual int OnPasteCommand(int nCode, int nFlag);
    // The screen point a menu or paste opened from the keyboard applies to.
    virtual POINT GetContextMenuPoint(POINT& pt);
    // Nonzero when the drop was carried out. Client coordinates.
    virtual int Drop(IDataObject* pData, POINT ptClient);
    // The drop effect to show: 0 none, 4 when a drop will ask with a menu.
    virtual DWORD DragOver(IDataObject* pData, POINT ptClient);
    virtual void OnDragEnter() {}
    // Also at the end of every drop and paste.
    virtual void OnDragLeave() {}
    // Carries the chosen action out; while the transfer is query-only, answers whether it could.
    int ExecuteTransfer(CTransferData& transfer) override;
    int GetDropFileMode(CTransferData& transfer) override;
    virtual int FillTransferChoices(CTransferData& transfer);
    // The last veto before a drop is carried out; 0 cancels.
    int ConfirmTransfer(CTransferData& transfer) override;

    HWND GetDropWindow() const { return m_hWnd; }
    bool IsDropEnabled() const { return static_cast<bool>(m_spTarget); }

    // The shared path of a drop and a paste; (-1, -1) stands for the context-menu point.
    int RunTransfer(CTransferData* pTransfer, POINT ptClient, IDataObject* pData, bool bFullReset);
    // Whether some action is possible at the point (client coordinates).
    int CanTransferAt(CTransferData* pTransfer, POINT ptClient);

private:
    class CDropTarget;

    CComPtr<CDropTarget> m_spTarget;
    HWND m_hWnd = nullptr;
    CDropTargetHost* m_pDelegate = nullptr;
};

class CMediaDropTargetHost : public CDropTargetHost {
public:
    int ExecuteTransfer(CTransferData& transfer) override;
    int GetDropFileMode(CTransferData& transfer) override;
    int FillTransferChoices(CTransferData& transfer) override;
};

// The media host's actions.
inline constexpr char16_t kDropActionPlay[] = u"Play";
inline constexpr char16_t kDropActionAdd[] = u"Add";
inline constexpr char16_t kDropActionImport[] = u"Import";
