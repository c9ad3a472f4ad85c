#pragma once
// The tools core's recent-commands list (newest first, at most 16): what the user last chose
// from menus that record their choices, each able to run again on a new selection. Items of
// several kinds (a menu command, a library tool, a cover-art action, a send-to destination)
// share one base; keeping the list across runs is the concrete helper's part.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/core/Tool.h"
#include "core/WString.h"

class CMediaInfoArray;

// The item kinds as the stored list numbers them.
enum EMRUItemType : int {
    eMRUCommand = 1,
    eMRULibraryTool = 2,
    eMRUCoverArt = 3,
    eMRUSendTo = 4,
};

class CMRUItem {
public:
    virtual ~CMRUItem() = default;
    virtual int GetType() const = 0;
    // The text the menu shows.
    virtual CWString GetName() = 0;
    // Runs the command again on the files; 1 when it ran.
    virtual int Execute(CMediaInfoArray& files, bool bInPlayingNow) = 0;
    // The item's own text (counted tokens).
    virtual CWString Serialize() const = 0;
    // Whether the command can still run; false drops the item.
    virtual bool IsValid() { return true; }
};

// A menu command: the captions that led to it joined by " > ", and its command.
struct SHVRecentCommand {
    CWString strText;
    int nCode = 0;
    intptr_t nParam = 0;
};

// The command whose parameter becomes the index of the files' current entry.
inline constexpr int kMRUCurrentIndexCommand = 26020;

class CMRUCommandItem final : public CMRUItem {
public:
    explicit CMRUCommandItem(SHVRecentCommand command) : m_command(std::move(command)) {}
    // From the item's text: name, code, parameter.
    explicit CMRUCommandItem(const CWString& strText);

    int GetType() const override { return eMRUCommand; }
    CWString GetName() override { return m_command.strText; }
    int Execute(CMediaInfoArray& files, bool bInPlayingNow) override;
    CWString Serialize() const override;
    const SHVRecentCommand& GetCommand() const { return m_command; }

private:
    SHVRecentCommand m_command;
};

class CMRUCommandHelper : public CHVTool {
public:
    static constexpr size_t c_nMaxEntries = 16;

    virtual void Save() = 0;
    // Reads the stored list again (replacing the one held).
    virtual void Load() {}
    // An item of the same name goes; the new one comes first; only the newest 16 stay.
    void Add(std::unique_ptr<CMRUItem> spItem);
    void Add(SHVRecentCommand command) { Add(std::make_unique<CMRUCommandItem>(std::move(command))); }
    // Drops the items that can no longer run, last first.
    void RemoveInvalid();
    // Drops the empty slots, then saves.
    void Compact();
    // Item i becomes the first; an index outside the list changes nothing.
    void MoveToFront(size_t nIndex);
    const std::vector<std::unique_ptr<CMRUItem>>& GetItems() const { return m_aspItems; }

protected:
    // Appends without the limit (a stored list loads whole).
    void Append(std::unique_ptr<CMRUItem> spItem) { m_aspItems.push_back(std::move(spItem)); }
    void Clear() { m_aspItems.clear(); }

private:
    std::vector<std::unique_ptr<CMRUItem>> m_aspItems;
};
