#pragma once
// CRoduravadPropertiesDlg: "Roduravad Properties", a playlist's broadcast description: its
// site address, an image and its audience (the shares of men and women and of eight age
// ranges), kept as the playlist's properties ("URL", "Image", "Sex Male", "Sex Female",
// "Age 0" .. "Age 7", shares as fractions). Shares are entered as percentages; a group that
// does not add up to 100 (or 0) is normalised to 100 after the user agreed.
// Thread: the UI thread.

#include "core/WString.h"
#include "library/organise/Playlist.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kRoduravadPropertiesDlgId = 706;
inline constexpr int kAudienceAgeRanges = 8;

struct SAudienceShares {
    double dMale = 0.0;
    double dFemale = 0.0;
    double adAge[kAudienceAgeRanges] = {};
};

// Normalises each group that adds up to neither 100 nor 0 to 100, in place; the text tells
// what changed (empty when nothing did).
CWString NormalizeAudienceShares(SAudienceShares& shares);

class CRoduravadPropertiesDlg : public CDialog {
public:
    explicit CRoduravadPropertiesDlg(int nPlaylistId, CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    // False without such a playlist (the dialog is not shown then).
    bool HasPlaylist() const { return static_cast<bool>(m_spPlaylist); }
    // The shares as the edits hold them (percentages).
    SAudienceShares ReadShares() const;
    // Stores the shares (percentages) and the texts in the playlist's properties.
    void StoreProperties(const SAudienceShares& shares, const CWString& strUrl, const CWString& strImage);

private:
    CRefPtr<CPlaylistEx> m_spPlaylist;
};
