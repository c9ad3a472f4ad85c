/*
 * Supplies compile-time constants and plain structures, with no functions and no state of its own.
 * Some groups of constants are enumerations, where one value is passed at a time and must be
 * compared whole. Others are bit flags joined with |, and a few, such as the text alignments, mix
 * both, so the way to test a value depends on its group. The structures have no default member
 * values, so a local one holds garbage until it is brace-initialised or filled.
 */
#pragma once
// The drawing layer's constants and structures, with the values of the Windows interface.
// Functions are declared by family: GdiObject.h (objects), DeviceContext.h (device
// contexts, state, clipping), Drawing.h (pens, brushes, shapes, fills), Bitmap.h (bitmaps,
// DIB sections, blits), Region.h (regions), Text.h (fonts and text), Icon.h (icons),
// ImageList.h (image lists), SysColors.h (system colours).
//
// Pixels: 32-bit surfaces hold premultiplied 0xAARRGGBB words (cairo's ARGB32, the byte
// order B, G, R, A of a 32-bit DIB). LOGPIXELSX/Y is 96.
// Thread: any (types and constants only).

#include "platform/base/WinTypes.h"

// A point is 1/72 inch, so a 9 point font comes to 9 * 96 / 72 = 12 pixels.
inline constexpr int kScreenDpi = 96;

// Left incomplete here: the handle can be passed and compared but not looked into, and another
// pointer type does not convert to it without a cast.
struct _IMAGELIST;
typedef _IMAGELIST* HIMAGELIST;

// ---- Object kinds (GetObjectType)

inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_DC = 3;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;
inline constexpr DWORD OBJ_REGION = 8;
// A memory DC has a kind of its own, so a test for any device context must accept both 3 and 10.
inline constexpr DWORD OBJ_MEMDC = 10;

// ---- Stock objects (GetStockObject)

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
// The stock indices have holes: 9 and 15 name nothing here, so a table indexed by them needs empty
// slots.
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int SYSTEM_FIXED_FONT = 16;
inline constexpr int DEFAULT_GUI_FONT = 17;
// In Windows this brush and DC_PEN take their colour from the device context they draw in, not
// from the object.
inline constexpr int DC_BRUSH = 18;
inline constexpr int DC_PEN = 19;

// ---- Device capabilities (GetDeviceCaps)

inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SHADEBLENDCAPS = 120;
inline constexpr int DESKTOPVERTRES = 117;
inline constexpr int DESKTOPHORZRES = 118;
// These two are bits of the answer to SHADEBLENDCAPS, not further indices to ask for.
inline constexpr int SB_CONST_ALPHA = 0x00000001;
inline constexpr int SB_PIXEL_ALPHA = 0x00000002;

// ---- Background modes, text alignment, ExtTextOut options

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr UINT TA_NOUPDATECP = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
// Contains the bit of TA_RIGHT (6 & 2 is 2), so a plain bit test for right alignment also hits
// centred text. Mask with TA_CENTER and compare the result: 0 is left, 2 right, 6 centre.
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
// Contains TA_BOTTOM's bit in the same way (24 is 8 | 16): mask with TA_BASELINE and compare.
inline constexpr UINT TA_BASELINE = 24;
inline constexpr UINT GDI_ERROR = 0xFFFFFFFF;
// A colour proper uses the low 24 bits (0x00BBGGRR), so all ones cannot be mistaken for one.
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

// ---- DrawText formats

inline constexpr UINT DT_TOP = 0x00000000;
inline constexpr UINT DT_LEFT = 0x00000000;
inline constexpr UINT DT_CENTER = 0x00000001;
inline constexpr UINT DT_RIGHT = 0x00000002;
inline constexpr UINT DT_VCENTER = 0x00000004;
inline constexpr UINT DT_BOTTOM = 0x00000008;
inline constexpr UINT DT_WORDBREAK = 0x00000010;
inline constexpr UINT DT_SINGLELINE = 0x00000020;
inline constexpr UINT DT_EXPANDTABS = 0x00000040;
// In Windows this flag turns bits 8 to 15 of the format into the tab width, the same bits as
// DT_NOCLIP up to DT_END_ELLIPSIS. A width of 4 is 0x0400, which would otherwise read as
// DT_CALCRECT.
inline constexpr UINT DT_TABSTOP = 0x00000080;
inline constexpr UINT DT_NOCLIP = 0x00000100;
inline constexpr UINT DT_EXTERNALLEADING = 0x00000200;
inline constexpr UINT DT_CALCRECT = 0x00000400;
inline constexpr UINT DT_NOPREFIX = 0x00000800;
inline constexpr UINT DT_INTERNAL = 0x00001000;
inline constexpr UINT DT_EDITCONTROL = 0x00002000;
inline constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
inline constexpr UINT DT_END_ELLIPSIS = 0x00008000;
// In Windows the shortened text is written back into the caller's buffer, which must be writable
// and have room for the ellipsis.
inline constexpr UINT DT_MODIFYSTRING = 0x00010000;
inline constexpr UINT DT_RTLREADING = 0x00020000;
inline constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
inline constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x00080000;
inline constexpr UINT DT_HIDEPREFIX = 0x00100000;
inline constexpr UINT DT_PREFIXONLY = 0x00200000;

// ---- Fonts

inline constexpr int LF_FACESIZE = 32;

inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_THIN = 100;
inline constexpr LONG FW_EXTRALIGHT = 200;
inline constexpr LONG FW_LIGHT = 300;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_MEDIUM = 500;
inline constexpr LONG FW_SEMIBOLD = 600;
inline constexpr LONG FW_BOLD = 700;
inline constexpr LONG FW_EXTRABOLD = 800;
inline constexpr LONG FW_HEAVY = 900;

inline constexpr BYTE ANSI_CHARSET = 0;
// Not zero: a LOGFONTW that is merely zeroed asks for ANSI_CHARSET.
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SYMBOL_CHARSET = 2;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE OUT_TT_PRECIS = 4;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE NONANTIALIASED_QUALITY = 3;
inline constexpr BYTE ANTIALIASED_QUALITY = 4;
inline constexpr BYTE CLEARTYPE_QUALITY = 5;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
// The family sits in the high four bits and the pitch in the low ones, so both share one byte:
// FF_MODERN | FIXED_PITCH is 0x31.
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
// By the Windows convention this bit, when set in tmPitchAndFamily, means a variable pitch, the
// reverse of what it means as FIXED_PITCH in a LOGFONTW.
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;

inline constexpr DWORD FR_PRIVATE = 0x10;

struct LOGFONTW {
    // In Windows a negative height asks for the em height and a positive one for the whole cell:
    // -12 gives a 12 pixel em in a taller cell.
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The terminating null counts, which leaves 31 units for the name.
    WCHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTW LOGFONT;

// The height is ascent plus descent, and the internal leading lies inside it: ascent 12 and
// descent 3 make 15, of which a leading of 3 leaves an em of 12. The external leading is extra
// space between lines, outside the height.
struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRICW TEXTMETRIC;

// In Windows the tab length and margins count average character widths, not pixels; uiLengthDrawn
// is an output, and the caller sets cbSize first.
struct DRAWTEXTPARAMS {
    UINT cbSize;
    int iTabLength;
    int iLeftMargin;
    int iRightMargin;
    UINT uiLengthDrawn;
};

// ---- Pens and brushes

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;
// The styles under this mask are an enumeration, not flags: PS_DASHDOT (3) equals PS_DASH |
// PS_DOT. Mask, then compare.
inline constexpr int PS_STYLE_MASK = 0x0000000F;

inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HOLLOW = BS_NULL;
inline constexpr UINT BS_HATCHED = 2;
inline constexpr UINT BS_PATTERN = 3;

struct LOGPEN {
    UINT lopnStyle;
    // Windows takes the pen's width from x and ignores y.
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Its meaning follows lbStyle: a hatch index for BS_HATCHED, a bitmap handle for BS_PATTERN,
    // hence the pointer-sized type.
    ULONG_PTR lbHatch;
};

// Polygon fill modes.
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;

// Mix modes of pens (SetROP2).
inline constexpr int R2_BLACK = 1;
// Each mode is one more than its truth table, with the pen as 1100 and the screen as 1010 in
// binary. Inverting the screen gives 0101, which is 5, so the mode is 6; pen XOR screen gives
// 0110, so 7.
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_WHITE = 16;

// ---- Bitmaps and blits

inline constexpr DWORD SRCCOPY = 0x00CC0020;
// Bits 16 to 23 of a raster operation are its truth table, with pattern 0xF0, source 0xCC and
// destination 0xAA: 0xCC | 0xAA is the 0xEE here, and 0xCC & 0xAA the 0x88 of SRCAND.
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;
// A flag added to an operation: SRCCOPY | CAPTUREBLT is 0x40CC0020, so it must be masked off
// before operations are compared.
inline constexpr DWORD CAPTUREBLT = 0x40000000;

inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr UINT DIB_RGB_COLORS = 0;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Step between rows by this, not by the width: 5 pixels of 3 bytes take 15 bytes, padded to 16
    // in a DIB.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // negative: top-down rows
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

// Blue comes first, whereas a COLORREF has red in its lowest byte: pure red is 0x000000FF as a
// COLORREF but the bytes 00 00 FF 00 here.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Stands for a table of variable length, so sizeof covers one entry only: a 256-colour header
    // needs 40 + 256 * 4 = 1064 bytes.
    RGBQUAD bmiColors[1];
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

inline constexpr BYTE AC_SRC_OVER = 0x00;
inline constexpr BYTE AC_SRC_ALPHA = 0x01;

// With AC_SRC_ALPHA the source must be premultiplied, and the constant alpha scales it further:
// half-opaque red, 0x80800000, at a constant of 128 acts as about 0x40400000.
struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};

// Channels run to 16 bits with an 8-bit value in the high byte, so 0xFF becomes 0xFF00.
typedef USHORT COLOR16;
struct TRIVERTEX {
    LONG x;
    LONG y;
    COLOR16 Red;
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
};
// The members are indices into the TRIVERTEX array, not coordinates.
struct GRADIENT_RECT {
    ULONG UpperLeft;
    ULONG LowerRight;
};
struct GRADIENT_TRIANGLE {
    ULONG Vertex1;
    ULONG Vertex2;
    ULONG Vertex3;
};
inline constexpr ULONG GRADIENT_FILL_RECT_H = 0x00000000;
inline constexpr ULONG GRADIENT_FILL_RECT_V = 0x00000001;
inline constexpr ULONG GRADIENT_FILL_TRIANGLE = 0x00000002;

// ---- Regions

inline constexpr int ERROR = 0;
// An empty region is a success: a non-zero test tells failure apart, not emptiness.
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int RGN_ERROR = ERROR;

inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;

// ---- 3-D edges (DrawEdge)

inline constexpr UINT BDR_RAISEDOUTER = 0x0001;
inline constexpr UINT BDR_SUNKENOUTER = 0x0002;
inline constexpr UINT BDR_RAISEDINNER = 0x0004;
inline constexpr UINT BDR_SUNKENINNER = 0x0008;
inline constexpr UINT BDR_OUTER = BDR_RAISEDOUTER | BDR_SUNKENOUTER;
inline constexpr UINT BDR_INNER = BDR_RAISEDINNER | BDR_SUNKENINNER;
// An edge joins one outer and one inner line; the etched and bump forms mix raised with sunken to
// give a groove or a ridge.
inline constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
inline constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
inline constexpr UINT BF_LEFT = 0x0001;
inline constexpr UINT BF_TOP = 0x0002;
inline constexpr UINT BF_RIGHT = 0x0004;
inline constexpr UINT BF_BOTTOM = 0x0008;
inline constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
inline constexpr UINT BF_MIDDLE = 0x0800;
inline constexpr UINT BF_SOFT = 0x1000;
inline constexpr UINT BF_ADJUST = 0x2000;
inline constexpr UINT BF_FLAT = 0x4000;
inline constexpr UINT BF_MONO = 0x8000;

// ---- Icons and images

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    // In Windows, when hbmColor is null the mask is twice the icon's height, the AND half above
    // the XOR half: 64 rows for a 32 pixel icon.
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};

inline constexpr UINT DI_MASK = 0x0001;
inline constexpr UINT DI_IMAGE = 0x0002;
inline constexpr UINT DI_NORMAL = 0x0003;
inline constexpr UINT DI_DEFAULTSIZE = 0x0008;

inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;
inline constexpr UINT LR_DEFAULTCOLOR = 0x00000000;
inline constexpr UINT LR_LOADFROMFILE = 0x00000010;
inline constexpr UINT LR_CREATEDIBSECTION = 0x00002000;
inline constexpr UINT LR_DEFAULTSIZE = 0x00000040;
inline constexpr UINT LR_SHARED = 0x00008000;

// The same value as CLR_INVALID, so only the function in use tells which is meant.
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
// Test for this before reducing a colour to 24 bits, which would turn it into black.
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;
