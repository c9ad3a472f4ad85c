#pragma once
// The recent-commands list that the program keeps across runs, under "Properties" as
// "Right Click MRU Items": counted integers 1 (version) and the item count, then per item its
// type and its text as one counted token. A list of another version loads empty; items of an
// unknown type are skipped; items that can no longer run are dropped when it loads and saves.
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "app/core/RecentCommands.h"
#include "app/core/Tools.h"
#include "ui/main/commands/SendToInfo.h"

class ISendToServices;

inline constexpr char16_t kRecentCommandsKey[] = u"Properties";
inline constexpr char16_t kRecentCommandsValue[] = u"Right Click MRU Items";

// What a library tool (type 2) and a cover-art action (type 3) keep: the menu text and the
// action number.
class CMRUActionItem : public CMRUItem {
public:
    CWString GetName() override { return m_strName; }
    CWString Serialize() const override;
    int GetAction() const { return m_nAction; }

protected:
    CMRUActionItem(const CWString& strName, int nAction) : m_strName(strName), m_nAction(nAction) {}
    explicit CMRUActionItem(const CWString& strText);

private:
    CWString m_strName;
    int m_nAction = 0;
};

// Runs an action of the menu section that offers it again on new files; that section installs
// it (it ranks above). Without one such an item runs nothing.
using FRecentActionRunner = std::function<int(int nAction, CMediaInfoArray& files)>;

// A tool of the Library Tools menu section.
class CMRULibraryToolItem final : public CMRUActionItem {
public:
    CMRULibraryToolItem(const CWString& strName, int nAction) : CMRUActionItem(strName, nAction) {}
    explicit CMRULibraryToolItem(const CWString& strText) : CMRUActionItem(strText) {}

    int GetType() const override { return eMRULibraryTool; }
    int Execute(CMediaInfoArray& files, bool bInPlayingNow) override;
    static void SetRunner(FRecentActionRunner fnRunner);
};

// An action of the Cover Art menu section.
class CMRUCoverArtItem final : public CMRUActionItem {
public:
    CMRUCoverArtItem(const CWString& strName, int nAction) : CMRUActionItem(strName, nAction) {}
    explicit CMRUCoverArtItem(const CWString& strText) : CMRUActionItem(strText) {}

    int GetType() const override { return eMRUCoverArt; }
    int Execute(CMediaInfoArray& files, bool bInPlayingNow) override;
    static void SetRunner(FRecentActionRunner fnRunner);
};

// A send-to destination.
class CMRUSendToItem final : public CMRUItem {
public:
    CMRUSendToItem(ISendToServices& services, const CSendToInfo& target) : m_services(services), m_target(target) {}

    int GetType() const override { return eMRUSendTo; }
    CWString GetName() override { return m_target.GetDisplayName(m_services, false); }
    // Sends the files (with no current entry) to the destination.
    int Execute(CMediaInfoArray& files, bool bInPlayingNow) override;
    CWString Serialize() const override { return m_target.Serialize(); }
    // A destination that may come back (an unplugged device) stays; one that is gone goes.
    bool IsValid() override;
    const CSendToInfo& GetTarget() const { return m_target; }

private:
    ISendToServices& m_services;
    CSendToInfo m_target;
};

class CRecentCommandsHelper final : public CMRUCommandHelper {
public:
    explicit CRecentCommandsHelper(ISendToServices& services);

    // Reads the stored list (replacing the one held).
    void Load() override;
    // Drops invalid items and writes the list.
    void Save() override;

    // The stored form of the list, and the list from it.
    CWString SaveToText();
    void LoadFromText(const CWString& strText);

private:
    std::unique_ptr<CMRUItem> MakeItem(int nType, const CWString& strText);

    ISendToServices& m_services;
};

// Registers the tools core's creator of the list, which loads it (start-up).
void InstallRecentCommandsHelper();
