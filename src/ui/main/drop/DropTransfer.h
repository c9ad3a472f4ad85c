#pragma once
// CDropTransfer: what a drop or a paste carries to a drop-target host: the dropped files, the
// actions the host offers for them, the action chosen and where the drop happened. The tools
// core owns the one that drags and desktop drops share (the drag helper, made on first use by
// the creator InstallDropTransferTool registers); the clipboard helper owns the one a paste
// uses (IOwnClipboardPayload).
// Actions are told apart by their id, never by their (translated) text.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "app/core/Tool.h"
#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CMediaInfoArray;

// The actions a host can offer.
enum class EDropAction { None, Move, Copy, Play, Add, Import };

struct SDropChoice {
    EDropAction eAction = EDropAction::None;
    CWString strText;  // what the menu shows
    DWORD nEffect = 0; // the drop effect the cursor shows: 1 copy, 2 move, 4 link
};

class CDropTransfer : public CHVTool {
public:
    CDropTransfer();
    ~CDropTransfer() override;

    // The dropped files, made (empty, of the current library) on first use.
    CMediaInfoArray* GetFiles();
    // Replaces the files with a copy of the list.
    void SetFiles(const CMediaInfoArray& files);
    bool HasFiles() const { return static_cast<bool>(m_spFiles); }

    // Set while a drag only asks what would happen.
    bool IsQueryOnly() const { return m_bQueryOnly; }
    void SetQueryOnly(bool bQueryOnly) { m_bQueryOnly = bQueryOnly; }

    void ClearChoices() { m_aChoices.clear(); }
    void AddChoice(EDropAction eAction, const CWString& strText, DWORD nEffect);
    const std::vector<SDropChoice>& GetChoices() const { return m_aChoices; }

    const SDropChoice& GetChosen() const { return m_chosen; }
    void SetChosen(const SDropChoice& choice) { m_chosen = choice; }
    bool HasSeveralChoices() const { return m_bSeveralChoices; }
    void SetSeveralChoices(bool bSeveral) { m_bSeveralChoices = bSeveral; }

    // Screen coordinates of the drop; (-1, -1) before one.
    POINT GetDropPoint() const { return m_ptDrop; }
    void SetDropPoint(POINT pt) { m_ptDrop = pt; }
    bool IsRightButtonDrag() const { return m_bRightButton; }
    void SetRightButtonDrag(bool bRight) { m_bRightButton = bRight; }

    // Partial: the chosen action and the query mark go, the files stay (a clipboard payload
    // pastes again). Full: everything returns to a fresh transfer's state, whose choices are
    // Move and Copy.
    void Reset(bool bFull);

private:
    std::unique_ptr<CMediaInfoArray> m_spFiles;
    bool m_bQueryOnly = false;
    std::vector<SDropChoice> m_aChoices;
    SDropChoice m_chosen;
    bool m_bSeveralChoices = false;
    POINT m_ptDrop{-1, -1};
    bool m_bRightButton = false;
};

// What the clipboard helper offers a paste.
class IOwnClipboardPayload {
public:
    virtual ~IOwnClipboardPayload() = default;
    // True when the clipboard holds this very process's own record and the helper its payload.
    virtual bool HoldsOwnPayload() = 0;
    virtual CDropTransfer* GetPayload() = 0;
    // Deletes the stored payload.
    virtual void DropPayload() = 0;
};

// Registers the tools core's maker of the drag helper (start-up).
void InstallDropTransferTool();
