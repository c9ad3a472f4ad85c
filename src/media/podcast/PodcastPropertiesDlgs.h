#pragma once
// The podcast properties dialogs. CHVPodcastFeedEditPropertiesDlg ("Podcast Feed Properties"):
// a feed's name and address, how many episodes download by themselves and which are kept; it
// makes a new feed when opened without one. CHVPodcastTagPropertiesDlg ("Podcast Tag and File
// Renaming Rules"): a template per field for downloaded episodes, for one feed or for every
// feed. InstallPodcastPropertiesDialogs makes the first the podcast commands' Add/Edit Feed.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "media/podcast/PodcastSettings.h"
#include "platform/afx/Dialog.h"

class CKeywordWnd;
class CPodcast;
class CPodcastFeed;

inline constexpr UINT kPodcastFeedPropertiesDlgId = 700;
inline constexpr UINT kPodcastTagPropertiesDlgId = 704;
inline constexpr int kPodcastUnlimited = 100000000;

// A choice of the Download or Keep list and the setting values it stands for.
struct SPodcastChoice {
    const char16_t* pszText;
    int nEpisodes;
    int nDiskMB = kPodcastUnlimited;
    int nDays = kPodcastUnlimited;
};
const std::vector<SPodcastChoice>& PodcastDownloadChoices();
const std::vector<SPodcastChoice>& PodcastKeepChoices();
// The entry shown for the values: the smallest that holds each of them (a value past the limit,
// or negative, counts as unlimited; so does the episode count when the disk value is past it);
// the first when none does.
int ChoosePodcastEntry(const std::vector<SPodcastChoice>& aChoices, int nEpisodes, int nDiskMB, int nDays);

class CHVPodcastTagPropertiesDlg : public CDialog {
public:
    // pFeed null: the podcast-wide rules (bPodcastWide).
    CHVPodcastTagPropertiesDlg(CPodcastTagSettings& rules, CPodcast& podcast, CPodcastFeed* pFeed,
                               CWnd* pParent = nullptr);
    ~CHVPodcastTagPropertiesDlg() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;

    // The text a field's control shows: its rule, for a feed the podcast-wide one where the
    // feed has none, "<DEFAULT>" where no rule is set; restoring shows the podcast-wide rule.
    CWString ShownRule(const CWString& strField, bool bRestore) const;
    // The field's control (for tests); null before the dialog is made.
    CKeywordWnd* GetFieldControl(int nIndex) const;

private:
    void ShowRules(bool bRestore);

    CPodcastTagSettings& m_rules;
    CPodcast& m_podcast;
    CPodcastFeed* m_pFeed;
    std::vector<std::unique_ptr<CKeywordWnd>> m_aspFields;
};

class CHVPodcastFeedEditPropertiesDlg : public CDialog {
public:
    // spFeed null: a new feed with the name and address given.
    CHVPodcastFeedEditPropertiesDlg(CPodcast& podcast, std::shared_ptr<CPodcastFeed> spFeed, const CWString& strName,
                                    const CWString& strUrl, CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;

    // The first check the name and address fail (its message), empty when they pass.
    CWString CheckEntries(const CWString& strName, const CWString& strUrl) const;
    // The name OK takes: the one typed, else the title of the feed at the address.
    static CWString EntryName(const CWString& strName, const CWString& strUrl);
    // Stores the entries in the feed (made and added when new); the feed.
    std::shared_ptr<CPodcastFeed> Apply(const CWString& strName, const CWString& strUrl, int nDownloadEntry,
                                        int nKeepEntry);
    int GetInitialDownloadEntry() const { return m_nDownloadEntry; }
    int GetInitialKeepEntry() const { return m_nKeepEntry; }
    CPodcastTagSettings& GetWorkingRules() { return m_rules; }

private:
    CPodcast& m_podcast;
    std::shared_ptr<CPodcastFeed> m_spFeed;
    CWString m_strName;
    CWString m_strUrl;
    CPodcastTagSettings m_rules;
    int m_nDownloadEntry = 0;
    int m_nKeepEntry = 0;
};

void InstallPodcastPropertiesDialogs();
