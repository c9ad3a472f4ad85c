#pragma once
// The menu of a full-screen list entry: the program's entry menu sections (play, select, tag,
// delete, playing-now commands) acting on the menu list's entries through IDivantaMenuHost.
// The sections see the entries as their own records; the marks they set come back to the
// list's entries when the menu closes.
// Thread: the UI thread.

#include <functional>
#include <vector>

#include "ui/main/mainmenus/FullScreenMenuSections.h"

class CDivantaMenuList;
class CDivantaTheme;
class CHVMenu;

// A program menu for the interface's window, dressed in the skin's menu style, filled by the
// caller, tracked at the rectangle of the window's client area and running the chosen item;
// the keys come back to the window when it closes. 1 when an item was chosen.
int TrackDivantaMenu(CDivantaTheme& theme, const VXRect& rcClient, const std::function<void(CHVMenu&)>& fnFill);

class CDivantaEntryMenuHost final : public IDivantaMenuHost {
public:
    CDivantaEntryMenuHost(CDivantaMenuList& list, int nEntry);

    // Opens the entry's play menu at the rectangle of the window's client area and runs the
    // choice.
    void Show(CDivantaTheme& theme, const VXRect& rcClient);

    bool IsPlayingNowLevel() override;
    bool IsListRoot() override;
    bool AreRootFilesAllVideo() override;
    bool IsShowFilesLevel() override { return false; }
    CWString GetViewName() override;
    std::vector<SDivantaEntry>& GetEntries() override { return m_aEntries; }
    void GetLevelFiles(CMediaInfoArray& files, bool bAll) override;
    void Open(const SDivantaEntry& entry) override;
    void ShowFiles(int /*nNumber*/) override {}
    void Reload() override;
    void Redraw() override;
    void ShowMessage(const CWString& strText) override;
    CMediaInfoArray* GetPlayingNowList() override;
    void PlayingNowChanged() override;
    void ShowImages(CMediaInfoArray& files, int nShow) override;
    int DeleteFiles(CMediaInfoArray& files, int nMode) override;
    int AskChoice(const CWString& strText, const CWString& strCaption, const std::vector<CWString>& aButtons,
                  CWString* pstrEdit) override;

private:
    // The sections' marks onto the list's entries.
    void ApplyMarks();

    CDivantaMenuList& m_list;
    int m_nEntry;
    std::vector<SDivantaEntry> m_aEntries;
};
