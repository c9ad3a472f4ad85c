#pragma once
// The service column kinds of the file list: cells that show what a service keeps about a file
// rather than a library field. "Rip Checkbox" (the disc track list's rip selection), "Burn
// Information" (the burn queue's name, path or disc number), "List Status" (the owner list's
// status text) and "Episode Status" (the podcasting engine's episode status, action and tip).
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "ui/framework/filelist/FileListColumnTypes.h"

// The disc track list a rip column belongs to (the CD view implements it).
class IRipTrackList {
public:
    virtual ~IRipTrackList() = default;
    // Whether the list's drive is being ripped.
    virtual bool IsRipping() = 0;
    // Flips (nState -1) the rip selection of the rows; refuses with a message while ripping.
    virtual void ToggleRipSelection(const std::vector<int>& anRows, int nState) = 0;
};

inline constexpr const char16_t* kRipColumnName = u"Rip (!$#@)";
inline constexpr const char16_t* kRipExcludeProperty = u"Exclude From Rip (!$#@)";
inline constexpr const char16_t* kBurnQueueName = u"Queue Name (!$#@)";
inline constexpr const char16_t* kBurnQueuePath = u"Queue Path (!$#@)";
inline constexpr const char16_t* kBurnDiscNumber = u"Disc Number (!$#@)";
inline constexpr const char16_t* kEpisodeStatusName = u"Episode Status";

// A file-property column of property type 2 named "Rip (!$#@)"; the value operations are the
// property column's.
class CRipCheckboxColumn final : public CListCellColumn {
public:
    CRipCheckboxColumn(HVDB* pDatabase, IRipTrackList* pTrackList);
    ~CRipCheckboxColumn() override;

    void GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode) override;
    int SetValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, SMediaInfoEntry* pEntry) override;
    bool IsPropertyColumn(const CWString& strName) const override;
    CWString GetKindName() const override { return u"Rip Checkbox"; }
    std::unique_ptr<CFileColumn> Clone() const override;
    int PrepareCell(VXListCellInfo& info, CMediaFile* pFile) override;
    int OnCellButtonDown(VXListCellInfo& info) override;

private:
    IRipTrackList* m_pTrackList;
    std::unique_ptr<CFileColumn> m_spProperty;
};

// The rip and burn list knows its check column by this name.
using CRipCheckColumn = CRipCheckboxColumn;

class CBurnInfoColumn final : public CListCellColumn {
public:
    CBurnInfoColumn(HVDB* pDatabase, IRipTrackList* pTrackList, const CWString& strDisplayName,
                    const CWString& strName);

    void GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode) override;
    int SetValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, SMediaInfoEntry* pEntry) override;
    CWString GetKindName() const override { return u"Burn Information"; }
    std::unique_ptr<CFileColumn> Clone() const override;

private:
    IRipTrackList* m_pTrackList;
};

class CListStatusColumn final : public CListCellColumn {
public:
    CListStatusColumn(HVDB* pDatabase, const CWString& strName, const CWString& strDisplayName);

    void GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode) override;
    CWString GetKindName() const override { return u"List Status"; }
    std::unique_ptr<CFileColumn> Clone() const override;
};

class CEpisodeStatusColumn final : public CListCellColumn {
public:
    explicit CEpisodeStatusColumn(HVDB* pDatabase);

    bool LoadFromString(const CWString& strText) override;
    void GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode) override;
    CWString GetKindName() const override { return u"Episode Status"; }
    std::unique_ptr<CFileColumn> Clone() const override;
    int PrepareCell(VXListCellInfo& info, CMediaFile* pFile) override;
    int OnCellClick(VXListCellInfo& info) override;
    int GetCellTooltip(CWString& strText, CMediaFile* pFile) override;
};
