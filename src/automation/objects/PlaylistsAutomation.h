#pragma once
// The library's playlists and fields for automation clients: CZNPlaylistsAutomation (a list
// of playlist ids), CZNPlaylistAutomation (one playlist by id, looked up anew on every call),
// CZNFieldsAutomation (the field array) and CZNFieldAutomation (one field by name).
// Thread: the UI thread.

#include <vector>

#include "automation/objects/CmdTarget.h"

class CMediaFile;
class CPlaylistEx;
class CPlaylistsExDB;

inline constexpr IID IID_IZNPlaylistsAutomation = {
    0xD1007EE5, 0x8DBD, 0x408B, {0xA9, 0x91, 0x12, 0xF7, 0x52, 0xB9, 0x71, 0x3F}};
inline constexpr IID IID_IZNPlaylistAutomation = {
    0x019514D4, 0x0444, 0x488A, {0x94, 0x46, 0xC4, 0xEC, 0x17, 0x9D, 0x81, 0x49}};
inline constexpr IID IID_IZNFieldsAutomation = {
    0xDE3219B3, 0xE66F, 0x46BB, {0xAA, 0x62, 0x7D, 0x4F, 0xC0, 0x0F, 0x08, 0x78}};
inline constexpr IID IID_IZNFieldAutomation = {
    0x85A4793D, 0xC751, 0x4A55, {0x99, 0x14, 0x86, 0x81, 0xD6, 0xFC, 0x29, 0xE3}};

// The playlists database of the current library; null without one.
CPlaylistsExDB* GetAutomationPlaylists();

class CZNPlaylistsAutomation final : public CCmdTarget {
public:
    // Every playlist of the library sorted by path, or (with a record) those that hold it.
    explicit CZNPlaylistsAutomation(CMediaFile* pFile = nullptr);
    ~CZNPlaylistsAutomation() override;
    bool GetDispatchIID(IID* pIID) const override;
    const std::vector<int>& GetIds() const { return m_anIds; }

protected:
    const CDispatchMap& GetDispatchMap() const override;

private:
    HRESULT GetNumberPlaylists(CDispatchCall& call);
    HRESULT GetPlaylist(CDispatchCall& call);
    HRESULT CreatePlaylist(CDispatchCall& call);
    HRESULT DeletePlaylist(CDispatchCall& call);
    HRESULT CreateStorePlaylist(CDispatchCall& call);

    std::vector<int> m_anIds;
};

class CZNPlaylistAutomation final : public CCmdTarget {
public:
    explicit CZNPlaylistAutomation(int nId);
    ~CZNPlaylistAutomation() override;
    bool GetDispatchIID(IID* pIID) const override;

protected:
    const CDispatchMap& GetDispatchMap() const override;

private:
    HRESULT GetName(CDispatchCall& call);
    HRESULT PutName(CDispatchCall& call);
    HRESULT GetPath(CDispatchCall& call);
    HRESULT PutPath(CDispatchCall& call);
    HRESULT GetFiles(CDispatchCall& call);
    HRESULT AddFile(CDispatchCall& call);
    HRESULT RemoveFile(CDispatchCall& call);
    HRESULT GetID(CDispatchCall& call);
    HRESULT Get(CDispatchCall& call);
    HRESULT Set(CDispatchCall& call);
    HRESULT SetFiles(CDispatchCall& call);

    // The playlist, looked up anew; null when no playlist has the id.
    CRefPtr<CPlaylistEx> Playlist() const;

    const int m_nId;
};

class CZNFieldsAutomation final : public CCmdTarget {
public:
    bool GetDispatchIID(IID* pIID) const override;

protected:
    const CDispatchMap& GetDispatchMap() const override;

private:
    HRESULT GetNumberFields(CDispatchCall& call);
    HRESULT GetField(CDispatchCall& call);
    HRESULT CreateFieldSimple(CDispatchCall& call);
};

class CZNFieldAutomation final : public CCmdTarget {
public:
    explicit CZNFieldAutomation(const CWString& strName) : m_strName(strName) {}
    bool GetDispatchIID(IID* pIID) const override;

protected:
    const CDispatchMap& GetDispatchMap() const override;

private:
    HRESULT GetName(CDispatchCall& call);
    HRESULT SetHidden(CDispatchCall& call);

    const CWString m_strName;
};
