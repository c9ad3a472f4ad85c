/*
 * Stands in for the program that the send-to executor talks to, so a test can set the surroundings
 * and then read what was asked of them. The plain fields are the inputs (zones, double-click
 * setting, current index, burner, playlists, devices), and the vectors and counters collect the
 * calls in the order they came. Nothing is cleared between sends, so a test that counts calls has
 * to assign a new recorder first. MakeKeyList supplies the files, with no library needed.
 */
#pragma once
// A recording stand-in for the program around the send-to executor: zones 0 and 1 (0 current),
// playlists by ID, handhelds by key, and every call written down.

#include <map>
#include <string>
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "ui/main/commands/SendToInfo.h"
#include "ui/main/commands/SendToServices.h"
#include "ui/main/transfer/TransferData.h"

namespace sendto_test {

// The keys are copied out of the file list, so the record stays valid after the caller's list has
// changed or gone.
struct SPlayCall {
    int nZone;
    std::vector<int> anKeys;
    SSendToPlay play;
};

// Calls that report a result mostly answer with success, so a refusal comes from the settable
// fields: a zone out of range, a playlist or device not in its map, or no burner.
class CRecordingSendToServices : public ISendToServices {
public:
    CWString GetPlayingNowTerm() override { return u"Playing Now"; }
    CWString GetProgramName() override { return u"Halvora"; }
    int GetDoubleClickAction() override { return m_nDoubleClick; }

    int GetCurrentZoneIndex() override { return 0; }
    // -1 stands for no particular zone and is accepted; otherwise the range is 0 to m_nZones - 1,
    // so with two zones 2 is already refused.
    bool ZoneExists(int nZone) override { return nZone == -1 || (nZone >= 0 && nZone < m_nZones); }
    CWString GetZoneName(int nZone) override { return CWString::FormatNew(u"Zone %d", nZone); }
    void PlayFiles(int nZone, const CMediaInfoArray& files, const SSendToPlay& play) override
    {
        std::vector<int> anKeys;
        for (int i = 0; i < files.GetCount(); ++i)
            anKeys.push_back(files.GetKeyAt(i));
        m_aPlays.push_back({nZone, anKeys, play});
    }
    void PlayCurrentPlaylistAt(int nZone, int nIndex) override { m_aJumps.emplace_back(nZone, nIndex); }
    void PlayAsRadio(int nZone, const CMediaInfoArray&) override { m_anRadioZones.push_back(nZone); }
    // One index serves every zone; the zone asked for is ignored.
    int GetCurrentPlaylistIndex(int) override { return m_nCurrentIndex; }
    // Adds up over several calls, and reports every file as removed whether or not it was in a
    // list.
    int RemoveFromCurrentPlaylist(int, const CMediaInfoArray& files) override
    {
        m_nRemoved += files.GetCount();
        return files.GetCount();
    }

    LRESULT SendCommand(const HVCommand& command) override
    {
        m_aSent.push_back(command);
        return 1;
    }
    BOOL PostCommand(const HVCommand& command) override
    {
        m_aPosted.push_back(command);
        return TRUE;
    }
    void SendToMainFrame(int nCode, intptr_t nParam) override { m_aFrame.emplace_back(nCode, nParam); }
    void ShowMessage(const CWString& strText, const CWString&) override { m_astrMessages.push_back(strText); }

    bool PlaylistExists(int nId) override { return m_mapPlaylists.count(nId) != 0; }
    // The check comes first because operator[] on a map inserts a missing key. Without it, asking
    // for the name of an unknown playlist would make that playlist exist from then on.
    CWString GetPlaylistName(int nId) override { return PlaylistExists(nId) ? m_mapPlaylists[nId] : CWString(); }
    // The playlist is entered in the map before its ID is returned, so PlaylistExists is true for
    // it at once. The first call gives 500, the next 501.
    int CreatePlaylist() override
    {
        m_mapPlaylists[m_nNextPlaylist] = u"New Playlist";
        return m_nNextPlaylist++;
    }
    // Keeps the ID and the number of files, not the files themselves, and does not check that the
    // playlist exists.
    int AddToPlaylist(int nId, const CMediaInfoArray& files, const CSendToInfo&) override
    {
        m_aPlaylistAdds.emplace_back(nId, files.GetCount());
        return 1;
    }

    bool HasBurner() override { return m_bBurner; }
    // A transfer without files is noted as 0, which stays distinct from the starting value -1 for
    // a burner that was never called.
    void SendToBurner(CTransferData& data) override
    {
        CMediaInfoArray* pFiles = data.GetFiles();
        m_nBurnerFiles = pFiles ? pFiles->GetCount() : 0;
    }
    // A device that is not in the map counts as Missing, so a test unplugs a device simply by not
    // entering it. The map is keyed by UTF-8 text, so entries are made with plain string literals.
    EDeviceState GetDeviceState(const CWString& strKey) override
    {
        const auto it = m_mapDevices.find(strKey.ToUtf8());
        return it == m_mapDevices.end() ? EDeviceState::Missing : it->second;
    }
    CWString GetDeviceDisplayName(const CWString& strKey) override { return strKey + u" (E:)"; }
    // Takes the source playlist from the transfer data, which lets a test see that it came through
    // from the send-to record.
    void HandleDeviceDrop(const CWString& strKey, CTransferData& data) override
    {
        m_astrDeviceDrops.push_back(strKey);
        m_nDeviceSourcePlaylist = data.m_nSourcePlaylistID;
    }

    void StartProgram(const CWString& strProgram, const std::vector<CWString>& aArguments) override
    {
        m_strProgram = strProgram;
        m_astrArguments = aArguments;
    }
    void EditFile(const CWString& strFile) override { m_astrEdited.push_back(strFile); }
    void ExportToVozover(const CMediaInfoArray&) override { ++m_nVozover; }
    void ShareFiles(EShareTarget eTarget, const CMediaInfoArray&, int) override { m_aShares.push_back(eTarget); }
    void RunExternalTool(const CWString& strName, const CMediaInfoArray&) override { m_astrTools.push_back(strName); }

    // Stores the text form at the moment of the call, so later changes to the caller's record do
    // not show up here.
    void RememberDestination(const CSendToInfo& target) override { m_astrRemembered.push_back(target.Serialize()); }

    int m_nZones = 2;
    int m_nDoubleClick = 1;
    int m_nCurrentIndex = -1;
    bool m_bBurner = true;
    int m_nNextPlaylist = 500;
    // Both maps start empty: a test has to enter each playlist or device it wants found.
    std::map<int, CWString> m_mapPlaylists;
    std::map<std::string, EDeviceState> m_mapDevices;

    std::vector<SPlayCall> m_aPlays;
    std::vector<std::pair<int, int>> m_aJumps;
    std::vector<int> m_anRadioZones;
    int m_nRemoved = 0;
    std::vector<HVCommand> m_aSent;
    std::vector<HVCommand> m_aPosted;
    std::vector<std::pair<int, intptr_t>> m_aFrame;
    std::vector<CWString> m_astrMessages;
    std::vector<std::pair<int, int>> m_aPlaylistAdds;
    int m_nBurnerFiles = -1;
    std::vector<CWString> m_astrDeviceDrops;
    int m_nDeviceSourcePlaylist = 0;
    CWString m_strProgram;
    std::vector<CWString> m_astrArguments;
    std::vector<CWString> m_astrEdited;
    int m_nVozover = 0;
    std::vector<EShareTarget> m_aShares;
    std::vector<CWString> m_astrTools;
    std::vector<CWString> m_astrRemembered;
};

// A list of keys without a library: entry i has key nFirstKey + i and sequence number i + 1.
inline CMediaInfoArray MakeKeyList(int nCount, int nFirstKey = 100)
{
    CMediaInfoArray files;
    // With three entries the keys are 100, 101, 102 and the sequence numbers 1, 2, 3. Numbering
    // from one matters because the executor treats 0 as having no place in Playing Now.
    for (int i = 0; i < nCount; ++i)
        files.Append(nFirstKey + i, static_cast<uint32_t>(i + 1));
    return files;
}

} // namespace sendto_test
