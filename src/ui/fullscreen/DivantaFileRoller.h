#pragma once
// CDivantaFileRoller: the file menu of the details screen, a roller of what suits the chosen
// files of the menu list (its marked entries, else the selected one): the play commands, with
// the two last used per top-level section ("Menu Play Command (%s) (1)" and "(2)" under
// "Divanta") first, picture shows, marking, Playing Now edits, "Tag..." and "Delete...".
// Choosing an entry carries it out; the questions are message boxes, which the interface
// shows as choice screens.
//
// Rulings:
// - A failed play command leaves both remembered commands and shows no name.
// - Playing Now edits act on the entries' positions in the current zone's list, from the
//   highest down, so two marked copies of one file remove two entries.
// - A programme of the guide, a recording or a channel has the television's commands alone.
// Thread: the UI thread.

#include <memory>

#include "library/filelists/MediaInfoArray.h"
#include "ui/fullscreen/DivantaRoller.h"
#include "ui/main/commands/SendToInfo.h"

class CDivantaMenuList;
class CMediaFile;
class CDivantaDetailsScreen;

// The file menu's commands.
enum EDivantaFileCommand {
    eDivantaFileNoAction = -99,
    eDivantaFileSelect = 1003,
    eDivantaFileDelete = 1005,
    eDivantaFileSelectAll = 1006,
    eDivantaFileCancelSelection = 1007,
    eDivantaFileRemove = 1008,
    eDivantaFileMoveNext = 1009,
    eDivantaFileMoveUp = 1010,
    eDivantaFileMoveDown = 1011,
    eDivantaFileTag = 1012,
    eDivantaFilePlay = 2000,
    eDivantaFileShow = 2001,
    eDivantaFileMorePlay = 2002,
    eDivantaFileTVWatch = 3000,
    eDivantaFileTVRecord = 3001,
    eDivantaFileTVDelete = 3002,
    eDivantaFileBack = 4000,
};

class CDivantaFileRollerItem final : public CDivantaRollerItem {
public:
    CDivantaFileRollerItem(const CWString& strCaption, int nCommand, int nArgument)
        : CDivantaRollerItem(0, strCaption), m_nCommand(nCommand), m_nArgument(nArgument)
    {
    }
    const char16_t* GetClassName() const override { return u"CDivantaFileRollerItem"; }

    int m_nCommand;
    int m_nArgument;
};

class CDivantaFileRoller final : public CDivantaRoller {
public:
    CDivantaFileRoller(CDivantaTheme* pTheme, CDivantaMenuList* pMenuList, CDivantaDetailsScreen* pDetails);

    // The current item is a file list, not Playing Now, and nothing is marked.
    int IsWholeListPlayable() const;
    // Whole-list playable and not every file of the level is a video.
    int IsPlayAllDefault() const;
    // Plays with the command of the index; the result text gets its name when it was done.
    int ExecutePlayCommand(int nIndex, CWString& strResult);
    const CFileCommand& GetRecentCommand(int nWhich) const { return m_aRecent[nWhich & 1]; }
    // Reads the remembered commands of the current section again.
    void LoadRecentCommands();

protected:
    void BuildEntries(CDivantaRollerItems& aEntries, int& nSelected) override;
    void OnEntryFocused(CDivantaRollerItem& entry) override;
    void ExecuteEntry(CDivantaRollerItem& entry) override;
    int KeepsSelectionLook() const override { return 0; }
    int OnActiveChanged() override;

private:
    void AddRecentEntries(CDivantaRollerItems& aEntries) const;
    // A programme of the guide, a recording or a channel: the television's commands; false
    // for another file.
    bool AddTelevisionEntries(CDivantaRollerItems& aEntries, CMediaFile* pFile) const;
    // The television runs the command on the first file; false when it did nothing.
    static bool RunTelevisionCommand(const CDivantaFileRollerItem& item, const CMediaInfoArray& files,
                                     CWString& strResult, bool& bRefresh);
    int RunCommand(const CDivantaFileRollerItem& item, CWString& strResult, bool& bRefresh, bool& bRebuild);
    bool DeleteChosen(const CMediaInfoArray& files);
    void RemoveFromPlayingNow(const CMediaInfoArray& files);
    void MoveInPlayingNow(int nCommand);
    void TagChosen(const CMediaInfoArray& files);
    void AskPlayback(CWString& strResult);
    void ShowPictures(int nArgument);
    // The list of the current zone's Playing Now; null without a zone.
    static CMediaInfoArray* PlayingList();

    // Held while the roller lives: a play command or a refresh may take the level, and with it
    // the roller, away.
    std::shared_ptr<int> m_spAlive = std::make_shared<int>(1);
    CDivantaMenuList* m_pMenuList;
    CDivantaDetailsScreen* m_pDetails;
    CMediaInfoArray m_files;
    CFileCommand m_aRecent[2];
};
