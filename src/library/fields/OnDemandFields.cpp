// Fields outside the stock table that a library gets only when something needs them. They
// merge in the technical mode, so asking again keeps what the user changed.

#include <iterator>

#include "library/fields/FieldArray.h"
#include "library/fields/FieldDefinitionRow.h"
#include "library/fields/LibraryField.h"
#include "system/modules/FieldNames.h"

namespace {

// clang-format off
constexpr SFieldDefinitionRow kPodcastFields[] = {
    {kFieldFeedURL, TypeString, 0x1f, u"", false, true, EditCannotEdit, true},
    {kFieldEpisodeURL, TypeString, 0x1f, u"", false, true, EditCannotEdit, true},
};

// These rows carry just the audio bit (0x1, FlagAudio), while the podcast rows above carry all
// five media bits (0x1f, FlagAllMedia). A keyword text may hold several keywords parted by ";":
// "bios=;bio=" makes two.
constexpr SFieldDefinitionRow kTaggingFields[] = {
    {kFieldTempo, TypeString, 0x1, u"tempo=", false, true, EditStandard, false},
    {kFieldMood, TypeString, 0x1, u"mood=", false, true, EditStandard, false},
    {kFieldSituation, TypeString, 0x1, u"situation=", false, true, EditStandard, false},
    {kFieldBios, TypeString, 0x1, u"bios=;bio=", false, true, EditLargeValue, false},
    {kFieldPreference, TypeString, 0x1, u"preference=", false, true, EditStandard, false},
};
// clang-format on

constexpr const char16_t* kCustomFieldNames[] = {kFieldCustom1, kFieldCustom2, kFieldCustom3};

// "Custom 2" searches as "custom2=".
CWString MakeKeyword(const CWString& strName)
{
    CWString strKeyword = strName;
    strKeyword.MakeLower();
    strKeyword.Remove(u' ');
    return strKeyword + u"=";
}

} // namespace

void CFieldArray::AddPodcastFields()
{
    for (const SFieldDefinitionRow& row : kPodcastFields)
        AddField(MakeFieldDefinition(m_pDatabase, row), MergeTechnical, false);
}

void CFieldArray::AddTaggingFields()
{
    for (const SFieldDefinitionRow& row : kTaggingFields)
        AddField(MakeFieldDefinition(m_pDatabase, row), MergeTechnical, false);
}

bool CFieldArray::AddCustomField(int nNumber, const CWString& strDisplayName)
{
    // Numbers count from 1, so 1 to 3 pick a name; 0 or 4 is turned away before the table is
    // indexed.
    if (nNumber < 1 || nNumber > static_cast<int>(std::size(kCustomFieldNames)))
        return false;
    const CWString strName = kCustomFieldNames[nNumber - 1];
    // True means that the field exists, not that it was added: a field already there keeps its own
    // display name and strDisplayName is ignored.
    if (FindField(strName))
        return true;

    // The row takes bare text pointers from GetString(), so strName and strKeyword have to be
    // named locals that live until MakeFieldDefinition has read the row.
    const CWString strKeyword = MakeKeyword(strName);
    const SFieldDefinitionRow row = {strName.GetString(), TypeString, 0x1, strKeyword.GetString(), false, true,
                                     EditStandard,        false};
    CLibraryField* pDefinition = MakeFieldDefinition(m_pDatabase, row);
    // Without a display name the field shows its own name. The plural is left empty, which
    // FillEmptyDisplayNames turns into the plural of the display name.
    pDefinition->SetDisplayNames(strDisplayName.IsEmpty() ? strName : strDisplayName, CWString());
    AddField(pDefinition, MergeTechnical, false);
    return true;
}
