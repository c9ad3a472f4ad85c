#pragma once
// The two column kinds of the suggestion list that link to the online retailer: "Amazon Link
// URL" shows a small preview image and a "Details" link, "Artist Link URL" the file's artist
// as a link. Both link only files that carry a retailer id (the MP3 one, else the CD one): a
// press on the text opens the product or artist page in the store view, a press on the image
// plays the retailer's preview of that one file.
// Thread: the UI thread.

#include "ui/framework/filelist/FileListColumnTypes.h"

inline constexpr char16_t kLinkColumnMp3Asin[] = u"Amazon MP3 ASIN (!$#@)";
inline constexpr char16_t kLinkColumnCdAsin[] = u"Amazon CD ASIN (!$#@)";
// The retailer's web host; the page paths are its own.
inline constexpr char16_t kLinkColumnRetailerHost[] = u"https://www.amazon.com";
inline constexpr char16_t kLinkColumnStoreName[] = u"Amazon";

// The retailer id of a file: its MP3 id, else its CD id; empty when it has neither.
CWString GetRetailerId(CMediaFile* pFile);

class CRetailerLinkColumn : public CListCellColumn {
public:
    // The text form of a saved column, when given, is loaded.
    CRetailerLinkColumn(HVDB* pDatabase, const CWString& strKindName, const CWString& strHeader,
                        const CWString& strText);

    CWString GetKindName() const override { return m_strName; }
    int PrepareCell(VXListCellInfo& info, CMediaFile* pFile) override;
    int OnCellButtonDown(VXListCellInfo& info) override;

protected:
    // The page of the id on the retailer's host.
    virtual CWString MakeUrl(const CWString& strId) const = 0;
    // Whether the cell shows a value (the link look and the tooltip need one).
    bool HasCellText(CMediaFile* pFile);
};

class CAmazonLinkColumn final : public CRetailerLinkColumn {
public:
    explicit CAmazonLinkColumn(HVDB* pDatabase, const CWString& strText = CWString());

    void GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode) override;
    std::unique_ptr<CFileColumn> Clone() const override;
    int GetCellTooltip(CWString& strText, CMediaFile* pFile) override;

protected:
    CWString MakeUrl(const CWString& strId) const override;
};

class CArtistLinkColumn final : public CRetailerLinkColumn {
public:
    explicit CArtistLinkColumn(HVDB* pDatabase, const CWString& strText = CWString());

    void GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode) override;
    std::unique_ptr<CFileColumn> Clone() const override;
    int GetCellTooltip(CWString& strText, CMediaFile* pFile) override;

protected:
    CWString MakeUrl(const CWString& strId) const override;
};
