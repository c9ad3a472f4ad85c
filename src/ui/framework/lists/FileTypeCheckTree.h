#pragma once
// VXFileTypeTree: the known file types as a two-level check tree, one group per media type
// ("Audio", "Image", "Video", "Data", "Playlists", "Other") with one child per file-type
// entry ("MPEG Audio (mp3,mp2)"). Owners read back the ticked extensions; on the
// file-associations page the ticks show which types are associated with the program.
//
// Rulings:
// - The file types come from an IVXFileTypeSource; the default one reads the program's
//   association table (FileAssociations.h) and the desktop's defaults (DesktopAssociations.h).
// - The entries that the installed input handlers support are those of the media types 1-5
//   (the media file types the readers open); "Other" entries are never supported, so that
//   group shows only when supported-only is switched off.
// Thread: the UI thread.

#include <memory>

#include "core/WStringArray.h"
#include "ui/framework/lists/ReportCtrl.h"

// The three questions the tree asks about file types.
class IVXFileTypeSource {
public:
    virtual ~IVXFileTypeSource() = default;
    // Called before a fill or a refresh of the ticks, so answers reflect the current state.
    virtual void Reload() {}
    // The entry texts of a media type 1..6.
    virtual CWStringArray GetEntriesOfMediaType(int nMediaType) = 0;
    // The entry texts that the installed input handlers read.
    virtual CWStringArray GetSupportedEntries() = 0;
    virtual bool IsExtensionAssociated(const CWString& strExtension) = 0;
};

// The program's table and the desktop's current defaults.
std::unique_ptr<IVXFileTypeSource> MakeDefaultFileTypeSource(const CWString& strContext);

class VXFileTypeTree : public VXReportCtrl {
public:
    VXFileTypeTree();
    ~VXFileTypeTree() override;
    const char* GetTypeName() const override { return "VXFileTypeTree"; }

    // Replaces the source (null restores the default); refill afterwards.
    void SetSource(std::unique_ptr<IVXFileTypeSource> spSource);
    IVXFileTypeSource& GetSource() { return *m_spSource; }

    int FillItems() override;
    int AddGroup(int nMediaType, const CWString& strCaption);
    void RefreshAssociationTicks();
    // The extensions of the ticked (or grey) entries, duplicates removed ignoring case;
    // bAllTicked ends 0 when any entry is not ticked.
    int GetTickedExtensions(CWStringArray& aExtensions, int& bAllTicked);

    int OnItemClick(VXViewItem* pItem, VXPoint pt) override;
    int GetItemCheck(VXViewItem* pItem, int& bAggregate) override;

    bool IsEntryItem(const VXViewItem* pItem) const;
    const CWStringArray& GetGroupCaptions() const { return m_aGroupCaptions; }

    CWString m_strContext;
    // Ticks come from the current associations instead of the selected extensions.
    int m_bAssociationMode = 1;
    // Only the entries that the installed input handlers read are shown.
    int m_bSupportedOnly = 1;
    CWStringArray m_aSelectedExtensions;
    CWStringArray m_aExcludedExtensions;

private:
    bool AnyAssociated(const CWStringArray& aExtensions);

    std::unique_ptr<IVXFileTypeSource> m_spSource;
    CWStringArray m_aGroupCaptions;
};

// The file associations page knows its tree by this name.
using CMediaTypeTreeCtrl = VXFileTypeTree;
