#pragma once
// CHVGeneralCommandHandler: the commands of the general block (22000-22024): UI modes, the
// full-screen cycle, party mode, fixed locations, search, back and forward, refresh, special
// playlists, media and server modes, the hand-over from a second start, home, view tabs and
// closing, and the answers to their queries. The factory makes it (InstallGeneralCommandHandler
// installs the maker at start-up) and the tools core keeps it; the router hands it every code
// of the block. Back, forward and their queries are first offered to the registered windows
// (a view with its own history answers); a re-entry flag keeps the handler from answering its
// own re-sent command.
// Thread: the UI thread.

#include <cstdint>
#include <vector>

#include "app/core/CommandHandler.h"
#include "core/WString.h"
#include "platform/base/ThreadChecker.h"
#include "system/commands/HVCommand.h"

class IHVGeneralCommandServices;

inline constexpr int HVC_SET_UI_MODE = 22000;
inline constexpr int HVC_FULL_SCREEN = 22001;
inline constexpr int HVC_PARTY_MODE = 22002;
inline constexpr int HVC_SHOW_LOCATION = 22003;
inline constexpr int HVC_SEARCH = 22004;
inline constexpr int HVC_BACK = 22005;
inline constexpr int HVC_FORWARD = 22006;
inline constexpr int HVC_REFRESH = 22007;
inline constexpr int HVC_APPLY_UI_MODE = 22009;
inline constexpr int HVC_WEB_INFO = 22010;
inline constexpr int HVC_SHOW_START_PAGE = 22011;
inline constexpr int HVC_SHOW_RECENTLY_IMPORTED = 22012;
inline constexpr int HVC_SHOW_TOP_HITS = 22013;
inline constexpr int HVC_SHOW_RECENTLY_PLAYED = 22014;
inline constexpr int HVC_SET_MEDIA_MODE = 22015;
inline constexpr int HVC_ACCESS_CONTROL = 22016;
inline constexpr int HVC_SERVER_MODE = 22017;
inline constexpr int HVC_SET_DIVANTA_MODE = 22018;
inline constexpr int HVC_GO_HOME = 22020;
inline constexpr int HVC_FOCUS_SEARCH = 22022;
inline constexpr int HVC_SPLIT_VIEW = 22023;
inline constexpr int HVC_CLOSE_TAB = 22024;
inline constexpr int HVC_SHOW_VIEW_INFO = 30009;

// The location code of the start view (the full-screen interface's start menu) and of its
// current menu.
inline constexpr int kLocationStartMenu = 1;
inline constexpr int kLocationCurrentMenu = 11;
// Presses of the full-screen command this close together walk on through one cycle.
inline constexpr uint64_t kFullScreenCycleMs = 2500;
// The update masks of a refresh, with and without its flag.
inline constexpr intptr_t kRefreshMaskFlagged = 0x7fffff3f;
inline constexpr intptr_t kRefreshMaskPlain = 0x7fffffbf;

// The link of the web-information command: the address, then "&command=" and the artist,
// album and title, each percent-encoded so that no field can add a parameter of its own.
CWString BuildWebInfoLink(const CWString& strAddress, const CWString& strArtist, const CWString& strAlbum,
                          const CWString& strTitle);
// Every UTF-8 byte outside the unreserved characters (letters, digits, "-._~") as "%XX".
CWString PercentEncodeComponent(const CWString& strText);

class CHVGeneralCommandHandler final : public CHVCommandHandler {
public:
    // Null: the program's services.
    explicit CHVGeneralCommandHandler(IHVGeneralCommandServices* pServices = nullptr);

    LRESULT HandleCommand(int nCode, intptr_t nParam) override;

    // The full-screen states: 0 none, 1 the interface at its start, 2 the interface with
    // opened levels, 3 the display view.
    int GetFullScreenState();
    void ToggleFullScreen(intptr_t nParam);
    void TogglePartyMode();
    // 1 (the Tools menu's item): on, or off when it is on; 0 (the tray's close): off. Switched
    // on, it says what it does and how to stop.
    void SwitchServerMode(intptr_t nParam);
    void ShowLocation(int nLocation);
    void GoHome();
    LRESULT CanStepHistory(int nDirection);
    LRESULT GoBack(int nSteps);
    LRESULT GoForward(int nSteps);
    void RefreshAll(intptr_t nFlag);
    void ShowAccessControl();
    void ShowWebInfo();

private:
    LRESULT AnswerQuery(int nCode, intptr_t nParam);
    LRESULT RunCommand(int nCode, intptr_t nParam);
    LRESULT StepHistory(int nCode, int nSteps);
    void Search(intptr_t nParam);
    void SetDivantaMode(intptr_t nParam);
    LRESULT HandOver(intptr_t nParam);
    void SplitView(intptr_t nParam);
    void CloseTab(intptr_t nParam);
    void ShowSpecialPlaylist(int nPlaylistId);
    // One step of the cycle: true when the target state was reached (the walk stops).
    bool TryFullScreenTarget(int nTarget, int nCurrent, bool bCycleExpired);
    int GetBaseUIMode();

    CThreadChecker m_threadChecker;
    IHVGeneralCommandServices& m_services;
    int m_nReentry = 0;
    uint64_t m_nCycleStartTick = 0;
    std::vector<int> m_anCycle;
};

// Installs the factory's maker of the general handler, and the host that answers a second start.
class ISecondInstanceHost;
void InstallGeneralCommandHandler(ISecondInstanceHost* pHost);
