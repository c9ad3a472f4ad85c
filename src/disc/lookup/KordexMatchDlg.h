#pragma once
// The choice among the albums Kordex matched to a disc ("Kordex Matches"). The candidates of the
// disc's tracks are grouped by album and artist (without case) in the service's order of
// preference; the chosen album names each track from its own candidate of that album, or from
// its first candidate when it has none of it.
// Thread: the UI thread.

#include <functional>
#include <vector>

#include "core/WStringArray.h"
#include "disc/lookup/Kordex.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kKordexMatchDlgId = 389;
inline constexpr int kKordexMatchListId = 1418;

// The albums among the candidates, in order of first appearance.
std::vector<KordexTrackInfo> GetKordexAlbumChoices(const KordexMatches& matches);
// The track's candidate of the album (null: its first); null without candidates.
const KordexTrackInfo* PickKordexCandidate(const std::vector<KordexTrackInfo>& aCandidates,
                                           const KordexTrackInfo* pAlbum);
// "Artist - Album (Year)"; without a year "Artist - Album".
CWString FormatKordexAlbumChoice(const KordexTrackInfo& album);

// Asks which album the tracks take: its index, -1 when cancelled. The dialog unless a test
// installs its answers.
using KordexMatchChooser = std::function<int(const std::vector<KordexTrackInfo>& aAlbums)>;
void SetKordexMatchChooser(KordexMatchChooser fnChoose);
int ChooseKordexMatch(const std::vector<KordexTrackInfo>& aAlbums);

class CKordexMatchDlg : public CDialog {
public:
    explicit CKordexMatchDlg(const std::vector<KordexTrackInfo>& aAlbums, CWnd* pParentWnd = nullptr);

    // The chosen album's index; the first until OK reads the list.
    int GetChoice() const { return m_nChoice; }

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CWStringArray m_astrAlbums;
    int m_nChoice = 0;
};
