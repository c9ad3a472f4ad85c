#pragma once
// How a library field's text and a tag's values stand for each other, by the kind of value.
// A reading gives the field's text; a write gives the tag's values in the form the tag already
// has (a year stays a year, a padded number stays padded, a total stays), and a tag whose
// values read as the field's text is left as it is.
// Thread: any.

#include <string>
#include <string_view>

// TagLib stays in the module's sources.
namespace TagLib {
class String;
class StringList;
} // namespace TagLib

enum class ETagKind {
    Text,
    // Several values, each one a tag value of its own, shown joined.
    List,
    // A whole number that may carry a total ("3/12"): the field reads the number alone and a
    // write keeps the total.
    Number,
    // A replay gain in decibels: read without its unit, written as "-6.50 dB".
    Gain,
    // A number the library keeps to five decimals.
    Decimal,
    // A year ("1965") or a date ("1965-03-07"); the field's text is the date in ISO form.
    Date,
    // A rating of one to five stars, kept in tags as a percentage (20 a star; the native forms
    // of POPM, "rate" and "WM/SharedUserRating" are turned into one on reading) or, where the
    // tag held stars already, as stars.
    Rating,
};

// Several values of one tag are shown as one text.
inline constexpr char16_t kValueSeparator[] = u"; ";

TagLib::String ToTagString(std::u16string_view sv);
std::u16string JoinValues(const TagLib::StringList& aValues);

// The field's text of a tag's values.
std::u16string FieldTextOf(ETagKind eKind, const TagLib::StringList& aValues);

// Whether the tag's values already read as the field's text, as the library keeps it: the same
// day, the same whole number, the same number to five decimals.
bool ReadsAs(ETagKind eKind, const TagLib::StringList& aOld, const std::u16string& strValue);

// The tag's values for a field's text; aOld are the values the tag has, whose form is kept.
TagLib::StringList TagValuesOf(ETagKind eKind, const std::u16string& strValue, const TagLib::StringList& aOld);

// The year of a date text ("2001" of "2001-05-06"), for a tag that holds the year alone; the
// text itself when it names no date.
std::u16string YearOfDateText(const std::u16string& strValue);

// The stars (1 to 5) of a tag's rating text, percent or stars; 0 for none.
int StarsOfRatingText(const std::u16string& strValue);
