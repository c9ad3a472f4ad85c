#pragma once
// The scheduler's own task actions: "Play" plays all of the library, a playlist or a search
// in a zone; "Command Line" runs a program with its arguments split into an argument vector
// (never through a shell), at a lower priority than ours. Both start and are done: they have
// no duration.
// Thread: the UI thread.

#include "dialogs/scheduler/SchedulerTask.h"

inline constexpr char16_t kPlayType[] = u"Play: Type";
inline constexpr char16_t kPlayPlaylistId[] = u"Play: Playlist ID";
inline constexpr char16_t kPlaySearch[] = u"Play: Search";
inline constexpr char16_t kPlayShuffleFiles[] = u"Play: Shuffle Files";
inline constexpr char16_t kPlayZoneIndex[] = u"Play: Zone Index";
inline constexpr char16_t kCommandLineProgram[] = u"Command Line: Program";
inline constexpr char16_t kCommandLineArguments[] = u"Command Line: Arguments";
inline constexpr char16_t kCommandLineDescription[] = u"Command Line: Description";
inline constexpr char16_t kRecordStreamName[] = u"Record Stream: Name";
inline constexpr char16_t kRecordStreamUrl[] = u"Record Stream: URL";
inline constexpr char16_t kRecordStreamPlayCommand[] = u"Record Stream: Play Command";

class CPlayTaskAction final : public CSchedulerTaskAction {
public:
    using CSchedulerTaskAction::CSchedulerTaskAction;
    int Start() override;
    CWString GetDefault(const CWString& strName) const override;
    CWString GetDescription() const override { return u"Play"; }
};

class CCommandLineTaskAction final : public CSchedulerTaskAction {
public:
    using CSchedulerTaskAction::CSchedulerTaskAction;
    int Start() override;
    CWString GetDefault(const CWString& strName) const override;
    CWString GetDescription() const override;
};

// Puts the two actions into the table of task types.
void InstallTaskActions();
