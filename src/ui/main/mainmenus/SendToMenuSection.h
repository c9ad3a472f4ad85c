#pragma once
// CSendToMenuSection: play the picked files, add them to the playing-now list, or send them to
// a destination (a zone's play option, a playlist, the burner, a portable device, mail and the
// web, an external program), and remember the destination as the last one and a recent
// command. The files are copied when the section is made, or read from a source view
// information only when an item runs.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "ui/main/menus/MenuSection.h"

class CHVViewInfo;
class CSendToInfo;
class IMainMenuServices;

// The section's modes: what Fill adds before the send-to part.
enum ESendToMenuMode : int {
    eSendToMenuDestinations = 0, // the send-to part in the popup itself
    eSendToMenuPlayAdd = 1,      // Play and Add to only
    eSendToMenuMorePlay = 2,     // ... and "More Play Options"
    eSendToMenuSendTo = 3,       // ... and "Send To"
    eSendToMenuBoth = 4,         // ... both, "Send To" without the last destination
    eSendToMenuNoRadio = 5,      // ... "More Play Options" without "Play (as radio)"
};

// Item identifiers of the section.
inline constexpr int kSendToItemPlay = 0;
inline constexpr int kSendToItemPlaylist = 1;
inline constexpr int kSendToItemBurner = 2;
inline constexpr int kSendToItemDevice = 3;
inline constexpr int kSendToItemByName = 4;
inline constexpr int kSendToItemLast = 2000;

// The product terms the menus use.
inline constexpr int kTermPlayingNow = 6;
inline constexpr int kTermLibrary = 7;
inline constexpr int kTermDevices = 11;
inline constexpr int kTermPlaylists = 12;
inline constexpr int kTermComputerFolders = 14;

inline constexpr char16_t kAddEditProgramsText[] = u"Add / Edit Programs...";

class CSendToMenuSection final : public VXCommandHandler {
public:
    CSendToMenuSection(const CMediaInfoArray* pFiles, CHVViewInfo* pSource, bool bPlayingNow, int nMode);

    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int OnSubmenuOpening(VXMenuResult& record, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

    int GetMode() const { return m_nMode; }

private:
    void AddPlaylists(VXMenuLevel* pTarget, IMainMenuServices& services);
    void AddEmailWeb(VXMenuLevel* pTarget, IMainMenuServices& services);
    void AddExternal(VXMenuLevel* pTarget, IMainMenuServices& services);
    bool BuildDestination(const VXMenuResult& chosen, CSendToInfo& target, bool& bRecordRecent, bool& bRemember);

    CMediaInfoArray m_files;
    CHVViewInfo* m_pSource = nullptr;
    int m_nMode = 0;
    bool m_bPlayingNow = false;
};

// The zones' play options (the data word is the option's number in the play-option list, the
// data text the zone's index); bSingle puts one set into the popup itself.
void AddPlayOptionItems(VXMenuLevel* pPopup, bool bSingle, bool bHideRadio);
