// Draws a classic player skin of our own: MakeClassicSkin <folder> [--lower-case] writes its
// fourteen bitmaps (24-bit BMP), "Region.txt" and "PLEdit.txt" there. Every picture is drawn
// here with cairo from shapes, colours and the system's monospace font; --lower-case writes
// the file names in lower case, as some skins come.

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Draws the pictures of a skin with cairo and writes them, with two small text files, into the
// given folder. The table in main pairs each bitmap with its size and draw function; for each
// entry a CPicture is made, painted by that function and saved, which turns cairo's pixels into a
// BMP. The draw functions work in fixed pixel positions and share the colour constants and the
// helpers Fill, Frame and Text. Colour channels run from 0 to 1, as cairo takes them.
struct SColour {
    double r;
    double g;
    double b;
};

constexpr SColour kBody{0.16, 0.20, 0.27};
constexpr SColour kPanel{0.05, 0.07, 0.10};
constexpr SColour kAccent{0.95, 0.62, 0.18};
constexpr SColour kLight{0.86, 0.89, 0.93};
constexpr SColour kDim{0.40, 0.45, 0.52};
constexpr SColour kPressed{0.55, 0.36, 0.10};

void SetColour(cairo_t* pCairo, const SColour& colour)
{
    cairo_set_source_rgb(pCairo, colour.r, colour.g, colour.b);
}

void Fill(cairo_t* pCairo, const SColour& colour, double x, double y, double w, double h)
{
    SetColour(pCairo, colour);
    cairo_rectangle(pCairo, x, y, w, h);
    cairo_fill(pCairo);
}

// A one-pixel line is centred on its path, so the path runs through pixel centres. With x = 0 and
// w = 275 it goes from 0.5 to 274.5 and covers columns 0 and 274, which keeps the frame inside the
// rectangle.
void Frame(cairo_t* pCairo, const SColour& colour, double x, double y, double w, double h)
{
    SetColour(pCairo, colour);
    cairo_set_line_width(pCairo, 1.0);
    cairo_rectangle(pCairo, x + 0.5, y + 0.5, w - 1, h - 1);
    cairo_stroke(pCairo);
}

// The y given is the baseline and not the top of the text, so callers add most of a cell's height
// to its top: 18 * nPressed + 13 in an 18-pixel button.
void Text(cairo_t* pCairo, const SColour& colour, double x, double y, double dSize, const std::string& str,
          bool bBold = false)
{
    SetColour(pCairo, colour);
    cairo_select_font_face(pCairo, "monospace", CAIRO_FONT_SLANT_NORMAL,
                           bBold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(pCairo, dSize);
    cairo_move_to(pCairo, x, y);
    cairo_show_text(pCairo, str.c_str());
}

// A picture being drawn; Save writes it as a bottom-up 24-bit BMP.
class CPicture {
public:
    CPicture(int nWidth, int nHeight, const SColour& background)
        : m_pSurface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, nWidth, nHeight)),
          m_pCairo(cairo_create(m_pSurface))
    {
        // This setting covers shapes only; glyphs follow the font options, so smoothing has to be
        // switched off in both places to keep hard pixel edges.
        cairo_set_antialias(m_pCairo, CAIRO_ANTIALIAS_NONE);
        cairo_font_options_t* pOptions = cairo_font_options_create();
        cairo_font_options_set_antialias(pOptions, CAIRO_ANTIALIAS_NONE);
        cairo_set_font_options(m_pCairo, pOptions);
        cairo_font_options_destroy(pOptions);
        SetColour(m_pCairo, background);
        cairo_paint(m_pCairo);
    }
    ~CPicture()
    {
        // The context holds a reference of its own to the surface, so the pixels live until both
        // are released.
        cairo_destroy(m_pCairo);
        cairo_surface_destroy(m_pSurface);
    }
    // A copy would release the same surface and context a second time.
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    // The pointer stays owned by the picture and is valid only as long as the picture is.
    cairo_t* Cairo() { return m_pCairo; }
    bool Save(const std::string& strPath)
    {
        // The pixels are read directly below, so cairo must first finish any drawing still
        // pending.
        cairo_surface_flush(m_pSurface);
        const int nWidth = cairo_image_surface_get_width(m_pSurface);
        const int nHeight = cairo_image_surface_get_height(m_pSurface);
        // BMP rows are padded to a multiple of four bytes: 47 pixels take 141 bytes and are
        // rounded up to 144.
        const int nStride = (nWidth * 3 + 3) & ~3;
        const uint32_t nImage = static_cast<uint32_t>(nStride * nHeight);
        // The headers take 14 + 40 = 54 bytes. The zero fill matters: row padding and the header
        // fields not set below, such as the compression type, must be 0.
        std::vector<uint8_t> aFile(54 + nImage, 0);
        // Writes the lowest byte first, as BMP wants, whatever the byte order of the machine.
        const auto Put32 = [&aFile](size_t nAt, uint32_t nValue) {
            for (int i = 0; i < 4; ++i)
                aFile[nAt + i] = static_cast<uint8_t>(nValue >> (8 * i));
        };
        aFile[0] = 'B';
        aFile[1] = 'M';
        Put32(2, static_cast<uint32_t>(aFile.size()));
        Put32(10, 54);
        Put32(14, 40);
        Put32(18, static_cast<uint32_t>(nWidth));
        // A positive height means that the bottom row comes first in the file, which the row loop
        // below has to match.
        Put32(22, static_cast<uint32_t>(nHeight));
        aFile[26] = 1;
        aFile[28] = 24;
        Put32(34, nImage);
        const uint8_t* pData = cairo_image_surface_get_data(m_pSurface);
        // Cairo chooses its own row length, so it is asked for and not derived from the width.
        const int nSourceStride = cairo_image_surface_get_stride(m_pSurface);
        for (int y = 0; y < nHeight; ++y) {
            const auto* pRow = reinterpret_cast<const uint32_t*>(pData + static_cast<size_t>(y) * nSourceStride);
            // Row 0 of the surface goes to the last row of the file; in a picture of height 116 it
            // lands at row 115.
            uint8_t* pOut = &aFile[54 + static_cast<size_t>(nHeight - 1 - y) * nStride];
            for (int x = 0; x < nWidth; ++x) {
                // Cairo keeps a pixel as a 32-bit number with red in bits 16 to 23 and blue
                // lowest, while BMP stores blue, green, red. Shifting the number instead of
                // copying bytes works on either byte order.
                pOut[3 * x] = static_cast<uint8_t>(pRow[x]);
                pOut[3 * x + 1] = static_cast<uint8_t>(pRow[x] >> 8);
                pOut[3 * x + 2] = static_cast<uint8_t>(pRow[x] >> 16);
            }
        }
        std::ofstream file(strPath, std::ios::binary);
        file.write(reinterpret_cast<const char*>(aFile.data()), static_cast<std::streamsize>(aFile.size()));
        // A file that didn't open leaves the stream failed and the write does nothing, so this one
        // test reports that case too.
        if (!file)
            std::fprintf(stderr, "MakeClassicSkin: cannot write %s\n", strPath.c_str());
        return static_cast<bool>(file);
    }

private:
    // Must stay declared before m_pCairo: members are initialised in this order, and the context
    // is created from the surface.
    cairo_surface_t* m_pSurface;
    cairo_t* m_pCairo;
};

void DrawMain(cairo_t* p)
{
    Fill(p, kPanel, 24, 26, 76, 32);   // time display
    Fill(p, kPanel, 109, 24, 157, 12); // title display
    Fill(p, kPanel, 107, 40, 60, 12);  // bit rate and sample rate
    Frame(p, kDim, 0, 0, 275, 116);
    Text(p, kDim, 112, 50, 7, "KBPS");
    Text(p, kDim, 160, 50, 7, "KHZ");
    Fill(p, kAccent, 250, 90, 16, 16); // the logo corner
}

void DrawButtons(cairo_t* p)
{
    const char* apszLabels[] = {"|<", ">", "||", "[]", ">|"};
    for (int i = 0; i < 5; ++i) {
        for (int nPressed = 0; nPressed < 2; ++nPressed) {
            // The fifth button is a pixel narrower: it ends at 92 + 22 = 114, where the separate
            // button below starts, and 114 + 22 = 136 is the picture's width.
            const int w = i == 4 ? 22 : 23;
            Fill(p, nPressed ? kPressed : kDim, 23 * i, 18 * nPressed, w, 18);
            Frame(p, kLight, 23 * i, 18 * nPressed, w, 18);
            Text(p, kLight, 23 * i + 5, 18 * nPressed + 13, 10, apszLabels[i], true);
        }
    }
    for (int nPressed = 0; nPressed < 2; ++nPressed) {
        Fill(p, nPressed ? kPressed : kDim, 114, 16 * nPressed, 22, 16);
        Text(p, kLight, 119, 16 * nPressed + 12, 9, "^", true);
    }
}

// The groove fills columns 0 to 247 and two thumbs follow, with column 277 left free between them;
// 278 + 29 = 307 is the picture's width.
void DrawPosbar(cairo_t* p)
{
    Fill(p, kPanel, 0, 3, 248, 4);
    Fill(p, kLight, 248, 0, 29, 10);
    Fill(p, kAccent, 278, 0, 29, 10);
}

void DrawTitlebar(cairo_t* p)
{
    // Two title bars of 14 rows, 15 apart, so one background row separates them.
    for (int nRow = 0; nRow < 2; ++nRow) {
        Fill(p, nRow == 0 ? kAccent : kDim, 27, 15 * nRow, 275, 14);
        Text(p, kPanel, 120, 15 * nRow + 10, 9, "HALVORA", true);
    }
    for (int i = 0; i < 3; ++i) {
        Fill(p, kLight, 9 * i, 0, 9, 9);
        Fill(p, kPressed, 9 * i, 9, 9, 9);
    }
    // Here the pressed version stands to the right of the normal one, unlike the three buttons
    // above, which have it below.
    for (int nRow = 0; nRow < 2; ++nRow) {
        Fill(p, kLight, 0, 18 + 9 * nRow, 9, 9);
        Fill(p, kPressed, 9, 18 + 9 * nRow, 9, 9);
    }
    Fill(p, kAccent, 27, 29, 275, 14); // shade bar, active
    Fill(p, kDim, 27, 42, 275, 14);    // shade bar, inactive
    Fill(p, kPanel, 0, 36, 17, 7);     // shade position bar
    Fill(p, kLight, 17, 36, 9, 7);     // shade thumbs
}

// A character's index in its string is its column, so the order of the strings is the layout.
// Cells are 5 pixels wide: "7" in the second string starts at x = 35, and that string's 31
// characters fill the width of 155.
void DrawGlyphs(cairo_t* p)
{
    const std::string strRow0 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\"@";
    for (size_t i = 0; i < strRow0.size(); ++i)
        Text(p, kAccent, 5.0 * i, 6, 7, std::string(1, strRow0[i]));
    const std::string strRow6 = "0123456789~.:()-'!_+\\/[]^&%,=$#";
    for (size_t i = 0; i < strRow6.size(); ++i)
        Text(p, kAccent, 5.0 * i, 12, 7, std::string(1, strRow6[i]));
    const std::string strRow12 = "AOA?*";
    for (size_t i = 0; i < strRow12.size(); ++i)
        Text(p, kAccent, 5.0 * i, 18, 7, std::string(1, strRow12[i]));
}

// Ten digits of 9 pixels end at column 89; the last 9 of the 99 columns stay background as an
// empty cell.
void DrawNumbers(cairo_t* p)
{
    for (int i = 0; i < 10; ++i)
        Text(p, kAccent, 9 * i, 12, 13, std::to_string(i), true);
}

void DrawShufrep(cairo_t* p)
{
    for (int nRow = 0; nRow < 4; ++nRow) {
        // The rows are off, off pressed, on, on pressed. Pressed is tested first, so rows 1 and 3
        // look alike; row 0 is dim and row 2 has the accent colour.
        const SColour& colour = nRow % 2 ? kPressed : (nRow >= 2 ? kAccent : kDim);
        Fill(p, colour, 0, 15 * nRow, 28, 15);
        Fill(p, colour, 29, 15 * nRow, 46, 15);
        Text(p, kLight, 4, 15 * nRow + 11, 8, "REP");
        Text(p, kLight, 33, 15 * nRow + 11, 8, "SHUFFLE");
    }
    for (int nRow = 0; nRow < 2; ++nRow) {
        for (int nPressed = 0; nPressed < 2; ++nPressed) {
            const SColour& colour = nPressed ? kPressed : (nRow ? kAccent : kDim);
            // For this pair pressed moves right by 46 and on moves down by 12. The block ends at
            // 92 across and 61 + 24 = 85 down, the picture's size.
            Fill(p, colour, 46 * nPressed, 61 + 12 * nRow, 23, 12);
            Fill(p, colour, 23 + 46 * nPressed, 61 + 12 * nRow, 23, 12);
            Text(p, kLight, 46 * nPressed + 5, 61 + 12 * nRow + 9, 8, "EQ");
            Text(p, kLight, 23 + 46 * nPressed + 5, 61 + 12 * nRow + 9, 8, "PL");
        }
    }
}

void DrawMonoster(cairo_t* p)
{
    // Row 0 holds the lit words and row 1 the dim ones, 12 pixels each.
    for (int nRow = 0; nRow < 2; ++nRow) {
        Text(p, nRow ? kDim : kAccent, 1, 12 * nRow + 10, 8, "STEREO");
        Text(p, nRow ? kDim : kAccent, 31, 12 * nRow + 10, 8, "MONO");
    }
}

// Plain blocks stand for the symbols; the rest of the 42 columns stays background.
void DrawPlaypaus(cairo_t* p)
{
    Fill(p, kAccent, 2, 1, 5, 7);
    Fill(p, kLight, 10, 1, 2, 7);
    Fill(p, kLight, 14, 1, 2, 7);
    Fill(p, kDim, 20, 2, 5, 5);
}

// Frames of 15 pixels that brighten with the level, thumbs below them at 422.
void DrawSlider(cairo_t* p, int nWidth)
{
    for (int i = 0; i < 28; ++i) {
        // Dividing by 27, one less than the number of frames, makes d reach exactly 1 in the last
        // frame.
        const double d = i / 27.0;
        Fill(p, SColour{0.1 + 0.8 * d, 0.2 + 0.4 * d, 0.1}, 0, 15 * i + 5, nWidth, 3);
    }
    // The 28 frames end at row 420, and thumbs of 11 rows from 422 end at 433, the height given
    // for both slider pictures in main.
    Fill(p, kPressed, 0, 422, 14, 11);
    Fill(p, kLight, 15, 422, 14, 11);
}

// The equalizer: its face, title bars, buttons, the slider grooves of 28 levels, thumbs, the
// curve's area and its colour column at x = 115.
void DrawEqualizer(cairo_t* p)
{
    // The face needs its own fill because main gives every picture but Main.bmp the panel colour
    // as background.
    Fill(p, kBody, 0, 0, 275, 116);
    Frame(p, kDim, 0, 0, 275, 116);
    Text(p, kDim, 44, 42, 7, "+20");
    Text(p, kDim, 44, 71, 7, "0DB");
    Text(p, kDim, 44, 102, 7, "-20");
    Text(p, kDim, 16, 112, 7, "PRE");
    const char* apszBands[] = {"60", "170", "310", "600", "1K", "3K", "6K", "12K", "14K", "16K"};
    for (int i = 0; i < 10; ++i)
        Text(p, kDim, 78 + 18 * i, 112, 6, apszBands[i]);
    for (int nRow = 0; nRow < 2; ++nRow) {
        Fill(p, nRow == 0 ? kAccent : kDim, 0, 134 + 15 * nRow, 275, 14);
        Text(p, kPanel, 100, 144 + 15 * nRow, 9, "EQUALIZER", true);
        Fill(p, kLight, 254, 137 + 15 * nRow, 9, 9);
        Fill(p, kLight, 264, 137 + 15 * nRow, 9, 9);
    }
    const int anOnX[] = {10, 69, 128, 187};
    for (int i = 0; i < 4; ++i) {
        // The four cells are off, on, off pressed, on pressed: the index's low bit picks the text
        // colour and the upper half the pressed fill.
        Fill(p, i >= 2 ? kPressed : kDim, anOnX[i], 119, 24, 12);
        Text(p, i % 2 ? kAccent : kLight, anOnX[i] + 4, 128, 8, "ON", true);
    }
    Fill(p, kDim, 34, 119, 34, 12);
    Text(p, kLight, 38, 128, 8, "AUTO");
    for (int nLevel = 0; nLevel < 28; ++nLevel) {
        const double d = nLevel / 27.0;
        // Levels run from right to left, 14 to a row, the upper half of the range in the top row.
        // Level 0 is at x = 208, y = 229; level 13 at x = 13 in the same row; level 14 at x = 208,
        // y = 164; level 27 at x = 13.
        const int x = 13 + 15 * ((27 - nLevel) % 14);
        const int y = nLevel < 14 ? 229 : 164;
        Fill(p, kPanel, x, y, 14, 63);
        // Level 0 has exactly the accent colour, and the bar turns bluish towards level 27.
        Fill(p, SColour{0.95 - 0.6 * d, 0.62 - 0.3 * d, 0.18 + 0.4 * d}, x + 5, y + 2, 4, 59);
    }
    Fill(p, kLight, 0, 164, 11, 11);
    Fill(p, kPressed, 0, 176, 11, 11);
    for (int nPressed = 0; nPressed < 2; ++nPressed) {
        Fill(p, nPressed ? kPressed : kDim, 224, 164 + 12 * nPressed, 44, 12);
        Text(p, kLight, 227, 173 + 12 * nPressed, 8, "PRESETS");
    }
    Fill(p, kPanel, 0, 294, 113, 19);
    Frame(p, kDim, 0, 294, 113, 19);
    Fill(p, kDim, 0, 314, 113, 1);
    for (int y = 0; y < 19; ++y)
        Fill(p, SColour{0.95, 0.3 + 0.03 * y, 0.18}, 115, 294 + y, 1, 1);
}

// The equalizer's shade bar, active and inactive, with the volume and balance grooves, and
// the three thumbs.
void DrawEqualizerShade(cairo_t* p)
{
    for (int nRow = 0; nRow < 2; ++nRow) {
        Fill(p, nRow == 0 ? kAccent : kDim, 0, 15 * nRow, 275, 14);
        Fill(p, kPanel, 61, 15 * nRow + 6, 97, 3);
        Fill(p, kPanel, 164, 15 * nRow + 6, 42, 3);
        Text(p, kPanel, 8, 15 * nRow + 10, 8, "EQ", true);
        Fill(p, kLight, 254, 15 * nRow + 3, 9, 9);
        Fill(p, kLight, 264, 15 * nRow + 3, 9, 9);
    }
    // The thumbs touch at x = 1, 4 and 7 and differ only in tint; 30 + 7 = 37 is the picture's
    // height.
    for (int i = 0; i < 3; ++i)
        Fill(p, SColour{0.86, 0.89 - 0.25 * i, 0.93 - 0.35 * i}, 1 + 3 * i, 30, 3, 7);
}

// The playlist editor's frame: title corners, title and filler in both states, the sides with
// the scroll track, pressed close and shade buttons, the thumb, the shade bar and the bottom
// bar with its buttons, transport cells, page buttons and resize grip.
void DrawPlaylistFrame(cairo_t* p)
{
    for (int nRow = 0; nRow < 2; ++nRow) {
        const SColour& title = nRow == 0 ? kAccent : kDim;
        // The two states are 21 rows apart and 20 high, and the pieces across also keep a free
        // column between them: 0 to 24, 26 to 125, 127 to 151, 153 to 177.
        const int y = 21 * nRow;
        Fill(p, title, 0, y, 25, 20);
        Fill(p, title, 26, y, 100, 20);
        Text(p, kPanel, 40, y + 14, 9, "PLAYLIST", true);
        Fill(p, title, 127, y, 25, 20);
        Fill(p, kBody, 127, y + 16, 25, 4);
        Fill(p, title, 153, y, 25, 20);
        Fill(p, kLight, 153 + 4, y + 3, 9, 9);
        Fill(p, kLight, 153 + 14, y + 3, 9, 9);
    }
    Fill(p, kBody, 0, 42, 25, 29);
    Fill(p, kBody, 26, 42, 25, 29);
    Fill(p, kPanel, 26 + 10, 42, 8, 29);
    Fill(p, kPressed, 52, 42, 9, 9);
    Fill(p, kPressed, 62, 42, 9, 9);
    Fill(p, kLight, 52, 53, 8, 18);
    Fill(p, kPressed, 61, 53, 8, 18);
    Fill(p, kAccent, 72, 42, 25, 14);
    Fill(p, kAccent, 99, 42, 50, 14);
    Fill(p, kDim, 99, 57, 50, 14);
    Fill(p, kAccent, 72, 57, 25, 14);
    for (int nRow = 0; nRow < 2; ++nRow) {
        Fill(p, kLight, 99 + 29, 42 + 15 * nRow + 3, 9, 9);
        Fill(p, kLight, 99 + 39, 42 + 15 * nRow + 3, 9, 9);
    }
    Fill(p, kBody, 0, 72, 125, 38);
    const char* apszButtons[] = {"ADD", "REM", "SEL", "MSC"};
    for (int i = 0; i < 4; ++i) {
        // Sums such as 72 + 8 keep a piece's origin in the picture apart from the offset inside
        // it, so a piece can be moved by changing the first number alone.
        Fill(p, kDim, 14 + 29 * i, 72 + 8, 22, 18);
        Text(p, kLight, 15 + 29 * i, 72 + 20, 7, apszButtons[i]);
    }
    Fill(p, kBody, 126, 72, 150, 38);
    Fill(p, kPanel, 126 + 5, 72 + 22, 45, 6);
    for (int i = 0; i < 6; ++i)
        Fill(p, kDim, 126 + 6 + 9 * i, 72 + 23, 7, 4);
    Fill(p, kDim, 126 + 52, 72 + 22, 9, 6);
    Fill(p, kDim, 126 + 134, 72 + 2, 10, 5);
    Fill(p, kDim, 126 + 134, 72 + 8, 10, 5);
    Fill(p, kLight, 126 + 140, 72 + 28, 8, 8);
    Fill(p, kBody, 179, 0, 25, 38);
    Fill(p, kBody, 205, 0, 75, 38);
    Text(p, kDim, 212, 24, 8, "HALVORA");
}

struct SFile {
    const char* pszName;
    int nWidth;
    int nHeight;
    // A plain function pointer, so lambdas in the table can't capture; the two slider entries
    // therefore repeat their width inside the call.
    void (*fnDraw)(cairo_t*);
};

std::string Named(const std::string& strName, bool bLowerCase)
{
    std::string str = strName;
    // The unsigned char parameter matters, as std::tolower is undefined for negative values, which
    // a plain char may hold.
    if (bLowerCase)
        std::transform(str.begin(), str.end(), str.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return str;
}

} // namespace

// Returns 2 for a missing folder argument, 1 if a bitmap failed to save and 0 otherwise. The
// folder isn't created here, so it must exist.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: MakeClassicSkin <folder> [--lower-case]\n");
        return 2;
    }
    const std::string strFolder = std::string(argv[1]) + "/";
    // The switch counts only as the second argument; other text there is ignored.
    const bool bLowerCase = argc > 2 && std::string(argv[2]) == "--lower-case";
    // Each size must fit the positions hard-coded in its draw function, since cairo silently clips
    // what falls outside.
    const SFile kFiles[] = {
        {"Main.bmp", 275, 116, DrawMain},
        {"CButtons.bmp", 136, 36, DrawButtons},
        {"Posbar.bmp", 307, 10, DrawPosbar},
        {"Titlebar.bmp", 344, 87, DrawTitlebar},
        {"Text.bmp", 155, 18, DrawGlyphs},
        {"Numbers.bmp", 99, 13, DrawNumbers},
        {"Shufrep.bmp", 92, 85, DrawShufrep},
        {"Monoster.bmp", 58, 24, DrawMonoster},
        {"Playpaus.bmp", 42, 9, DrawPlaypaus},
        {"EQMain.bmp", 275, 315, DrawEqualizer},
        {"EQ_Ex.bmp", 275, 37, DrawEqualizerShade},
        {"PLEdit.bmp", 280, 186, DrawPlaylistFrame},
        {"Volume.bmp", 68, 433, [](cairo_t* p) { DrawSlider(p, 68); }},
        {"Balance.bmp", 47, 433, [](cairo_t* p) { DrawSlider(p, 47); }},
    };
    bool bWritten = true;
    for (const auto& file : kFiles) {
        // One side is made a std::string so that the text is compared and not two pointers.
        CPicture picture(file.nWidth, file.nHeight, file.pszName == std::string("Main.bmp") ? kBody : kPanel);
        file.fnDraw(picture.Cairo());
        // Save stands before && so that the remaining pictures are still written after one has
        // failed.
        bWritten = picture.Save(strFolder + Named(file.pszName, bLowerCase)) && bWritten;
    }
    // The outlines are full rectangles: 275 by 116 for the windows and 275 by 14 for their shade
    // bars. NumPoints has to agree with the number of pairs.
    std::ofstream(strFolder + Named("Region.txt", bLowerCase))
        << "[Normal]\r\nNumPoints=4\r\nPointList=0,0 275,0 275,116 0,116\r\n"
           "[WindowShade]\r\nNumPoints=4\r\nPointList=0,0 275,0 275,14 0,14\r\n"
           "[Equalizer]\r\nNumPoints=4\r\nPointList=0,0 275,0 275,116 0,116\r\n"
           "[EqualizerWS]\r\nNumPoints=4\r\nPointList=0,0 275,0 275,14 0,14\r\n";
    // Normal and NormalBG repeat kAccent and kPanel in hexadecimal: 0.95 * 255 is about 242, or
    // F2. A change to those constants has to be made here as well.
    std::ofstream(strFolder + Named("PLEdit.txt", bLowerCase))
        << "[Text]\r\nNormal=#F29E2E\r\nCurrent=#FFFFFF\r\nNormalBG=#0D1219\r\nSelectedBG=#2A3545\r\n";
    // Font caches go before exit, so a leak checker sees nothing left behind.
    cairo_debug_reset_static_data();
    // Fontconfig ends after cairo, whose font caches use its objects. The pictures are gone by
    // now, each destroyed at the end of its loop round.
    FcFini();
    return bWritten ? 0 : 1;
}
