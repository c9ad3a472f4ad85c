#pragma once
// CLibraryField: one named field of a library: its data type, edit rules, flags, display
// texts and units. It holds no values: those live in its column store (CDataHolder), made on
// first use; a calculated field computes them from its expression.
// Thread: under the library's database lock, or while nobody else uses the library.

#include <cstdint>
#include <memory>

#include "core/Forward.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"

// Data types.
enum EFieldDataType : int {
    TypeString = 0,
    TypeInteger = 1,
    TypeDecimal = 2,
    TypeTimestamp = 3,
    TypeDuration = 4,
    TypeFileSize = 5,
    TypePath = 6,
    TypePercentage = 7,
    TypeReserved8 = 8,
    TypeReserved9 = 9,
    TypeImageFile = 10,
    TypeList = 11,
    TypeDate = 12,
};

// Edit types.
enum EFieldEditType : int {
    EditStandard = 0,
    EditClearOnly = 1,
    EditLargeValue = 2,
    EditCannotEdit = 3,
    EditFilename = 4,
    EditFiveStars = 5,
};

// Flags: media-type bits and behaviour bits.
inline constexpr uint32_t FlagAudio = 0x1;
inline constexpr uint32_t FlagImage = 0x2;
inline constexpr uint32_t FlagVideo = 0x4;
inline constexpr uint32_t FlagData = 0x8;
inline constexpr uint32_t FlagTV = 0x10;
inline constexpr uint32_t FlagAllMedia = 0x1F;
inline constexpr uint32_t FlagHidden = 0x10000;
inline constexpr uint32_t FlagFileProperty = 0x20000;
inline constexpr uint32_t FlagStoreField = 0x40000;
inline constexpr uint32_t FlagFileDate = 0x80000;
inline constexpr uint32_t FlagPerFile = 0x100000;

// Options of FormatValue: the low byte 1 asks for the display text.
inline constexpr int OptionDisplay = 0x1;
inline constexpr int OptionWithUnits = 0x200;
inline constexpr int OptionAverage = 0x400;
inline constexpr int OptionTotal = 0x800;

// Value kinds shared with expressions and sorting.
enum EValueKind : int {
    ValueKindText = 1,
    ValueKindNumber = 2,
    ValueKindPath = 5,
    ValueKindDisc = 6,
    ValueKindMonth = 7,
    ValueKindList = 8,
};

// Whether values of the data type are numbers.
bool IsNumericDataType(int nDataType);
// Whether values of the kind compare as numbers (numbers and disc numbers).
bool IsNumberValueKind(int nValueKind);
// The kind the string service compares by (eValueKindNumber or eValueKindText).
int ToHelperValueKind(int nValueKind);

class CLibraryField {
public:
    explicit CLibraryField(HVDB* pDatabase);
    // A definition: keywords are one text split at each ";" (an empty text gives none).
    CLibraryField(HVDB* pDatabase, const CWString& strName, int nDataType, uint32_t nFlags,
                  const CWString& strSearchKeywords, bool bDefaultSearch, bool bSavedInTag, int nEditType, bool bStock,
                  const CWString& strEmptyText, const CWString& strDefaultValue, const CWString& strAcceptableValues,
                  bool bCalculated, const CWString& strExpression, bool bAlbumInfo);
    CLibraryField(const CLibraryField& other);
    CLibraryField& operator=(const CLibraryField&) = delete;
    ~CLibraryField();

    // ---- The FIELDS entry
    void Save(CMediaFileIOSave& stream) const;
    // Throws CFileException for a damaged entry (as the stream does when it runs out).
    void Load(CMediaFileIOLoad& stream, int nSectionVersion);
    // An empty display name becomes the name and an empty plural the display name's plural,
    // as a load would make them: a table's fields hold them from the start.
    void FillEmptyDisplayNames();

    // ---- Definition
    void SetDisplayNames(const CWString& strDisplay, const CWString& strPlural);
    void SetUnits(bool bShowUnits, const CWString& strPrefix, const CWString& strSingular, const CWString& strPlural,
                  const CWString& strUnitName, bool bUnitsWhenEmpty);
    // Copies the definition, then destroys the column store (saving it) and the expression.
    void CopyFrom(const CLibraryField& definition);
    void UpdateDerived();

    bool CanEdit(bool bClearing) const;
    // The display conversion of one stored value (options: OptionDisplay | ...).
    void FormatValue(CWString& strText, int nOptions) const;
    int GetValueKind(bool bDiscKindWanted) const;
    CWString GetDisplayName(bool bTranslate) const;
    // The field's name through the translation.
    CWString GetTranslatedName() const;
    CWString GetPluralDisplayName(bool bTranslate) const;
    // "Unknown %s" with the display name; IsUnknownValueText matches either form exactly.
    CWString GetUnknownValueText(bool bTranslate) const;
    bool IsUnknownValueText(const CWString& strText) const;

    // The compiled expression of a calculated field, compiled on first use and again after
    // the expression text changed; null for other fields.
    CExpression* GetExpression() const;
    // The column store, made on first use.
    CDataHolder* GetDataHolder();
    CDataHolder* GetLoadedDataHolder() const { return m_pDataHolder.get(); }
    // Destroys the store: with bSave it saves first.
    void DestroyDataHolder(bool bSave);

    // ---- Value choices (ValueChoices.cpp)
    // Empties aOut, then appends the values of the list's files that setSeen does not hold
    // yet (adding them to it), stopping once aOut holds more than nLimit (> 0); then the
    // acceptable values not seen yet. False for a null list.
    bool CollectValues(const CMediaInfoArray* pList, CWStringArray& aOut, CStringSetNoCase& setSeen, int nLimit);
    // The display texts an editor offers: the edited files' values, a separator line, the
    // library's other values (pLibraryList null: the library files of the edited files' media
    // types, or every file). A part reaching nLimit (> 0) becomes "<too many items to list>".
    bool BuildValueChoices(const CMediaInfoArray* pLibraryList, const CMediaInfoArray* pEditedFiles,
                           CWStringArray& aOut, int nLimit);

    bool IsNumeric() const { return IsNumericDataType(m_nDataType); }
    bool HasFlag(uint32_t nFlag) const { return (m_nFlags & nFlag) != 0; }

    HVDB* m_pDatabase = nullptr;
    int m_nIndex = -1;
    int m_nDataType = TypeString;
    int m_nEditType = EditStandard;
    CWString m_strEmptyText;
    bool m_bSavedInTag = false;
    bool m_bStock = false;
    bool m_bDefaultSearch = false;
    CWString m_strDefaultValue;
    CWString m_strAcceptableValues;
    bool m_bCalculated = false;
    bool m_bAlbumInfo = false;
    uint32_t m_nFlags = FlagAllMedia;
    bool m_bShowUnits = false;
    CWString m_strUnitPrefix;
    CWString m_strUnitSingular;
    CWString m_strUnitPlural;
    CWString m_strUnitName;
    bool m_bUnitsWhenEmpty = false;
    int m_nMatchMode = 0;    // derived: 1 display text, 0 stored text
    int m_nDerivedMarks = 0; // derived: 1 for "Disc #"
    CWString m_strName;
    CWString m_strDisplayName;
    CWString m_strDisplayNamePlural;
    CWString m_strExpression;
    CWStringArray m_aSearchKeywords;
    // The column store's file in the library folder, given when the field joins a table:
    // MakeStoreFileName of the name, or for a pair of fields an older library file holds, a
    // numbered one, which the FIELDS entry records so the library finds its store again.
    CWString m_strStoreFileName;

private:
    // The display text of a non-zero number, and of a non-empty text, by data type.
    CWString FormatNumber(double dValue, int nOptions) const;
    CWString FormatText(const CWString& strText) const;

    std::unique_ptr<CDataHolder> m_pDataHolder;
    // A cache of the expression text's compiled form.
    mutable std::unique_ptr<CExpression> m_pExpression;
    mutable CWString m_strCompiledExpression;
};
