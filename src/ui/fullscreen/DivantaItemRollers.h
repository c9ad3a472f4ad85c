#pragma once
// The navigation roller's rollers of menu entries and views. CDivantaEntryRoller is a roller of
// CDivantaEntry choices: it shows one item per entry and carries the chosen one out, then echoes
// its caption for a second. CDivantaRootRoller: the home entries, remembering the last chosen.
// CDivantaPlayChoiceRoller: "Play All", "Add All", "Shuffle All" (the slideshow pair on a level
// of pictures, the player controls on Playing Now), remembering the last choice of each kind.
// CDivantaOptionsRoller: list style, playlist deletion, paging and the player controls.
// CDivantaViewRoller: the views beside the current one in the view tree; focusing one reopens
// the level with it.
// Thread: the UI thread.

#include <vector>

#include "ui/fullscreen/DivantaRoller.h"

class CDivantaEntryRoller : public CDivantaRoller, public CDivantaItemRoller {
public:
    using CDivantaRoller::CDivantaRoller;

protected:
    void BuildEntries(CDivantaRollerItems& aEntries, int& nSelected) override { FillItems(aEntries, nSelected); }
    void ExecuteEntry(CDivantaRollerItem& entry) override { ActivateItem(entry); }
    int KeepsSelectionLook() const override { return 0; }
    void OnEntry(CDivantaEntry entry, const VXRect& rect) override { ExecuteItemEntry(entry, rect); }
    // Runs the entry; on success the parent is told (bTellParent) and the caption is echoed.
    virtual void ExecuteItemEntry(const CDivantaEntry& entry, const VXRect& rect);
    void RunEntry(const CDivantaEntry& entry, const VXRect& rect, bool bTellParent);
};

class CDivantaRootRoller final : public CDivantaEntryRoller {
public:
    explicit CDivantaRootRoller(CDivantaTheme* pTheme) : CDivantaEntryRoller(pTheme, nullptr, 1) {}
    int HandleAction(int nAction, int nParam) override;
    // The caption of the home entry chosen last (empty at start, and after Exit).
    static CWString& LastChoice();

protected:
    void GetEntries(std::vector<CDivantaEntry>& aEntries, int& nCurrent) override;
    void ExecuteItemEntry(const CDivantaEntry& entry, const VXRect& rect) override;
    int OnActiveChanged() override;
};

class CDivantaPlayChoiceRoller final : public CDivantaEntryRoller {
public:
    CDivantaPlayChoiceRoller(CDivantaTheme* pTheme, CDivantaRoller* pParent) : CDivantaEntryRoller(pTheme, pParent, 0)
    {
    }
    static int& LastPlayChoice();
    static int& LastSlideshowChoice();

protected:
    void GetEntries(std::vector<CDivantaEntry>& aEntries, int& nCurrent) override;
    void ExecuteItemEntry(const CDivantaEntry& entry, const VXRect& rect) override;

private:
    int m_bSlideshowMode = 0;
};

class CDivantaOptionsRoller final : public CDivantaEntryRoller {
public:
    CDivantaOptionsRoller(CDivantaTheme* pTheme, CDivantaRoller* pParent) : CDivantaEntryRoller(pTheme, pParent, 0) {}

protected:
    void GetEntries(std::vector<CDivantaEntry>& aEntries, int& nCurrent) override;
    void ExecuteItemEntry(const CDivantaEntry& entry, const VXRect& rect) override { RunEntry(entry, rect, false); }
};

class CDivantaViewRollerItem final : public CDivantaRollerItem {
public:
    CDivantaViewRollerItem(const CWString& strName, int nChildID) : CDivantaRollerItem(0, strName), m_nChildID(nChildID)
    {
    }
    const char16_t* GetClassName() const override { return u"CDivantaViewRollerItem"; }

    int m_nChildID;
};

class CDivantaViewRoller final : public CDivantaRoller {
public:
    CDivantaViewRoller(CDivantaTheme* pTheme, CDivantaRoller* pParent) : CDivantaRoller(pTheme, pParent, 0) {}

protected:
    void BuildEntries(CDivantaRollerItems& aEntries, int& nSelected) override;
    void OnEntryFocused(CDivantaRollerItem& entry) override;
};

// Appends the player controls for the current level and zone.
int DivantaBuildPlayerControlEntries(std::vector<CDivantaEntry>& aEntries);
