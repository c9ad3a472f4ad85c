/*
 * Holds the help texts of the expression functions in constant tables and turns them into display
 * text. One table is indexed directly by function id; a second is searched by function id and
 * parameter position for the values a parameter accepts. GetExpressionFunctionHelp copies one
 * entry into the caller's description and lists, adding the accepted values below their parameter,
 * and FormatExpressionFunctionHelp joins that result into one marked-up text. Descriptions,
 * parameters and modes go through Translate at each request, while the tables keep the English
 * source strings. The tables are never written, so the two public functions can be called in any
 * order.
 */
#include "library/expressions/ExpressionHelp.h"

#include <iterator>

#include "library/expressions/Expression.h"
#include "system/tools/Translation.h"

namespace {

// The limits set the array sizes in the two structs below, so an entry with more texts than its
// limit does not compile. FormatNumber uses all five parameter slots and therefore has no null
// after its last one.
constexpr int kMaxHelpParameters = 5;
// Math fills all four slots, so the loop over the examples has to end at the array bound as well
// as at a null.
constexpr int kMaxHelpExamples = 4;
// FormatDate fills all ten slots; a new mode for it needs a higher limit here.
constexpr int kMaxHelpModes = 10;

// Unused slots stay null. A hidden function has no description.
struct SFunctionHelp {
    // Null is the mark that GetExpressionFunctionHelp tests for a hidden function. It returns
    // before reading the other members, so parameters or examples in such an entry would not be
    // output.
    const char16_t* m_pszDescription;
    // The position is the argument index counted from 0, and SParameterModes refers to it by that
    // number. Reading stops at the first null, so a gap would hide the texts after it.
    const char16_t* m_apszParameters[kMaxHelpParameters];
    const char16_t* m_apszExamples[kMaxHelpExamples];
};

// The modes a parameter selects, listed under it.
struct SParameterModes {
    // Matched by value, so unlike the help entries these may stand in any order, and a function
    // may have an entry for several of its parameters.
    int m_nId;
    // Counted from 0 like the parameter slots: the 2 of IsEqual means its third parameter, the
    // compare type. Inserting a parameter in front of it in the help table means raising this
    // number too.
    int m_nParameter;
    // Display text only. Evaluation chooses its mode in its own code, such as the switch in
    // IsEqualInMode, so a mode that is added or renumbered there must be changed here as well.
    const char16_t* m_apszModes[kMaxHelpModes];
};

// In the order of the function ids.
constexpr SFunctionHelp kHelp[] = {
    // Field
    {u"Outputs the value of a library field.",
     {u"Field name: the name of the field to evaluate (i.e. Artist, Album, Name, etc.)",
      u"Format for display: 0 to use raw data, 1 to use data formatted for display (optional: defaults to 1) "},
     {u"Field(Artist)", u"Field(Artist, 0)"}},
    // If
    {u"Outputs different values depending on the value of the first parameter.",
     {u"Test Expression: the value that gets tested", u"True: the value used if the test expression does not equal 0",
      u"False: the value used if the test expression equals 0"},
     {u"If(1, 1, 0)", u"If(IsMissing(), The file is missing., The file is here.)"}},
    // FilePath
    {u"Returns the path from a filename.",
     {u"Filename: the filename to check (optional: defaults to this file)"},
     {u"FilePath()", u"FilePath([Filename])"}},
    // FileName
    {u"Returns the name from a filename.",
     {u"Filename: the filename to check (optional: defaults to this file)"},
     {u"FileName()", u"FileName([Filename])"}},
    // FileVolume
    {u"Returns the volume name from a filename.",
     {u"Filename: the filename to check (optional: defaults to this file)"},
     {u"FileVolume()", u"FileVolume([Filename])"}},
    // IsMissing
    {u"Checks to see if a file exists on the system.",
     {u"Filename: the filename to check (optional: defaults to this file)"},
     {u"IsMissing()", u"IsMissing([Filename])"}},
    // IsRemovable
    {u"Checks to see if a file resides on removable media.",
     {u"Filename: the filename to check (optional: defaults to this file)"},
     {u"IsRemovable()", u"IsRemovable([Filename])"}},
    // IsEqual
    {u"Compares values and outputs a \"1\" if the values pass the test, and \"0\" if they don't pass the test.",
     {u"Value 1: the first value", u"Value 2: the second value",
      u"Compare type: the mode to compare (optional: defaults to case-sensitive string compare)"},
     {u"IsEqual([Artist], [Album], 1)", u"IsEqual([Duration, 0], [Bitrate, 0], 2)"}},
    // IsEmpty
    {u"Tests to see if a value is empty and outputs a \"1\" if the value is empty, and \"0\" if it's not empty.",
     {u"Value: the value to test", u"Mode: the testing mode (options: defaults to 0)"},
     {u"IsEmpty([Artist])", u"IsEmpty([Duration, 0], 1)"}},
    // IsRange
    {u"Compares a value against a range and outputs a \"1\" if the values is inside the range, and \"0\" if not.",
     {u"Value: the value to test", u"Range: the range of values (in the form: a-z or 1-100)"},
     {u"IsRange([Artist], a-b)", u"IsRange([Bitrate, 0], 128-192)"}},
    // AlbumKey
    {u"Returns a unique album key for the file.", {}, {u"AlbumKey()"}},
    // AlbumArtist
    {u"Returns the calculated album artist for a file.", {}, {u"AlbumArtist()"}},
    // AlbumType
    {u"Returns the album type for a file.", {}, {u"AlbumType()"}},
    // Size
    {u"Returns the size of a file in a media type independent manner.", {}, {u"Size()"}},
    // CustomData
    {u"Returns custom data stored in a file array (used primarily for internal uses).",
     {u"Field: custom field name (# gets array sequence number)"},
     {u"CustomData(#)", u"CustomData(My Special Field)"}},
    // TrackNumber is hidden
    {nullptr, {}, {}},
    // Tag
    {u"Returns a physical file tag (rather than looking in the database).",
     {u"Field: field to read from the tag (case is important)"},
     {u"Tag(Artist)", u"For JPEG, you can prefix the tag with XMP, ITPC, ZNMD, EXIF like Tag(XMP: Keywords)"}},
    // ListItem
    {u"Returns a value from a delimited list.",
     {u"List: the delimited list", u"Index: the item to retrieve (starts at 0)",
      u"Delimiter: the list delimiter (options: defaults to semi-colon)"},
     {u"ListItem([People], 0)", u"ListItem([Filename (path)], 2, \\)"}},
    // ListCount
    {u"Returns the number of items in a delimited list.",
     {u"List: the delimited list", u"Delimiter: the list delimiter (options: defaults to semi-colon)"},
     {u"ListCount([People])", u"ListCount([Filename (path)], \\)"}},
    // ListCombine
    {u"Combines two delimited lists into a single delimited list.",
     {u"List 1: the first delimited list", u"List 2: the second delimited list",
      u"Delimiter: the list delimiter (options: defaults to semi-colon)"},
     {u"ListCombine([Keywords], [People])"}},
    // FormatNumber
    {u"Formats a number in a specified manner.",
     {u"Value: the number to format",
      u"Number of decimal places: specifies how many decimals to use (-1 uses as many as necessary) (optional: "
      u"defaults to 0)",
      u"Empty display: value to display for an empty number (optional: defaults to nothing)",
      u"Label (singular): label to apply to the number if equal to one",
      u"Label (plural): label to apply to the number if not equal to one"},
     {u"FormatNumber(3.123224, 0)", u"FormatNumber([Replay Gain, 0], 3)",
      u"FormatNumber([Number Plays, 0], 0, never played, play, plays)"}},
    // FormatDate
    {u"Formats a date in a specified manner.",
     {u"Value: the date to format", u"Formatting: the formatting style",
      u"No date output: the output when the date is emtpy (optional: defaults to nothing)"},
     {u"FormatDate([Date Imported, 0], elapsed)", u"FormatDate([Date, 0], MMMM: d, no date)"}},
    // FormatBoolean
    {u"Formats a boolean (true / false) value in a specified manner.",
     {u"Value: the boolean to format", u"True display: string to display for true (optional: defaults to \"True\")",
      u"False display: string to display for false (optional: defaults to \"False\")"},
     {u"FormatBoolean(1)", u"FormatBoolean(IsMissing(), File missing, File exists)"}},
    // FormatDuration
    {u"Formats a duration in seconds to a readable string.",
     {u"Value: the value in seconds to format"},
     {u"FormatDuration(60)", u"FormatDuration([Duration, 0])"}},
    // FormatFileSize
    {u"Formats a number of bytes as a readable string.",
     {u"Value: the value in bytes to format"},
     {u"FormatFileSize(1024)", u"FormatFileSize([File Size, 0])"}},
    // FormatRange
    {u"Formats a value as a range.",
     {u"Value: the value to format",
      u"Range size: the number of letters / numbers to put in a grouping (optional: defaults to 1)",
      u"Mode: the mode to perform the grouping (optional: defaults to 0)"},
     {u"FormatRange(Abba, 3)", u"FormatRange([Artist])", u"FormatRange(([Bitrate, 0], 100, 2)"}},
    // PadNumber
    {u"Adds leading zeros to a number.",
     {u"Value: the value to pad", u"Number of digits: the number of digits in the number"},
     {u"PadNumber([Track #], 3)"}},
    // Clean
    {u"Returns a cleaned up version of a filled in template.",
     {u"Value: the value to clean"},
     {u"Clean(Abba - - Gold)", u"Clean([Artist] - [Album] /([Genre]/))"}},
    // FixCase
    {u"Changes the case of a string.",
     {u"Value: the value to change", u"Mode: case mode (optional: defaults to title case)"},
     {u"FixCase(MaKe ME PreTTy)", u"FixCase([File Type], 3)"}},
    // Length
    {u"Returns the number of characters in a value.",
     {u"Value: the value to get number of characters from"},
     {u"Length(Abba)", u"Length([Artist])"}},
    // Left
    {u"Retrieves specified number of characters from the left of a value.",
     {u"Value: the value to get characters from", u"Characters: the number of characters to get"},
     {u"Left(Abba, 2)", u"Left([Artist], 3)"}},
    // Right
    {u"Retrieves specified number of characters from the right of a value.",
     {u"Value: the value to get characters from", u"Characters: the number of characters to get"},
     {u"Right(Abba, 2)", u"Right([Artist], 3)"}},
    // Mid
    {u"Retrieves specified characters from a value.",
     {u"Value: the value to get characters from", u"Start: the character to start at (optional: defaults to 0)",
      u"Characters: the number of characters to get (-1 returns all) (optional: defaults to 1)"},
     {u"Mid(Abba, 1)", u"Mid(Abba, 0, 1)", u"Mid([Artist], 3, -1)"}},
    // RemoveLeft
    {u"Trims characters from the start of a value.",
     {u"Value: the value to trim", u"Characters: how many characters to trim (spaces count as characters)"},
     {u"RemoveLeft(01. Abba, 4)", u"RemoveLeft([Artist], 1)"}},
    // RemoveRight
    {u"Trims characters from the end of a value.",
     {u"Value: the value to trim", u"Characters: how many characters to trim (spaces count as characters)"},
     {u"RemoveRight(Abba junkatend, 10)", u"RemoveRight([Artist], 1)"}},
    // Counter
    {u"Return a value that starts at one and counts up with each use.",
     {u"Start: number to start counting from (optional: defaults to 1)",
      u"Increment: number to increment by each iteration (optional: defaults to 1)"},
     {u"Counter()"}},
    // Now
    {u"Returns the current date.", {}, {u"FormatDate(Now(), Year)"}},
    // Replace
    {u"Replace or remove strings from a value.",
     {u"Value: the value to search in", u"Find: the value to search for",
      u"Replace: the value to replace with (optional: defaults to empty / remove)"},
     {u"Replace(Abxxxba, x)", u"Replace([Artist], Featuring, ft.)"}},
    // Hexify
    {u"Hexifies a string to make it suitable for website usage.", {u"Value: the value hexify"}, {u"Hexify([Artist])"}},
    // Math
    {u"Evaluates a mathematical formula.",
     {u"Formula: the formula to evaluate"},
     {u"Math(3 + 4)", u"Math((3 + 4) / 2)", u"Math((Length([Artist]) + Length([Album]) / 2)",
      u"Left([Artist], Math(Length([Artist]) - 1))"}},
};
// This checks the number of entries, not their order. A function id added without help stops the
// build, but two swapped entries compile and show each other's text, so a new entry must go at the
// position of its id.
static_assert(std::size(kHelp) == eExpressionFunctionCount, "one help entry per expression function");

// A parameter without an entry here is shown with its own text alone.
constexpr SParameterModes kModes[] = {
    {eFunctionIsEqual,
     2,
     {u"0: case-sensitive string compare for equality", u"1: case-insensitive string compare for equality",
      u"2: numeric compare for equality", u"3: numeric less than", u"4: numeric less than or equal to",
      u"5: numeric greater than", u"6: numeric greater than or equal to", u"7: substring search (case sensitive)",
      u"8: substring search (case insensitive)"}},
    {eFunctionIsEmpty, 1, {u"0: string style, so \"\" is empty", u"1: number style, so \"\" or 0 is empty"}},
    {eFunctionFormatDate,
     1,
     {u"Year: 1997", u"Month: March", u"Day: 12", u"Hour: 16", u"Minute: 32", u"Filename: 20040521-032221",
      u"Elapsed: 3.2 days ago", u"Date: format using system standard",
      u"DateTime: format using system standard, including time", u"Other: flexible formatting (i.e. yy-MMMM-dd)"}},
    {eFunctionFormatRange,
     2,
     {u"0: automatically choose between number / letter grouping", u"1: use letter grouping",
      u"2: use number grouping"}},
    {eFunctionFixCase,
     1,
     {u"0: title case", u"1: all words", u"2: first word", u"3: all uppercase", u"4: all lowercase"}},
};

// Builds the text of one parameter, followed by one indented line for each of its modes. For
// IsEmpty and parameter 1 the result is the "Mode: ..." text, then a line "0: string style, ..."
// and a line "1: number style, ...", all in one string.
CWString MakeParameterText(int nId, int nParameter, const char16_t* pszText)
{
    CWString strText = Translate(pszText);
    // The search goes on after a match, so two entries for the same function and parameter would
    // both be listed, in table order.
    for (const auto& modes : kModes) {
        // Both numbers have to match: for IsEqual, parameters 0 and 1 pass over its entry and only
        // parameter 2 takes it.
        if (modes.m_nId != nId || modes.m_nParameter != nParameter)
            continue;
        // The range loop ends at the array bound, which is what stops it for the ten modes of
        // FormatDate; shorter lists end at their first null.
        for (const char16_t* pszMode : modes.m_apszModes) {
            if (!pszMode)
                break;
            // The line break comes before each mode, so the text never ends in one and the caller
            // can join parameters with its own line breaks. The tab sets the modes apart from the
            // next parameter, which starts without one.
            strText += u"\r\n\t";
            strText += Translate(pszMode);
        }
    }
    return strText;
}

} // namespace

// Returns 1 when the id has an entry, even a hidden one, and 0 when it has none. Hidden is
// reported only through pnHidden; a caller that passes null there sees a hidden function as a
// success with an empty description and empty lists.
int GetExpressionFunctionHelp(int nId, CWString& strDescription, CWStringArray& aParameters, CWStringArray& aExamples,
                              int* pnHidden)
{
    // The outputs are cleared before any check, because the lists are filled by appending: texts
    // of an earlier call would otherwise stay in front, or remain after an unknown id.
    strDescription.Empty();
    aParameters.RemoveAll();
    aExamples.RemoveAll();
    // The pointer is optional. Setting 0 first gives the caller a defined value on each way out,
    // including the one for an unknown id.
    if (pnHidden)
        *pnHidden = 0;
    // The id is the array index, so it must lie from 0 to the entry count less one. The count is
    // cast to int to keep the comparison signed.
    if (nId < 0 || nId >= static_cast<int>(std::size(kHelp)))
        return 0;

    const SFunctionHelp& help = kHelp[nId];
    // The TrackNumber entry ends here. The test also comes before Translate, so a null description
    // is not passed to it.
    if (!help.m_pszDescription) {
        if (pnHidden)
            *pnHidden = 1;
        return 1;
    }
    strDescription = Translate(help.m_pszDescription);
    // The bound is tested before the slot is read. With the five parameters of FormatNumber, i
    // reaches 5 and the loop ends without reading past the array. The index i also selects the
    // modes, so it has to be the parameter's position in the entry.
    for (int i = 0; i < kMaxHelpParameters && help.m_apszParameters[i]; ++i)
        aParameters.Add(MakeParameterText(nId, i, help.m_apszParameters[i]));
    for (const char16_t* pszExample : help.m_apszExamples) {
        if (!pszExample)
            break;
        // Examples are added without Translate, so the function names and syntax appear as the
        // table spells them.
        aExamples.Add(pszExample);
    }
    return 1;
}

// Gives an empty text for an unknown id, a hidden function or an empty description, so a caller
// can test the result alone. The name is the caller's and is not checked against the id.
CWString FormatExpressionFunctionHelp(const CWString& strName, int nId)
{
    CWString strDescription;
    CWStringArray aParameters;
    CWStringArray aExamples;
    int nHidden = 0;
    // The call stands first because the other two conditions read what it fills in, and ||
    // evaluates from left to right. Its result is not enough by itself, since a hidden function
    // also returns 1.
    if (!GetExpressionFunctionHelp(nId, strDescription, aParameters, aExamples, &nHidden) || nHidden ||
        strDescription.IsEmpty())
        return CWString();

    CWString strHelp = CWString::FormatNew(u"<b>%s: </b>%s", strName, strDescription);
    // Functions without parameters, such as Now, get no heading. The two line breaks in front
    // leave a blank line after the previous section; modes already sit inside their parameter's
    // string, so the join only separates parameters.
    if (!aParameters.IsEmpty())
        strHelp.AppendFormat(u"\r\n\r\n<i>Parameters:</i>\r\n%s", aParameters.Join(u"\r\n"));
    // Tested separately from the parameters, so for AlbumKey the examples follow the description
    // directly.
    if (!aExamples.IsEmpty())
        strHelp.AppendFormat(u"\r\n\r\n<i>Examples:</i>\r\n%s", aExamples.Join(u"\r\n"));
    return strHelp;
}
