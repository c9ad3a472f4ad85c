/*
 * Turns a prepared table, or a list of library files, into an export file. Each writer opens a
 * CExportFile, streams its pieces through that buffer and returns the result of Close, which is
 * where a failed write shows. Values are escaped for their format on the way: entities for HTML
 * and ASX, backslashes for delimited text. The playlist writers read the fields from the records
 * as they go and pass file names through ExportedFileName. Nothing is shared between calls, so
 * each export stands alone.
 */
#include "tools/export/ListExport.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>

#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "system/files/FileOps.h"
#include "system/modules/FieldNames.h"
#include "system/tools/ProductInfo.h"

namespace {

constexpr std::string_view kHeaderColour = "#E6E6E6";
// The product defines no web address yet: the footer's link stays empty until it does.
constexpr char16_t kProductAddress[] = u"";

// The entity that stands for a character HTML escapes, else empty.
std::string_view HtmlEntityOf(char16_t ch)
{
    switch (ch) {
    case u'&':
        return "&amp;";
    case u'<':
        return "&lt;";
    case u'>':
        return "&gt;";
    case u'"':
        return "&quot;";
    default:
        return {};
    }
}

// The exported file, written through a buffer of its own in large pieces: a page has a few
// small pieces for every cell of the list.
class CExportFile {
public:
    // Opening empties an existing file. The buffer reserves 4096 bytes beyond the flush limit
    // because a piece is appended before the size is checked, so a usual last piece fits without a
    // reallocation.
    explicit CExportFile(const CWString& strPath) : m_stream(strPath.ToUtf8(), std::ios::binary | std::ios::trunc)
    {
        m_buffer.reserve(kFlushBytes + 4096);
    }
    CExportFile& operator<<(const CWString& strText)
    {
        m_buffer += strText.ToUtf8();
        return Flushed();
    }
    CExportFile& operator<<(const char16_t* pszText) { return *this << CWString(pszText); }
    // ASCII text as it stands.
    CExportFile& operator<<(std::string_view svAscii)
    {
        m_buffer += svAscii;
        return Flushed();
    }
    // The text HTML-escaped as EscapeHtmlText escapes it, written as UTF-8 without a copy of
    // the escaped text: the escaped characters are ASCII, so the bytes of the text's UTF-8
    // form are escaped alike.
    void WriteEscapedHtml(const CWString& strText)
    {
        // Pure ASCII text goes in unit by unit and spares the UTF-8 string. In other text each
        // byte of a non-ASCII character is 0x80 or more and matches no entity: "é" is C3 A9 and
        // passes unchanged. The flush check comes once, after the whole text.
        const std::u16string_view sv = strText.View();
        if (std::all_of(sv.begin(), sv.end(), [](char16_t ch) { return ch < 0x80; })) {
            for (const char16_t ch : sv)
                AppendEscapedHtml(char(ch));
        } else {
            for (const char ch : strText.ToUtf8())
                AppendEscapedHtml(ch);
        }
        (void)Flushed();
    }
    // Has to be called: there is no destructor that writes the rest of m_buffer, so without it the
    // tail is lost. The stream's error state stays set once raised, so the result also covers
    // earlier writes made by Flushed.
    bool Close()
    {
        m_stream.write(m_buffer.data(), std::streamsize(m_buffer.size()));
        m_buffer.clear();
        m_stream.close();
        return !m_stream.fail();
    }
    bool IsOpen() const { return m_stream.is_open(); }

private:
    static constexpr size_t kFlushBytes = size_t(1) << 20;

    void AppendEscapedHtml(char ch)
    {
        // Going through unsigned char keeps a byte such as 0xC3 at 0x00C3; where char is signed, a
        // direct conversion would make it 0xFFC3.
        const std::string_view svEntity = HtmlEntityOf(char16_t(static_cast<unsigned char>(ch)));
        if (svEntity.empty())
            m_buffer += ch;
        else
            m_buffer += svEntity;
    }
    // Writes only once a full 1,048,576 bytes (1 << 20) have gathered; a smaller rest waits for
    // Close.
    CExportFile& Flushed()
    {
        if (m_buffer.size() >= kFlushBytes) {
            m_stream.write(m_buffer.data(), std::streamsize(m_buffer.size()));
            m_buffer.clear();
        }
        return *this;
    }

    std::ofstream m_stream;
    std::string m_buffer;
};

// A page has a cell for every value of the list: written as bytes, never as a text of its own.
void WriteHtmlCell(CExportFile& file, const CWString& strText, std::string_view svColour, bool bBold)
{
    using namespace std::string_view_literals;
    // The space after the ALIGN attribute separates it from BGCOLOR, which is left out when the
    // colour is empty. The colour goes out unescaped, so it must be plain attribute text like
    // kHeaderColour.
    file << "    <TD ALIGN=\"left\" "sv;
    if (!svColour.empty())
        file << "BGCOLOR=\""sv << svColour << "\""sv;
    file << "><FONT SIZE=\"2\" COLOR=\"#000000\" FACE=\"Arial\">"sv;
    if (bBold)
        file << "<STRONG>"sv;
    file.WriteEscapedHtml(strText);
    if (bBold)
        file << "</STRONG>"sv;
    file << "</FONT></TD>\n"sv;
}

// The four entities are predefined in XML too. The apostrophe can stay as it is because the ASX
// writer puts its attribute values in double quotes.
CWString EscapeXml(const CWString& strText)
{
    return EscapeHtmlText(strText);
}

} // namespace

// A single pass over the source, so the "&" of an inserted entity is not escaped again: "a<b & c"
// gives "a&lt;b &amp; c". Text that already holds "&amp;" becomes "&amp;amp;" and so displays as
// it was. Surrogate pairs match no entity and pass through unit by unit.
CWString EscapeHtmlText(const CWString& strText)
{
    CWString strOut;
    for (const char16_t ch : strText.View()) {
        const std::string_view svEntity = HtmlEntityOf(ch);
        if (svEntity.empty())
            strOut += ch;
        else
            for (const char chEntity : svEntity)
                strOut += char16_t(chEntity);
    }
    return strOut;
}

CWString EscapeDelimitedCell(const CWString& strText)
{
    CWString strOut;
    for (const char16_t ch : strText.View()) {
        switch (ch) {
        // Doubling the backslash keeps the cell reversible: a line break becomes "\n", while a
        // backslash followed by the letter n becomes "\\n". Without it the two would read alike.
        case u'\\':
            strOut += u"\\\\";
            break;
        case u'|':
            strOut += u"\\|";
            break;
        case u'\n':
            strOut += u"\\n";
            break;
        case u'\r':
            strOut += u"\\r";
            break;
        default:
            strOut += ch;
        }
    }
    return strOut;
}

bool WriteHtmlExport(const CWString& strPath, const SExportTable& table)
{
    CExportFile file(strPath);
    if (!file.IsOpen())
        return false;
    // Escaped once for both places it appears in, the page title and the heading.
    const CWString strTitle = EscapeHtmlText(table.strTitle);
    file << u"<HTML>\n"
         << u"<HEAD>\n"
         << u"<TITLE>" << strTitle << u"</TITLE>\n"
         << u"</HEAD>\n"
         << u"<BODY>\n"
         << u"<H2>" << strTitle << u"</H2>\n"
         << u"<P>&nbsp;</P>\n"
         << u"<TABLE BORDER=\"0\" CELLPADDING=\"2\" CELLSPACING=\"0\" WIDTH=\"100%\" BGCOLOR=\"#FFFFFF\">\n"
         << u"  <TR>\n";
    for (int i = 0; i < table.astrColumns.GetCount(); ++i)
        if (table.astrColumns[i].IsNotEmpty())
            WriteHtmlCell(file, table.astrColumns[i], kHeaderColour, true);
    file << u"  </TR>\n";
    // An empty row still writes its TR pair, so the page keeps one table row per entry of aRows.
    for (const CWStringArray& row : table.aRows) {
        file << std::string_view("  <TR>\n");
        for (int i = 0; i < row.GetCount(); ++i)
            WriteHtmlCell(file, row[i], {}, false);
        file << std::string_view("  </TR>\n");
    }
    file << u"</TABLE>\n"
         << u"<P>&nbsp;</P>\n"
         << u"<P ALIGN=\"CENTER\">\n"
         << u"  <FONT FACE=\"Arial\">Generated by <A HREF = \"" << kProductAddress << u"\">"
         << EscapeHtmlText(GetProductDisplayName()) << u"</A>, a media library on your own computer.</FONT>\n"
         << u"</P>\n"
         << u"</BODY>\n"
         << u"</HTML>\n";
    return file.Close();
}

bool WriteTextExport(const CWString& strPath, const SExportTable& table)
{
    CExportFile file(strPath);
    if (!file.IsOpen())
        return false;
    file << u"|";
    for (int i = 0; i < table.astrColumns.GetCount(); ++i)
        if (table.astrColumns[i].IsNotEmpty())
            file << EscapeDelimitedCell(table.astrColumns[i]) << u"|";
    file << u"\n";
    // The bar opens the line and closes each cell: the cells "a" and "b|c" give "|a|b\|c|", and an
    // empty row gives a lone "|".
    for (const CWStringArray& row : table.aRows) {
        file << u"|";
        for (int i = 0; i < row.GetCount(); ++i)
            file << EscapeDelimitedCell(row[i]) << u"|";
        file << u"\n";
    }
    return file.Close();
}

// The base is cut off as plain text, so it must end with its separator: "/music/" turns
// "/music/a/b.mp3" into "a/b.mp3", whereas "/music" would leave "/a/b.mp3". Case counts, so
// "/Music/" does not match that name. A name outside the base, or an empty base, gives the full
// name back.
CWString ExportedFileName(const CWString& strFilename, const CWString& strRelativeBase)
{
    if (strRelativeBase.IsEmpty() || !strFilename.StartsWith(strRelativeBase.View(), ECase::Sensitive))
        return strFilename;
    return strFilename.MidFrom(strRelativeBase.GetLength());
}

bool WriteAsxExport(const CWString& strPath, const CMediaInfoArray& files, const CWString& strTitle,
                    const CWString& strRelativeBase)
{
    CExportFile file(strPath);
    if (!file.IsOpen())
        return false;
    file << u"<ASX VERSION=\"3.0\">\n" << u"  <TITLE>" << EscapeXml(strTitle) << u"</TITLE>\n";
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        // A position without a record is left out of the playlist altogether.
        if (!pFile)
            continue;
        // The base is removed before escaping, as it is compared with the raw name: with the base
        // "/R&B/", a name already turned into "/R&amp;B/" would no longer match.
        file << u"  <ENTRY>\n"
             << u"    <TITLE>" << EscapeXml(pFile->GetString(kFieldName)) << u"</TITLE>\n"
             << u"    <AUTHOR>" << EscapeXml(pFile->GetString(kFieldArtist)) << u"</AUTHOR>\n"
             << u"    <REF HREF=\"" << EscapeXml(ExportedFileName(pFile->GetString(kFieldFilename), strRelativeBase))
             << u"\"/>\n"
             << u"  </ENTRY>\n";
    }
    file << u"</ASX>\n";
    return file.Close();
}

bool WriteM3UExport(const CWString& strPath, const CMediaInfoArray& files, bool bExtended,
                    const CWString& strRelativeBase)
{
    CExportFile file(strPath);
    if (!file.IsOpen())
        return false;
    if (bExtended)
        file << u"#EXTM3U\n";
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        if (bExtended) {
            const CWString strArtist = pFile->GetString(kFieldArtist);
            const CWString strName = pFile->GetString(kFieldName);
            // Line breaks would end the directive early.
            CWString strLabel = strArtist.IsEmpty() ? strName : strArtist + u" - " + strName;
            // Done on the joined label, so breaks in either the artist or the name are caught. A
            // carriage return and line feed pair becomes two spaces.
            strLabel.Replace(u"\r", u" ");
            strLabel.Replace(u"\n", u" ");
            file << CWString::FormatNew(u"#EXTINF:%d,", int(pFile->GetNumber(kFieldDuration))) << strLabel << u"\n";
        }
        file << ExportedFileName(pFile->GetString(kFieldFilename), strRelativeBase) << u"\n";
    }
    return file.Close();
}
