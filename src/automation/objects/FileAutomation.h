#pragma once
// CZNFileAutomation: one library file for automation clients: typed properties for the
// common fields, any field by name, display forms, statistics, the album, deletion. It holds
// the key only: every member looks the record up anew and behaves as for no record when the
// key is -1 or the file left the library meanwhile.
// Thread: the UI thread.

#include "automation/objects/CmdTarget.h"

class CMediaFile;

inline constexpr IID IID_IZNFileAutomation = {
    0x4B6603ED, 0xF6D4, 0x4CFC, {0xBD, 0xE8, 0x0E, 0xD6, 0x76, 0xE5, 0xD8, 0x14}};

// The integer reading of a field's text: leading blanks, an optional sign, digits up to the
// first other character, clamped to the 32-bit range.
LONG ClampedDecimal(const CWString& strText);

class CZNFileAutomation final : public CCmdTarget {
public:
    explicit CZNFileAutomation(int nKey);

    int GetKey() const { return m_nKey; }
    bool GetDispatchIID(IID* pIID) const override;

protected:
    const CDispatchMap& GetDispatchMap() const override;

private:
    template <int nField>
    HRESULT GetField(CDispatchCall& call);
    template <int nField>
    HRESULT PutField(CDispatchCall& call);
    HRESULT GetFilename(CDispatchCall& call);
    HRESULT PutYear(CDispatchCall& call);
    HRESULT GetAlbumArtist(CDispatchCall& call);
    HRESULT GetPlaylists(CDispatchCall& call);
    HRESULT GetImageFile(CDispatchCall& call);
    HRESULT SetImageFile(CDispatchCall& call);
    HRESULT GetFormattedFileSize(CDispatchCall& call);
    HRESULT GetFormattedFileDate(CDispatchCall& call);
    HRESULT GetFormattedDuration(CDispatchCall& call);
    HRESULT GetFormattedLastPlayed(CDispatchCall& call);
    HRESULT SaveToTag(CDispatchCall& call);
    HRESULT Get(CDispatchCall& call);
    HRESULT Set(CDispatchCall& call);
    HRESULT GetAlbumFiles(CDispatchCall& call);
    HRESULT GetKeyMember(CDispatchCall& call);
    HRESULT DeleteFile(CDispatchCall& call);
    HRESULT RotateImage(CDispatchCall& call);
    HRESULT GetFilledTemplate(CDispatchCall& call);
    HRESULT SilentDeleteFile(CDispatchCall& call);
    HRESULT UpdatePlaybackStats(CDispatchCall& call);
    HRESULT SaveInfoToExternalFile(CDispatchCall& call);
    HRESULT UpdateFromFile(CDispatchCall& call);
    HRESULT UpdateDBLocation(CDispatchCall& call);
    HRESULT SetNoDirty(CDispatchCall& call);
    HRESULT GetFilenameEx(CDispatchCall& call);

    // The record, looked up anew; null for none.
    CMediaFile* Record() const;
    HRESULT Formatted(CDispatchCall& call, const char16_t* pszField);
    HRESULT SetWithMarking(CDispatchCall& call, bool bMarkChanged);
    bool Delete(int nMode);

    int m_nKey;
};
