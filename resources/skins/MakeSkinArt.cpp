// Draws the pictures of the program's default skins: MakeSkinArt <mini skin folder> <kit skin
// folder> [<test skin folder>...] writes them there.
// Every picture is drawn here from shapes and colours; transparent parts are magenta (the
// skin's TransColor) so the windows and buttons take their shapes from them.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Components run from 0 to 1, the range cairo takes, so a value can be handed over without
// scaling. There is no alpha here: SetColour gives opaque colours, and the translucent parts pass
// r, g and b to cairo_set_source_rgba with an alpha of their own.
struct SColour {
    double r;
    double g;
    double b;
};

// Its components sit at the ends of the range, so they convert to the bytes 255, 0, 255 with no
// rounding.
constexpr SColour kMagenta{1.0, 0.0, 1.0};
// The four colours below are shared by nearly all the pictures, and the button states are told
// apart by pairing them as face and mark. Changing one recolours many files, and making two of
// them alike can hide a mark on its face.
constexpr SColour kBody{0.13, 0.17, 0.22};
constexpr SColour kPanel{0.20, 0.26, 0.33};
constexpr SColour kAccent{0.30, 0.66, 0.86};
constexpr SColour kLight{0.91, 0.93, 0.96};

// The colour stays the context's source until it is set again, so it serves every later fill,
// stroke or paint.
void SetColour(cairo_t* pCairo, const SColour& colour)
{
    cairo_set_source_rgb(pCairo, colour.r, colour.g, colour.b);
}

// Adds a closed outline to the current path without drawing it; the caller fills or strokes it.
// The four arcs run clockwise from the top right corner, and cairo joins each to the next with a
// straight edge. r should be at most half of the shorter side, or the corners overlap.
void RoundedRect(cairo_t* pCairo, double x, double y, double w, double h, double r)
{
    // Without a new sub-path cairo would draw a line from the last current point to the start of
    // the first arc.
    cairo_new_sub_path(pCairo);
    cairo_arc(pCairo, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(pCairo, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(pCairo, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(pCairo, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(pCairo);
}

// Takes over the surface and destroys it whether or not the write succeeds, so a caller must not
// touch it afterwards. A surface that could not be created fails here too, because cairo keeps its
// error status and the write returns it. The folder is not created: if it is missing, the write
// fails and the path is reported.
bool Save(cairo_surface_t* pSurface, const std::string& strPath)
{
    const bool bSaved = cairo_surface_write_to_png(pSurface, strPath.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pSurface);
    if (!bSaved)
        std::fprintf(stderr, "MakeSkinArt: cannot write %s\n", strPath.c_str());
    return bSaved;
}

// Opaque pictures (RGB24): anti-aliased edges blend into magenta, so edges are drawn without
// anti-aliasing to keep the key colour exact.
cairo_t* Begin(cairo_surface_t* pSurface)
{
    // The caller destroys the returned context and still owns the surface, which goes to Save.
    cairo_t* pCairo = cairo_create(pSurface);
    cairo_set_antialias(pCairo, CAIRO_ANTIALIAS_NONE);
    // The whole picture starts as key colour, so whatever the later shapes leave uncovered is
    // transparent.
    SetColour(pCairo, kMagenta);
    cairo_paint(pCairo);
    return pCairo;
}

bool DrawPlayer(const std::string& strFolder)
{
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 300, 90);
    cairo_t* pCairo = Begin(pSurface);
    // The body spans the full 300 x 90, so magenta survives just outside the four corner curves of
    // radius 14.
    RoundedRect(pCairo, 0, 0, 300, 90, 14);
    SetColour(pCairo, kBody);
    cairo_fill(pCairo);
    // The panel covers x 10 to 290 and y 8 to 40, inside the body. It has to come second, since
    // each fill paints over what is already there.
    RoundedRect(pCairo, 10, 8, 280, 32, 6);
    SetColour(pCairo, kPanel);
    cairo_fill(pCairo);
    cairo_destroy(pCairo);
    return Save(pSurface, strFolder + "/Player.png");
}

// A new value needs a case in DrawSymbol, or its buttons get a face with nothing on it.
enum class ESymbol { Previous, Play, Stop, Next, Pause, Speaker };

// The shapes are laid out for a 28 x 28 frame whose top left corner is (x, y); Stop, for example,
// covers 9 to 19 both ways and so is centred on 14. The cases only build the path, and the single
// fill at the end draws it in the colour the caller has set. The path must be empty on entry, or
// what is left in it is filled as well.
void DrawSymbol(cairo_t* pCairo, ESymbol eSymbol, double x, double y)
{
    switch (eSymbol) {
    case ESymbol::Play:
        cairo_move_to(pCairo, x + 11, y + 8);
        cairo_line_to(pCairo, x + 21, y + 14);
        cairo_line_to(pCairo, x + 11, y + 20);
        cairo_close_path(pCairo);
        break;
    case ESymbol::Stop:
        cairo_rectangle(pCairo, x + 9, y + 9, 10, 10);
        break;
    case ESymbol::Previous:
        // The bar and the triangle are separate sub-paths, so one fill draws both.
        cairo_rectangle(pCairo, x + 8, y + 8, 3, 12);
        cairo_move_to(pCairo, x + 20, y + 8);
        cairo_line_to(pCairo, x + 12, y + 14);
        cairo_line_to(pCairo, x + 20, y + 20);
        cairo_close_path(pCairo);
        break;
    case ESymbol::Next:
        cairo_rectangle(pCairo, x + 17, y + 8, 3, 12);
        cairo_move_to(pCairo, x + 8, y + 8);
        cairo_line_to(pCairo, x + 16, y + 14);
        cairo_line_to(pCairo, x + 8, y + 20);
        cairo_close_path(pCairo);
        break;
    case ESymbol::Pause:
        cairo_rectangle(pCairo, x + 9, y + 8, 4, 12);
        cairo_rectangle(pCairo, x + 15, y + 8, 4, 12);
        break;
    case ESymbol::Speaker:
        // The box ends at x + 12, where the cone begins, so the two join into one shape.
        cairo_rectangle(pCairo, x + 8, y + 11, 4, 6);
        cairo_move_to(pCairo, x + 12, y + 11);
        cairo_line_to(pCairo, x + 18, y + 7);
        cairo_line_to(pCairo, x + 18, y + 21);
        cairo_line_to(pCairo, x + 12, y + 17);
        cairo_close_path(pCairo);
        break;
    }
    cairo_fill(pCairo);
}

// Three frames of 28 x 28: normal, pressed, disabled.
bool DrawButton(const std::string& strFolder, const char* pszName, ESymbol eSymbol)
{
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 84, 28);
    cairo_t* pCairo = Begin(pSurface);
    // The two arrays are read by the same index, one entry for each frame, and their order is the
    // order of the frames in the picture.
    const SColour aFaces[3] = {kAccent, kLight, kPanel};
    const SColour aSymbols[3] = {kLight, kAccent, kBody};
    for (int i = 0; i < 3; ++i) {
        // Radius 13 in a frame of 28 leaves a pixel free on each side: for i = 2 the centre is 70
        // and the circle runs from 57 to 83, within 56 to 84. The fill below empties the path, so
        // the next circle starts without a joining line.
        cairo_arc(pCairo, i * 28 + 14, 14, 13, 0, 2 * M_PI);
        SetColour(pCairo, aFaces[i]);
        cairo_fill(pCairo);
        SetColour(pCairo, aSymbols[i]);
        DrawSymbol(pCairo, eSymbol, i * 28, 0);
    }
    cairo_destroy(pCairo);
    return Save(pSurface, strFolder + "/" + pszName + ".png");
}

// The volume track: the empty track, then the filled one, 100 x 8 each.
bool DrawVolume(const std::string& strFolder)
{
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 8);
    // Begin is not used because the two rectangles cover all 200 x 8 pixels and no key colour is
    // needed. Their edges lie on whole pixels, so anti-aliasing leaves no blended column at x =
    // 100.
    cairo_t* pCairo = cairo_create(pSurface);
    SetColour(pCairo, kPanel);
    cairo_rectangle(pCairo, 0, 0, 100, 8);
    cairo_fill(pCairo);
    SetColour(pCairo, kAccent);
    cairo_rectangle(pCairo, 100, 0, 100, 8);
    cairo_fill(pCairo);
    cairo_destroy(pCairo);
    return Save(pSurface, strFolder + "/Volume.png");
}

// A plain 8 x 8 square: the paint covers every pixel, so no magenta ground is laid first.
bool DrawThumb(const std::string& strFolder)
{
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
    cairo_t* pCairo = cairo_create(pSurface);
    SetColour(pCairo, kLight);
    cairo_paint(pCairo);
    cairo_destroy(pCairo);
    return Save(pSurface, strFolder + "/Thumb.png");
}

// The kit skin's player bar: buttons of four frames (normal, hover, pressed, disabled) on a
// transparent ground, a muted speaker crossed out, the display panel, and the slider parts.
bool DrawBarButton(const std::string& strFolder, const char* pszName, ESymbol eSymbol, bool bCrossed)
{
    // A new ARGB32 surface is fully transparent, so no ground is painted. Edges can stay
    // anti-aliased, because they fade into alpha and not into a key colour.
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 112, 28);
    cairo_t* pCairo = cairo_create(pSurface);
    // The order differs from DrawButton: hover comes second here, so the light pressed face is at
    // index 2 and not at 1.
    const SColour aFaces[4] = {kPanel, kAccent, kLight, kBody};
    const SColour aSymbols[4] = {kLight, kLight, kAccent, kPanel};
    for (int i = 0; i < 4; ++i) {
        cairo_arc(pCairo, i * 28 + 14, 14, 13, 0, 2 * M_PI);
        SetColour(pCairo, aFaces[i]);
        cairo_fill(pCairo);
        SetColour(pCairo, aSymbols[i]);
        DrawSymbol(pCairo, eSymbol, i * 28, 0);
        // The stroke is added after DrawSymbol has filled and emptied the path, and it takes the
        // symbol's colour. It runs from (19, 10) to (24, 18) in the frame, to the right of the
        // speaker's cone, which ends at 18, and inside the circle.
        if (bCrossed) {
            cairo_set_line_width(pCairo, 2);
            cairo_move_to(pCairo, i * 28 + 19, 10);
            cairo_line_to(pCairo, i * 28 + 24, 18);
            cairo_stroke(pCairo);
        }
    }
    cairo_destroy(pCairo);
    return Save(pSurface, strFolder + "/" + pszName + ".png");
}

// One opaque colour over the whole surface, for parts that need no shape of their own.
bool DrawFilled(const std::string& strFolder, const char* pszName, int nWidth, int nHeight, const SColour& colour)
{
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, nWidth, nHeight);
    cairo_t* pCairo = cairo_create(pSurface);
    SetColour(pCairo, colour);
    cairo_paint(pCairo);
    cairo_destroy(pCairo);
    return Save(pSurface, strFolder + "/" + pszName + ".png");
}

// Used for the kit skin and for each test skin. The && chain stops at the first picture that
// fails, leaving those already written in place; Save has then named the one that failed.
bool DrawPlayerBar(const std::string& strFolder)
{
    return DrawBarButton(strFolder, "BarPlay", ESymbol::Play, false) &&
           DrawBarButton(strFolder, "BarPause", ESymbol::Pause, false) &&
           DrawBarButton(strFolder, "BarStop", ESymbol::Stop, false) &&
           DrawBarButton(strFolder, "BarPrevious", ESymbol::Previous, false) &&
           DrawBarButton(strFolder, "BarNext", ESymbol::Next, false) &&
           DrawBarButton(strFolder, "BarMute", ESymbol::Speaker, true) &&
           DrawBarButton(strFolder, "BarMuteOff", ESymbol::Speaker, false) &&
           DrawFilled(strFolder, "BarDisplay", 16, 16, kBody) && DrawFilled(strFolder, "BarTrack", 16, 6, kPanel) &&
           DrawFilled(strFolder, "BarTrackFront", 16, 6, kAccent) && DrawFilled(strFolder, "BarThumb", 8, 12, kLight);
}

// The kit's selection lasso: a translucent accent square that stretches.
bool DrawLasso(const std::string& strFolder)
{
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* pCairo = cairo_create(pSurface);
    // Painted over a transparent surface, this leaves every pixel at 35 percent accent. Having no
    // border or gradient, the picture looks the same at any size.
    cairo_set_source_rgba(pCairo, kAccent.r, kAccent.g, kAccent.b, 0.35);
    cairo_paint(pCairo);
    cairo_destroy(pCairo);
    return Save(pSurface, strFolder + "/Lasso.png");
}

// A five-pointed star of radius dRadius centred at (x, y).
void StarPath(cairo_t* pCairo, double x, double y, double dRadius)
{
    for (int i = 0; i < 10; ++i) {
        // The ten corners are 36 degrees apart. The first is at -90 degrees, which points up
        // because cairo's y grows downwards.
        const double dAngle = -M_PI / 2 + i * M_PI / 5;
        // Even corners are the tips and odd ones the notches between them. With a radius of 6.5
        // the notches lie about 2.9 from the centre; a factor nearer 1 makes the star fatter.
        const double dLength = i % 2 == 0 ? dRadius : dRadius * 0.45;
        const double px = x + dLength * std::cos(dAngle);
        const double py = y + dLength * std::sin(dAngle);
        if (i == 0)
            cairo_move_to(pCairo, px, py);
        else
            cairo_line_to(pCairo, px, py);
    }
    cairo_close_path(pCairo);
}

// The rating star of the kit's lists and the player bar, three frames of 14 x 14: empty (an
// outline), set (filled), previewed under the mouse (filled, lighter).
bool DrawRatingStar(const std::string& strFolder)
{
    constexpr int kSize = 14;
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3 * kSize, kSize);
    cairo_t* pCairo = cairo_create(pSurface);
    cairo_set_line_width(pCairo, 1.0);
    for (int i = 0; i < 3; ++i) {
        // The centre is half a pixel below the middle because a star reaches further up than down:
        // its top tip is a full radius away, its lower tips only about 0.81 of it. Around y = 7.5
        // with radius 6.5 it spans 1.0 to about 12.8, nearly even in a frame of 14.
        StarPath(pCairo, i * kSize + kSize / 2.0, kSize / 2.0 + 0.5, kSize / 2.0 - 0.5);
        if (i == 0) {
            cairo_set_source_rgba(pCairo, kAccent.r, kAccent.g, kAccent.b, 0.55);
            cairo_stroke(pCairo);
            // The stroke has already emptied the path, so the outlined frame must skip the fill
            // and its colour.
            continue;
        }
        // These two golds are not in the shared palette, so a change to the palette leaves the set
        // and previewed stars as they are.
        const SColour colour = i == 1 ? SColour{0.95, 0.70, 0.16} : SColour{1.0, 0.84, 0.40};
        SetColour(pCairo, colour);
        cairo_fill(pCairo);
    }
    cairo_destroy(pCairo);
    return Save(pSurface, strFolder + "/RatingStar.png");
}

// The clear button after the stars, two frames of 14 x 14 (normal, under the mouse), and its
// place: the player bar's search clear button, one frame of the same size.
bool DrawClearButtons(const std::string& strFolder)
{
    constexpr int kSize = 14;
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * kSize, kSize);
    cairo_t* pCairo = cairo_create(pSurface);
    for (int i = 0; i < 2; ++i) {
        cairo_arc(pCairo, i * kSize + kSize / 2.0, kSize / 2.0, kSize / 2.0 - 1, 0, 2 * M_PI);
        // The frames differ in the alpha of the disc alone; the cross is equally opaque in both.
        cairo_set_source_rgba(pCairo, kPanel.r, kPanel.g, kPanel.b, i == 0 ? 0.35 : 0.85);
        cairo_fill(pCairo);
        cairo_set_line_width(pCairo, 1.6);
        SetColour(pCairo, kLight);
        // The two diagonals run from 4.5 to 9.5 inside the frame. Each begins with a move, so one
        // stroke draws them as separate lines.
        cairo_move_to(pCairo, i * kSize + 4.5, 4.5);
        cairo_line_to(pCairo, i * kSize + kSize - 4.5, kSize - 4.5);
        cairo_move_to(pCairo, i * kSize + kSize - 4.5, 4.5);
        cairo_line_to(pCairo, i * kSize + 4.5, kSize - 4.5);
        cairo_stroke(pCairo);
    }
    cairo_destroy(pCairo);
    if (!Save(pSurface, strFolder + "/RatingClear.png"))
        return false;
    // The variables can be reused without a leak: the first context was destroyed above, and Save
    // has destroyed the first surface.
    pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    pCairo = cairo_create(pSurface);
    // The same disc as above, radius 6 around (7, 7), but with no cross on it.
    cairo_arc(pCairo, kSize / 2.0, kSize / 2.0, kSize / 2.0 - 1, 0, 2 * M_PI);
    cairo_set_source_rgba(pCairo, kPanel.r, kPanel.g, kPanel.b, 0.6);
    cairo_fill(pCairo);
    cairo_destroy(pCairo);
    return Save(pSurface, strFolder + "/SearchClear.png");
}

// The search box's menu button, four frames of 16 x 16 (normal, under the mouse, pressed,
// greyed) on a transparent ground: a magnifier with the arrow of a menu beside it.
bool DrawSearchMenuButton(const std::string& strFolder)
{
    constexpr int kSize = 16;
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4 * kSize, kSize);
    cairo_t* pCairo = cairo_create(pSurface);
    // The normal and greyed frames share a colour and are told apart by the alpha of 0.35 set for
    // the last one.
    const SColour aMarks[4] = {kPanel, kAccent, kBody, kPanel};
    for (int i = 0; i < 4; ++i) {
        const double x = i * kSize;
        const SColour& mark = aMarks[i];
        cairo_set_source_rgba(pCairo, mark.r, mark.g, mark.b, i == 3 ? 0.35 : 1.0);
        cairo_set_line_width(pCairo, 1.8);
        cairo_arc(pCairo, x + 6, 6.5, 3.6, 0, 2 * M_PI);
        // The handle starts about 3.8 from the lens centre, within the stroked ring, which reaches
        // from 2.7 to 4.5, so no gap shows between them.
        cairo_move_to(pCairo, x + 8.7, 9.2);
        cairo_line_to(pCairo, x + 11.5, 12);
        // The magnifier is stroked and the arrow filled, so they need separate paths; the stroke
        // empties the first before the arrow begins. The arrow's right corner at x + 16 touches
        // the frame's edge, so it cannot move right without entering the next frame.
        cairo_stroke(pCairo);
        cairo_move_to(pCairo, x + 11, 3.5);
        cairo_line_to(pCairo, x + 16, 3.5);
        cairo_line_to(pCairo, x + 13.5, 6.5);
        cairo_close_path(pCairo);
        cairo_fill(pCairo);
    }
    cairo_destroy(pCairo);
    return Save(pSurface, strFolder + "/SearchMenu.png");
}

// The kit edit's frame, four states of 16 x 16 (normal, under the mouse, with the focus,
// greyed): a white field in a one-pixel border that stretches around its 3-pixel margins.
bool DrawEditFrame(const std::string& strFolder)
{
    constexpr int kSize = 16;
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4 * kSize, kSize);
    cairo_t* pCairo = cairo_create(pSurface);
    // The border must stay crisp when the picture is stretched, so no blended edge pixels are
    // allowed.
    cairo_set_antialias(pCairo, CAIRO_ANTIALIAS_NONE);
    const SColour kBorder{0.66, 0.71, 0.75};
    const SColour kGrey{0.91, 0.93, 0.95};
    const SColour aBorders[4] = {kBorder, kAccent, kAccent, kBorder};
    const SColour aFields[4] = {{1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}, kGrey};
    for (int i = 0; i < 4; ++i) {
        // The border is a full square with the field laid over it, not a stroke. Its thickness is
        // therefore just the inset of the second rectangle.
        SetColour(pCairo, aBorders[i]);
        cairo_rectangle(pCairo, i * kSize, 0, kSize, kSize);
        cairo_fill(pCairo);
        SetColour(pCairo, aFields[i]);
        // The mouse and focus frames share the accent border, and the thickness sets them apart:
        // the focus frame has 2 pixels around a 12 x 12 field, the others 1 pixel around 14 x 14.
        // Both fit in the 3-pixel margins.
        const double dInset = i == 2 ? 2 : 1;
        cairo_rectangle(pCairo, i * kSize + dInset, dInset, kSize - 2 * dInset, kSize - 2 * dInset);
        cairo_fill(pCairo);
    }
    cairo_destroy(pCairo);
    return Save(pSurface, strFolder + "/EditFrame.png");
}

// The player bar's search field, 24 x 24: a rounded light field with a border on a
// transparent ground; the corners give the search box its shape.
bool DrawSearchField(const std::string& strFolder)
{
    constexpr int kSize = 24;
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* pCairo = cairo_create(pSurface);
    // The half-pixel offset puts the outline on pixel centres, from 0.5 to 23.5, so the one-pixel
    // stroke fills the outermost pixels exactly instead of spreading over two.
    RoundedRect(pCairo, 0.5, 0.5, kSize - 1, kSize - 1, 8);
    SetColour(pCairo, kLight);
    // The path is kept for the stroke. The border goes on last because the fill would cover its
    // inner half.
    cairo_fill_preserve(pCairo);
    cairo_set_line_width(pCairo, 1.0);
    SetColour(pCairo, kPanel);
    cairo_stroke(pCairo);
    cairo_destroy(pCairo);
    return Save(pSurface, strFolder + "/SearchField.png");
}

// Groups the two field pictures so that the kit and test skins draw the same pair.
bool DrawEditArt(const std::string& strFolder)
{
    return DrawEditFrame(strFolder) && DrawSearchField(strFolder);
}

// The store list's row buttons: three frames of 18 x 16 (normal, under the mouse, pressed), a
// round face with its mark: play, buy (a plus) and download (an arrow down).
enum class EListMark { Play, Buy, Download };

// Draws one picture for each mark. Here x and y are the centre of the frame, unlike DrawSymbol's
// top left corner, so the marks are written as offsets around it. For i = 1 the centre is (27, 8)
// and the face, radius 7.5, spans 19.5 to 34.5 of the frame's 18 to 36.
bool DrawListButton(const std::string& strFolder, const char* pszName, EListMark eMark)
{
    constexpr int kWidth = 18;
    constexpr int kHeight = 16;
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3 * kWidth, kHeight);
    cairo_t* pCairo = cairo_create(pSurface);
    const SColour aFaces[3] = {kPanel, kAccent, kBody};
    for (int i = 0; i < 3; ++i) {
        const double x = i * kWidth + kWidth / 2.0;
        const double y = kHeight / 2.0;
        cairo_arc(pCairo, x, y, kHeight / 2.0 - 0.5, 0, 2 * M_PI);
        SetColour(pCairo, aFaces[i]);
        cairo_fill(pCairo);
        SetColour(pCairo, kLight);
        cairo_set_line_width(pCairo, 2);
        // Each case draws its own mark, since some are filled, some stroked and one is both. Each
        // must end with an empty path, or the next frame's circle would be joined to the remains.
        switch (eMark) {
        case EListMark::Play:
            cairo_move_to(pCairo, x - 2.5, y - 4);
            cairo_line_to(pCairo, x + 4, y);
            cairo_line_to(pCairo, x - 2.5, y + 4);
            cairo_close_path(pCairo);
            cairo_fill(pCairo);
            break;
        case EListMark::Buy:
            cairo_move_to(pCairo, x - 4, y);
            cairo_line_to(pCairo, x + 4, y);
            cairo_move_to(pCairo, x, y - 4);
            cairo_line_to(pCairo, x, y + 4);
            cairo_stroke(pCairo);
            break;
        case EListMark::Download:
            cairo_move_to(pCairo, x, y - 4.5);
            // The shaft runs 2 pixels into the arrow head, which starts at y, so the two overlap
            // without a seam. It is stroked before the head is begun, because the head is filled.
            cairo_line_to(pCairo, x, y + 2);
            cairo_stroke(pCairo);
            cairo_move_to(pCairo, x - 4, y);
            cairo_line_to(pCairo, x, y + 4.5);
            cairo_line_to(pCairo, x + 4, y);
            cairo_close_path(pCairo);
            cairo_fill(pCairo);
            break;
        }
    }
    cairo_destroy(pCairo);
    return Save(pSurface, strFolder + "/" + pszName + ".png");
}

// Only the kit folder gets these three; DrawOrvelleArt does not call this.
bool DrawListButtons(const std::string& strFolder)
{
    return DrawListButton(strFolder, "ListPlay", EListMark::Play) &&
           DrawListButton(strFolder, "ListBuy", EListMark::Buy) &&
           DrawListButton(strFolder, "ListDownload", EListMark::Download);
}

// ---- The "Orvelle" test skins of the skinned, family and panel player bars: the kit's
// pictures again, a frame top and a display for each bar height, mode and caption buttons, a
// logo, the panel's controls ground and decoration, and the family bar's search button.

bool DrawGradient(const std::string& strFolder, const char* pszName, int nWidth, int nHeight, const SColour& top,
                  const SColour& bottom)
{
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, nWidth, nHeight);
    cairo_t* pCairo = cairo_create(pSurface);
    // The gradient line is vertical, so the colour depends on y alone and the picture can be
    // stretched sideways without a change. With equal colours at both ends the result is flat.
    cairo_pattern_t* pPattern = cairo_pattern_create_linear(0, 0, 0, nHeight);
    cairo_pattern_add_color_stop_rgb(pPattern, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(pPattern, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(pCairo, pPattern);
    cairo_paint(pCairo);
    cairo_pattern_destroy(pPattern);
    cairo_destroy(pCairo);
    return Save(pSurface, strFolder + "/" + pszName + ".png");
}

// Marks for the square buttons of DrawMarkButton; each needs a case in DrawMark.
enum class EMark { Continuous, Shuffle, Sonwerk, Minimize, Maximize, Restore, Close, Search };

// Builds the mark's path as fractions of the frame size d, so one description serves buttons of
// 18, 20 and 22, and strokes it in the caller's colour. x is the frame's left edge, and y is
// counted from 0, so the frames must lie in a single row. The path must be empty on entry.
void DrawMark(cairo_t* pCairo, EMark eMark, double x, double d)
{
    // The line width does not scale with d, so a mark on a much larger button would look thin.
    cairo_set_line_width(pCairo, 1.6);
    const double c = x + d / 2;
    const double m = d / 2;
    switch (eMark) {
    case EMark::Continuous:
        // The arc stops 0.3 radians short of a full turn at each end, leaving a gap of about 34
        // degrees on the right. With d = 20 its radius is 5.2.
        cairo_arc(pCairo, c, m, d * 0.26, 0.3, 2 * M_PI - 0.3);
        break;
    case EMark::Shuffle:
        cairo_move_to(pCairo, x + d * 0.25, d * 0.3);
        cairo_line_to(pCairo, x + d * 0.75, d * 0.7);
        cairo_move_to(pCairo, x + d * 0.25, d * 0.7);
        cairo_line_to(pCairo, x + d * 0.75, d * 0.3);
        break;
    case EMark::Sonwerk:
        cairo_move_to(pCairo, x + d * 0.2, m);
        cairo_curve_to(pCairo, x + d * 0.35, d * 0.2, x + d * 0.5, d * 0.2, c, m);
        cairo_curve_to(pCairo, x + d * 0.5, d * 0.8, x + d * 0.65, d * 0.8, x + d * 0.8, m);
        break;
    case EMark::Minimize:
        cairo_move_to(pCairo, x + d * 0.3, d * 0.68);
        cairo_line_to(pCairo, x + d * 0.7, d * 0.68);
        break;
    case EMark::Maximize:
        cairo_rectangle(pCairo, x + d * 0.3, d * 0.3, d * 0.4, d * 0.4);
        break;
    case EMark::Restore:
        // A whole square in front, then just the top and right sides of the one behind it, shifted
        // up and to the right.
        cairo_rectangle(pCairo, x + d * 0.3, d * 0.38, d * 0.32, d * 0.32);
        cairo_move_to(pCairo, x + d * 0.4, d * 0.28);
        cairo_line_to(pCairo, x + d * 0.72, d * 0.28);
        cairo_line_to(pCairo, x + d * 0.72, d * 0.6);
        break;
    case EMark::Close:
        cairo_move_to(pCairo, x + d * 0.3, d * 0.3);
        cairo_line_to(pCairo, x + d * 0.7, d * 0.7);
        cairo_move_to(pCairo, x + d * 0.7, d * 0.3);
        cairo_line_to(pCairo, x + d * 0.3, d * 0.7);
        break;
    case EMark::Search:
        cairo_arc(pCairo, x + d * 0.44, d * 0.44, d * 0.2, 0, 2 * M_PI);
        // The handle starts 0.14 d right of and below the lens centre, about 0.198 d away, so it
        // meets the ring of radius 0.2 d.
        cairo_move_to(pCairo, x + d * 0.58, d * 0.58);
        cairo_line_to(pCairo, x + d * 0.78, d * 0.78);
        break;
    }
    cairo_stroke(pCairo);
}

// Four frames of d x d (normal, hover, pressed, disabled), a rounded face with the mark.
bool DrawMarkButton(const std::string& strFolder, const char* pszName, EMark eMark, int d)
{
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4 * d, d);
    cairo_t* pCairo = cairo_create(pSurface);
    const SColour aFaces[4] = {kPanel, kAccent, kLight, kBody};
    const SColour aMarks[4] = {kLight, kLight, kAccent, kPanel};
    for (int i = 0; i < 4; ++i) {
        // The face stays a pixel inside its frame, so neighbours are 2 pixels apart: with d = 20
        // the first spans 1 to 19 and the second 21 to 39.
        RoundedRect(pCairo, i * d + 1, 1, d - 2, d - 2, 4);
        SetColour(pCairo, aFaces[i]);
        cairo_fill(pCairo);
        SetColour(pCairo, aMarks[i]);
        DrawMark(pCairo, eMark, i * d, d);
    }
    cairo_destroy(pCairo);
    return Save(pSurface, strFolder + "/" + pszName + ".png");
}

// A rounded accent face of w x h with five light level bars in the middle.
bool DrawLogo(const std::string& strFolder, const char* pszName, int w, int h)
{
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* pCairo = cairo_create(pSurface);
    RoundedRect(pCairo, 1, 1, w - 2, h - 2, 10);
    SetColour(pCairo, kAccent);
    cairo_fill(pCairo);
    SetColour(pCairo, kLight);
    // The bars are designed for a height of 40 and scale with h alone. The group is 60 units wide,
    // so w must be at least 1.5 times h to hold it.
    const double dUnit = h / 40.0;
    for (int i = 0; i < 5; ++i) {
        // The remainder gives an uneven but fixed pattern: for i from 0 to 4 it is 0, 3, 2, 1, 0,
        // so the heights are 8, 23, 18, 13 and 8 units.
        const double dHeight = (8 + 5 * ((i * 7) % 4)) * dUnit;
        // Bars of 8 units at steps of 13 fill 4 * 13 + 8 = 60 units, so starting 30 left of the
        // middle centres them. At 120 x 40 they run from x = 30 to 90.
        cairo_rectangle(pCairo, w / 2.0 - 30 * dUnit + i * 13 * dUnit, h / 2.0 - dHeight / 2, 8 * dUnit, dHeight);
    }
    cairo_fill(pCairo);
    cairo_destroy(pCairo);
    return Save(pSurface, strFolder + "/" + pszName + ".png");
}

// Writes a complete test skin into one folder, reusing the kit's drawing functions, and stops at
// the first failure. The numbers in the frame top and display names are the heights passed with
// them, so the two must change together.
bool DrawOrvelleArt(const std::string& strFolder)
{
    const SColour kDeep{0.08, 0.11, 0.15};
    return DrawLasso(strFolder) && DrawRatingStar(strFolder) && DrawClearButtons(strFolder) &&
           DrawSearchMenuButton(strFolder) && DrawEditArt(strFolder) && DrawPlayerBar(strFolder) &&
           DrawGradient(strFolder, "FrameTop84", 16, 84, kPanel, kBody) &&
           DrawGradient(strFolder, "FrameTop130", 16, 130, kPanel, kBody) &&
           DrawGradient(strFolder, "FrameSide", 4, 16, kBody, kBody) &&
           DrawGradient(strFolder, "Display56", 16, 56, kDeep, kBody) &&
           DrawGradient(strFolder, "Display80", 16, 80, kDeep, kBody) &&
           DrawGradient(strFolder, "PanelControls", 16, 250, kPanel, kDeep) &&
           DrawMarkButton(strFolder, "Continuous", EMark::Continuous, 20) &&
           DrawMarkButton(strFolder, "Shuffle", EMark::Shuffle, 20) &&
           DrawMarkButton(strFolder, "Sonwerk", EMark::Sonwerk, 20) &&
           DrawMarkButton(strFolder, "CaptionMinimize", EMark::Minimize, 18) &&
           DrawMarkButton(strFolder, "CaptionMaximize", EMark::Maximize, 18) &&
           DrawMarkButton(strFolder, "CaptionRestore", EMark::Restore, 18) &&
           DrawMarkButton(strFolder, "CaptionClose", EMark::Close, 18) &&
           DrawMarkButton(strFolder, "SearchGo", EMark::Search, 22) && DrawLogo(strFolder, "Logo", 120, 40) &&
           DrawFilled(strFolder, "Decoration", 10, 10, kAccent) && DrawLogo(strFolder, "LogoImage", 150, 60) &&
           DrawGradient(strFolder, "LogoBackground", 16, 16, kLight, kLight) &&
           DrawGradient(strFolder, "LogoFooter", 16, 24, kPanel, kBody);
}

} // namespace

// The kit menu's pictures, both stretched over their places: the window's back (a light panel
// that darkens a little downwards, inside a one-pixel frame) and the item, two frames side by
// side (normal: nothing over the back; highlighted: an accent band under the white text).
// Sets a source that runs from one colour at the top to another at nHeight.
void SetDownwardFade(cairo_t* pCairo, int nHeight, const SColour& top, const SColour& bottom)
{
    cairo_pattern_t* pFade = cairo_pattern_create_linear(0, 0, 0, nHeight);
    cairo_pattern_add_color_stop_rgb(pFade, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(pFade, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(pCairo, pFade);
    // The context holds its own reference to the pattern, so it stays usable as the source after
    // this one is released.
    cairo_pattern_destroy(pFade);
}

// Both pictures use SetDownwardFade, which replaces the source and leaves the path alone.
bool DrawMenuArt(const std::string& strFolder)
{
    constexpr int kBackWidth = 200;
    constexpr int kBackHeight = 300;
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kBackWidth, kBackHeight);
    cairo_t* pCairo = cairo_create(pSurface);
    SetDownwardFade(pCairo, kBackHeight, SColour{0.985, 0.988, 0.992}, SColour{0.93, 0.945, 0.96});
    cairo_paint(pCairo);
    // The plain colour replaces the fade as the source, otherwise the frame would be stroked in
    // the background's own colours.
    cairo_set_source_rgb(pCairo, 0.66, 0.71, 0.75);
    cairo_set_line_width(pCairo, 1.0);
    // Half-pixel coordinates make the one-pixel line fill the outermost rows and columns exactly.
    cairo_rectangle(pCairo, 0.5, 0.5, kBackWidth - 1, kBackHeight - 1);
    cairo_stroke(pCairo);
    cairo_destroy(pCairo);
    if (!Save(pSurface, strFolder + "/MenuBack.png"))
        return false;

    constexpr int kItemWidth = 96;
    constexpr int kItemHeight = 20;
    pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * kItemWidth, kItemHeight);
    pCairo = cairo_create(pSurface);
    // Only the second frame is drawn on; the first stays fully transparent as the surface was
    // created. The band covers x 98 to 190 of the frame's 96 to 192, and y 1 to 19.
    RoundedRect(pCairo, kItemWidth + 2, 1, kItemWidth - 4, kItemHeight - 2, 3);
    SetDownwardFade(pCairo, kItemHeight, SColour{0.23, 0.50, 0.77}, SColour{0.17, 0.42, 0.69});
    cairo_fill(pCairo);
    cairo_destroy(pCairo);
    return Save(pSurface, strFolder + "/MenuItem.png");
}

int main(int argc, char** argv)
{
    // argv[0] is the program itself, so two folders make an argc of 3. Wrong usage returns 2, a
    // failed picture 1.
    if (argc < 3) {
        std::fprintf(stderr, "usage: MakeSkinArt <mini skin folder> <kit skin folder> [<test skin folder>...]\n");
        return 2;
    }
    const std::string strFolder = argv[1];
    // The mini skin comes first, so a failure there also skips the kit skin.
    const bool bDone = DrawPlayer(strFolder) && DrawButton(strFolder, "Previous", ESymbol::Previous) &&
                       DrawButton(strFolder, "Play", ESymbol::Play) && DrawButton(strFolder, "Stop", ESymbol::Stop) &&
                       DrawButton(strFolder, "Next", ESymbol::Next) && DrawVolume(strFolder) && DrawThumb(strFolder) &&
                       DrawLasso(argv[2]) && DrawRatingStar(argv[2]) && DrawClearButtons(argv[2]) &&
                       DrawSearchMenuButton(argv[2]) && DrawEditArt(argv[2]) &&
                       DrawMarkButton(argv[2], "SearchGo", EMark::Search, 22) && DrawPlayerBar(argv[2]) &&
                       DrawListButtons(argv[2]) && DrawMenuArt(argv[2]);
    // Starts as true so that a call without test folders can still succeed. The loop does not look
    // at bDone: the test skins are drawn even when an earlier picture failed, and the first
    // failing test folder ends the loop.
    bool bTestSkins = true;
    for (int i = 3; i < argc && bTestSkins; ++i)
        bTestSkins = DrawOrvelleArt(argv[i]);
    return bDone && bTestSkins ? 0 : 1;
}
