#pragma once
// The navigation roller along the bottom of the full-screen interface and its sub-rollers.
// CDivantaNavigationRoller's entries tell where the user is and what can be done there: "Back",
// the location, the search field on a search level, "Playing Now" and "Big Screen"; an entry
// that stands for a sub-roller shows it beside itself when focused, and Enter opens it. On the
// television level they are "Back" and the television's lists (CDivantaTelevisionViewRollerItem):
// focusing one shows its files in the list at once.
// CDivantaPathRoller: "Home" and the path's elements (its caption names the location).
// CDivantaMediaTypeRoller and CDivantaSearchFieldRoller set the search keyboard's media type and
// field as soon as an entry is focused, and run the search again. CDivantaPluginButtonRoller:
// the buttons of the plug-in whose screen shows.
//
// Rulings:
// - The focused entry's sub-roller takes the strip right of that entry (the navigation roller
//   then draws nothing right of it), so both stay readable in the one strip.
// - A library view without sibling views shows its location where the view roller would be;
//   a level without files offers no play choices.
// Thread: the UI thread.

#include "core/WStringArray.h"
#include "ui/fullscreen/DivantaItemRollers.h"
#include "ui/fullscreen/DivantaPluginAbi.h"
#include "ui/fullscreen/DivantaRoller.h"

enum EDivantaSubRoller {
    eDivantaNavBack = 0,
    eDivantaNavPath = 1,
    eDivantaNavView = 2,
    eDivantaNavPlayChoices = 3,
    eDivantaNavOptions = 4,
    eDivantaNavMediaTypes = 5,
    eDivantaNavSearchFields = 6,
    eDivantaNavPlayingNow = 7,
    eDivantaNavBigScreen = 8,
    eDivantaNavPluginButtons = 9,
    eDivantaNavLocation = -1,
};

// One of the television level's lists: "TV: Guide", "TV: Recordings" or "TV: Channels". Its id
// is Back's; it is told by its class name.
class CDivantaTelevisionViewRollerItem final : public CDivantaRollerItem {
public:
    CDivantaTelevisionViewRollerItem(const CWString& strCaption, const CWString& strViewName)
        : CDivantaRollerItem(eDivantaNavBack, strCaption), m_strViewName(strViewName)
    {
    }
    const char16_t* GetClassName() const override { return u"CDivantaTelevisionViewRollerItem"; }
    // The level shows this list; the result of laying the list out again.
    int OnFocused(CDivantaTheme* pTheme) override;
    int OnChosen(CDivantaTheme* /*pTheme*/) override { return 1; }
    const CWString& GetViewName() const { return m_strViewName; }

private:
    CWString m_strViewName;
};

class CDivantaPathRoller final : public CDivantaRoller {
public:
    CDivantaPathRoller(CDivantaTheme* pTheme, CDivantaRoller* pParent) : CDivantaRoller(pTheme, pParent, 0) {}

protected:
    void BuildEntries(CDivantaRollerItems& aEntries, int& nSelected) override;
    void OnEntryFocused(CDivantaRollerItem& entry) override;
};

// A roller of fixed captions, each with the search value behind it.
class CDivantaSearchValueRoller : public CDivantaRoller {
public:
    struct SChoice {
        const char16_t* pszCaption;
        const char16_t* pszValue;
    };
    CDivantaSearchValueRoller(CDivantaTheme* pTheme, CDivantaRoller* pParent, const SChoice* pChoices, int nChoices)
        : CDivantaRoller(pTheme, pParent, 0), m_pChoices(pChoices), m_nChoices(nChoices)
    {
    }

protected:
    void BuildEntries(CDivantaRollerItems& aEntries, int& nSelected) override;
    void OnEntryFocused(CDivantaRollerItem& entry) override;
    // The keyboard's text this roller sets.
    virtual CWString& Target() = 0;

private:
    const SChoice* m_pChoices;
    int m_nChoices;
    CWStringArray m_astrValues;
};

class CDivantaMediaTypeRoller final : public CDivantaSearchValueRoller {
public:
    CDivantaMediaTypeRoller(CDivantaTheme* pTheme, CDivantaRoller* pParent);

protected:
    CWString& Target() override;
};

class CDivantaSearchFieldRoller final : public CDivantaSearchValueRoller {
public:
    CDivantaSearchFieldRoller(CDivantaTheme* pTheme, CDivantaRoller* pParent);

protected:
    CWString& Target() override;
};

// The buttons a plug-in offers for its screen, asked of it at each rebuild; Enter sends the
// button's value to the plug-in as its "Plugin Command".
class CDivantaPluginButtonRoller final : public CDivantaRoller, public IDivantaButtonSink {
public:
    CDivantaPluginButtonRoller(CDivantaTheme* pTheme, CDivantaRoller* pParent) : CDivantaRoller(pTheme, pParent, 0) {}

    int ClearButtons() override;
    int AddDefaultButtons() override { return 1; }
    int Reserved() override { return 0; }
    int AddButton(const char16_t* pszName, const char16_t* pszValue, int bSelect) override;

protected:
    void BuildEntries(CDivantaRollerItems& aEntries, int& nSelected) override;
    void ExecuteEntry(CDivantaRollerItem& entry) override;
    int KeepsSelectionLook() const override { return 0; }

private:
    int m_nPendingSelection = 0;
    std::vector<CDivantaEntry>* m_paTarget = nullptr;
};

class CDivantaNavigationRoller final : public CDivantaRoller {
public:
    explicit CDivantaNavigationRoller(CDivantaTheme* pTheme);
    ~CDivantaNavigationRoller() override;

    int PlaceIn(const VXRect& rc, int bRebuild, int bShow, int bPlaceSubRollers);
    int OpenSubRoller(int bWithBack);
    CDivantaRoller* SubRollerById(int nId);
    void PlaceSubRollers(int bShow, int bRebuild);
    int HandleAction(int nAction, int nParam) override;
    void OnChildClosed(CDivantaRoller* pChild) override;
    void OnChildDone(CDivantaRoller* pChild) override;
    void OnFrame();
    void Draw(HDC hdc);

protected:
    void BuildEntries(CDivantaRollerItems& aEntries, int& nSelected) override;
    void OnEntryFocused(CDivantaRollerItem& entry) override;
    void ExecuteEntry(CDivantaRollerItem& entry) override;
    void OnLayout() override;

private:
    VXRect SubRollerArea() const;
    // Recordings first when there are any, else the guide first; then the channels.
    void AddTelevisionEntries(CDivantaRollerItems& aEntries, int& nSelected) const;

    VXRect m_rcArea;
    int m_bLayingOut = 0;
    CDivantaPathRoller m_pathRoller;
    CDivantaViewRoller m_viewRoller;
    CDivantaPlayChoiceRoller m_playChoices;
    CDivantaOptionsRoller m_optionsRoller;
    CDivantaMediaTypeRoller m_mediaTypes;
    CDivantaSearchFieldRoller m_searchFields;
    CDivantaPluginButtonRoller m_pluginButtons;
    CStopwatch m_upTimer;
    int m_nRestoreIndex = -1;
};
