#pragma once
// CPlayRequest: what every part of the program hands a player zone to play: a file list of
// the current library (its current entry is the start file) with the options that say where
// the files go in the zone's current playlist and how playback starts. Callers build one on
// the stack, hand it to CPlayerZone::PlayFiles and drop it; the zone keeps nothing of it.
// List properties kZoneModeProperty and kZoneModeDataProperty carry a zone mode to the zone.
// Thread: the UI thread.

#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"

class CPlayerZone;

// Insert positions.
inline constexpr int kInsertReplace = -1;
inline constexpr int kInsertAppend = 0x0FFFFFFF;

inline constexpr char16_t kZoneModeProperty[] = u"Player Zone Mode";
inline constexpr char16_t kZoneModeDataProperty[] = u"Player Zone Mode Data";

class CPlayRequest : public CMediaInfoArray {
public:
    // A copy of the list (its current entry too) to go to nInsertPosition.
    CPlayRequest(const CMediaInfoArray& files, int nInsertPosition);
    // The one file (added to the library with the request as the receiving list), replacing
    // the playlist; an empty name gives an empty request.
    explicit CPlayRequest(const CWString& strFileName);
    ~CPlayRequest() override;

    // The start file: the current entry, else the first; -1 for an empty request.
    int GetStartIndex() const;
    CMediaFile* GetStartFile() const;

    // Fills ListPlay: 1 for more than one file whose current entry (if any) is neither
    // "Image" nor "Video", else 0.
    void ComputeListPlay();
    int GetListPlay();

    // Fills an empty request from the current view. True when the zone should play its
    // current playlist instead.
    bool FillRequestFromView();

    int InsertPosition;
    int JumpType = 0;
    int JumpMode = -1;
    int StartPlayback = 0;
    int AllowMixedMedia = 1;
    int NoShuffle = 0;
    int UseViewWhenEmpty = 1;
    int ListPlay = -1;
};

// Builds a request from the list and plays it in the zone; nStartKey (-1: the list's own)
// names the start file, none when the list does not hold it.
void PlayFilesInZone(CPlayerZone* pZone, const CMediaInfoArray& files, int nInsertPosition, bool bNoJump,
                     bool bStartPlayback, bool bAllowMixedMedia, int nStartKey);
// Plays one file by name (an empty name: the current view's files).
void PlayFile(CPlayerZone* pZone, const CWString& strFileName, bool bNoJump, bool bAllowMixedMedia);
// Plays a playlist of the current library (a smartlist runs its search), replacing the list.
void PlayPlaylist(CPlayerZone* pZone, int nPlaylistId);
