/*
 * Fills the column list of a library view from a built-in table picked by location, from the
 * library's field list, or from text the view saved earlier. The makers ask the column factory for
 * one column and may return null; the builders pass that result straight to AppendColumn, which
 * drops nulls, so a column the library cannot supply is left out and the build goes on.
 * LoadForView is a separate path that reads stored text and does not fall back to the built-in
 * tables. The stack flag is read at build time, so changing it affects the next build.
 */
#include "ui/framework/filelist/ViewColumnArray.h"

#include <initializer_list>
#include <span>

#include "core/DynArray.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/HVDB.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/filelist/FileListServices.h"

namespace {

constexpr int kViewColumnsFileStacksOption = 141;
constexpr int kViewColumnsUpgradeVersion = 2;
constexpr uint32_t kViewColumnsAllMedia = 31;
const char16_t* const kViewColumnsProperty = u"Columns";
const char16_t* const kViewColumnsStackIcon = u"Stack Icon";

// One entry of a default table: a field column with its width, or the default image column.
struct SViewColumnsDefault {
    const char16_t* szName; // null: the default image column
    int nWidth;
};

// Order in these tables is the order in which the columns are appended. The width 0 beside a null
// name is never read, because image columns are made without a width.
const SViewColumnsDefault kViewColumnsImages[] = {
    {nullptr, 0},    {u"Name", 151},       {u"Caption", 100}, {u"Places", 100},   {u"People", 100},   {u"Events", 100},
    {u"Genre", 117}, {u"Dimensions", 100}, {u"Date", 100},    {u"File Type", 58}, {u"Filename", 384},
};
const SViewColumnsDefault kViewColumnsVideo[] = {
    {nullptr, 0},   {u"Name", 151},  {u"Artist", 100},  {u"Keywords", 111}, {u"Rating", 83},    {u"Dimensions", 100},
    {u"Date", 100}, {u"Genre", 117}, {u"Duration", 52}, {u"Bitrate", 41},   {u"File Type", 58}, {u"Filename", 384},
};
const SViewColumnsDefault kViewColumnsData[] = {
    {nullptr, 0},       {u"Name", 150}, {u"Artist", 113},   {u"Genre", 117}, {u"File Type", 67},
    {u"File Size", 80}, {u"Date", 100}, {u"Keywords", 100}, {u"Rating", 83}, {u"Filename", 384},
};
const SViewColumnsDefault kViewColumnsFeed[] = {
    {nullptr, 0},    {u"Name", 150},    {u"Date", 65},      {u"Episode Status", 80},
    {u"Rating", 83}, {u"Duration", 65}, {u"File Size", 65}, {u"Episode URL", 384},
};
const SViewColumnsDefault kViewColumnsGeneral[] = {
    {nullptr, 0},     {u"Name", 151},    {u"Artist", 113}, {u"Album", 118},    {u"Rating", 83}, {u"Genre", 117},
    {u"Track #", 47}, {u"Duration", 52}, {u"Bitrate", 41}, {u"File Type", 58}, {u"Date", 65},   {u"Filename", 384},
};

} // namespace

CViewColumnArray::CViewColumnArray(HVDB* pDatabase)
    : CFileColumnArray(pDatabase), m_bFileStacks(GetProductOption(kViewColumnsFileStacksOption))
{
}

// Takes ownership. The null check lets callers pass on a maker's result without looking at it.
void CViewColumnArray::AppendColumn(std::unique_ptr<CFileColumn> spColumn)
{
    if (spColumn)
        InsertColumn(-1, std::move(spColumn), false);
}

std::unique_ptr<CFileColumn> CViewColumnArray::MakeFieldColumn(const CWString& strName, int nWidth, int nLock,
                                                               const CWString& strDisplayName)
{
    CFileColumnFactory* pFactory = m_pDatabase ? m_pDatabase->GetColumnFactory() : nullptr;
    if (!pFactory)
        return nullptr;
    std::unique_ptr<CFileColumn> spColumn = CreateFieldColumnSized(*pFactory, strName, strDisplayName, nWidth, nLock);
    // A field the library does not have gives a column without a name: none.
    if (spColumn && spColumn->GetNameText().IsEmpty())
        return nullptr;
    return spColumn;
}

std::unique_ptr<CFileColumn> CViewColumnArray::MakeImageColumn(const CWString& strName)
{
    CFileColumnFactory* pFactory = m_pDatabase ? m_pDatabase->GetColumnFactory() : nullptr;
    return pFactory ? pFactory->CreateExtraColumn(strName, CWString()) : nullptr;
}

int CViewColumnArray::BuildColumns(const CWString& strLocation, bool bAllColumns, uint32_t nMediaMask)
{
    // Emptied first, because both builders append and a second build would otherwise double the
    // columns.
    RemoveAllColumns();
    if (bAllColumns)
        BuildAllColumns(nMediaMask);
    else
        BuildDefaultColumns(strLocation);
    return 1;
}

void CViewColumnArray::BuildAllColumns(uint32_t nMediaMask)
{
    for (const char16_t* szImage : {u"Small Icon", u"Small Thumbnail", u"Large Thumbnail", kViewColumnsStackIcon,
                                    u"Download Button", u"Buy Button", u"Play Button"}) {
        // The CWString makes this a comparison of the text instead of the two pointers.
        if (CWString(szImage) == kViewColumnsStackIcon && !m_bFileStacks)
            continue;
        AppendColumn(MakeImageColumn(szImage));
    }
    const uint32_t nMask = nMediaMask ? nMediaMask : kViewColumnsAllMedia;
    CFieldArray* pFields = m_pDatabase ? m_pDatabase->GetFieldArray() : nullptr;
    if (pFields) {
        CDynArray<CLibraryField*> aFields;
        pFields->GetFields(aFields, true);
        CFieldArray::SortByDisplayName(aFields);
        for (int i = 0; i < aFields.GetCount(); ++i) {
            const CLibraryField* pField = aFields.GetAt(i);
            if (pField->HasFlag(FlagHidden) || !pField->HasFlag(nMask))
                continue;
            AppendColumn(MakeFieldColumn(pField->m_strName, 100, 0, CWString()));
        }
    }
    // Added by name after the sorted fields, outside the mask test, so it stands last and is tried
    // even when there is no field array.
    AppendColumn(MakeFieldColumn(u"Episode Status", 100, 0, CWString()));
}

void CViewColumnArray::BuildDefaultColumns(const CWString& strLocation)
{
    const bool bImagePlaylist = strLocation == u"Location: Playlist (images)";
    std::span<const SViewColumnsDefault> table = kViewColumnsGeneral;
    // This first value serves the locations that keep the general table. With stacks on, an
    // unlisted location gets the stack icon, while "Location: Playlist" and "Location: Playing
    // Now" get the same table without it. The branches below replace it for their own tables.
    bool bStack = m_bFileStacks && !bImagePlaylist && strLocation != u"Location: Playlist" &&
                  strLocation != u"Location: Playing Now";
    // Image playlists share the image table but not its stack icon: with stacks on, "Media Type:
    // Image" starts with the stack icon, then the thumbnail, then Name at 151, and an image
    // playlist starts with the thumbnail.
    if (strLocation == u"Media Type: Image" || bImagePlaylist) {
        table = kViewColumnsImages;
        bStack = m_bFileStacks && !bImagePlaylist;
    } else if (strLocation == u"Media Type: Video") {
        table = kViewColumnsVideo;
        bStack = m_bFileStacks;
    } else if (strLocation == u"Media Type: Data") {
        table = kViewColumnsData;
        bStack = false;
    } else if (strLocation == u"Location: Feed") {
        table = kViewColumnsFeed;
        bStack = false;
    }
    if (bStack)
        AppendColumn(MakeImageColumn(kViewColumnsStackIcon));
    for (const auto& entry : table) {
        if (!entry.szName)
            AppendColumn(MakeImageColumn(GetDefaultImageColumnName()));
        else
            AppendColumn(MakeFieldColumn(entry.szName, entry.nWidth, 0, CWString()));
    }
}

int CViewColumnArray::LoadForView(IFileListView* pView, const CWString& strKey, bool bStoreDefault)
{
    if (!pView)
        return 0;
    // Starts below the upgrade version, so a text from which the loader reads no version counts as
    // an old one. Versions up to 2 get the image column at index 0, and a text of version 3 is
    // kept as it was saved.
    int nVersion = -1;
    if (LoadFromString(pView->GetProperty(strKey, kViewColumnsProperty), &nVersion)) {
        if (nVersion <= kViewColumnsUpgradeVersion) {
            std::unique_ptr<CFileColumn> spImage = MakeImageColumn(GetDefaultImageColumnName());
            if (spImage)
                InsertColumn(0, std::move(spImage), false);
        }
        return 1;
    }
    const CWString strDefault = pView->GetViewStateDefault(strKey, kViewColumnsProperty);
    if (!LoadFromString(strDefault))
        return 0;
    // Stored only after it has loaded, so a default that cannot be read is not written over the
    // view's property.
    if (bStoreDefault)
        pView->SetProperty(strKey, kViewColumnsProperty, strDefault);
    return 1;
}
