// "playlistx.zrd" of a library copied from elsewhere, loaded without the tools module (the
// string service and translation are missing then, as in a program that has not loaded it).

#include "library/LibraryFuzz.h"
#include "library/organise/PlaylistsDB.h"

// Saves a small playlist tree as the seed, then loads each input as a playlist file and collects
// the playlist paths from the result. The result of the load is not checked, so the paths are also
// gathered after a load that failed or stopped early. Both functions declare the library before
// the playlists that take its pointer, so the playlists are destroyed first.
std::vector<std::string> MakeFuzzSeeds()
{
    fuzz::PrepareProcess(fuzz::ETools::Without);
    const std::string strPath = fuzz::ScratchPath("seed playlistx.zrd");
    std::unique_ptr<HVDB> spDatabase = fuzz::MakeEmptyLibrary();
    {
        // The block destroys the playlists before the saved file is read as the seed.
        CPlaylistsExDB playlists(spDatabase.get());
        (void)playlists.Load(CWString::FromUtf8(fuzz::ScratchPath("missing.zrd")));
        (void)playlists.CreatePlaylistByPath(u"Mixes", PLAYLIST_KIND_GROUP, 0, true, false, nullptr, 0, false);
        (void)playlists.CreatePlaylistByPath(u"Mixes\\Evening", PLAYLIST_KIND_PLAYLIST, 0, true, false, nullptr, 0,
                                             false);
        (void)playlists.CreatePlaylistByPath(u"Recent", PLAYLIST_KIND_SMARTLIST, 0, true, false, nullptr, 0, false);
        (void)playlists.Save(CWString::FromUtf8(strPath), true);
    }
    return {fuzz::ReadFile(strPath)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    fuzz::PrepareProcess(fuzz::ETools::Without);
    if (nSize > 65536)
        return 0;
    const std::string strPath = fuzz::WriteScratchFile("playlistx.zrd", pData, nSize);
    std::error_code error;
    // A file of this name left by an earlier input is removed, so each load starts without one.
    std::filesystem::remove(strPath + ".damaged", error);
    std::unique_ptr<HVDB> spDatabase = fuzz::MakeEmptyLibrary();
    CPlaylistsExDB playlists(spDatabase.get());
    (void)playlists.Load(CWString::FromUtf8(strPath));
    CWStringArray aPaths;
    CDynArray<int> anIDs;
    playlists.GetPlaylistPaths(aPaths, true, true, true, anIDs);
    return 0;
}
