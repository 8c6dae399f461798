// Device contexts, drawing objects, bitmaps, blits, vector drawing, clipping, transforms and
// text on device contexts. Calls keep the documented names, argument order and failure values:
// a null, stale or foreign handle makes a call fail (0, FALSE, HGDI_ERROR, CLR_INVALID) and
// never crashes. Raster device contexts need no GUI application object.
#pragma once

#include "platform/font_types.h"
#include "platform/gdi_types.h"

namespace win {

// --- Device contexts -------------------------------------------------------------------------

// GetDC(0) is the screen: 96 dpi, 24 bits per pixel, a raster display.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// A memory device context with a 1x1 monochrome bitmap selected; null reference = the screen.
HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);
// Pushes the whole drawing state; answers the new depth (> 0) or 0.
int SaveDC(HDC dc);
// A positive level restores that saved state; a negative one counts back from the newest.
BOOL RestoreDC(HDC dc, int level);

// --- Objects ---------------------------------------------------------------------------------

// Answers the object it replaced, 0 on a bad handle, HGDI_ERROR when the object cannot be
// selected (a bitmap into a non-memory DC or one selected elsewhere). Selecting a region sets
// the clip and answers the region kind.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Fails for a bitmap selected into a DC. A selected pen, brush or font loses its handle but stays
// in use until it is replaced; stock objects are never deleted (the call succeeds).
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
DWORD GetObjectType(HGDIOBJ object);
// Bitmaps fill BITMAP (or DIBSECTION when asked for that size), pens LOGPEN, brushes LOGBRUSH,
// fonts LOGFONTA/W. A null buffer answers the size needed.
int GetObjectA(HGDIOBJ object, int size, void* buffer);
int GetObjectW(HGDIOBJ object, int size, void* buffer);
int GetObject(HGDIOBJ object, int size, void* buffer);

HPALETTE CreatePalette(const LOGPALETTE* palette);
// Palettes have no effect on true-colour surfaces; these keep the bookkeeping only.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);

// --- Bitmaps ---------------------------------------------------------------------------------

// A device-independent bitmap of 1, 4, 8, 24 or 32 bits (BI_RGB; 16 and 32 bits also
// BI_BITFIELDS), zero-filled, whose *bits is the memory drawing changes. Images over the
// picture memory limit (0x10000000 bytes) fail.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// A bitmap in the format of the DC's selected bitmap (24 bits for the screen and page DCs).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// 1 bit per pixel (monochrome: 0 black, 1 white) or a colour bitmap of 16, 24 or 32 bits; `bits`
// are rows padded to 2 bytes, top-down.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// Copies rows [start, start + lines) into the caller's DIB layout (rows counted from the
// bottom for bottom-up targets). A null `bits` with biBitCount 0 fills the header. Answers the
// lines copied, 0 on failure. Indexed targets need the bitmap's own depth, or 1 bit.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage);
// Only the destination origin goes through the DC's mapping; the image is never scaled.
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage);
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
BOOL GdiFlush();

// --- Blits -----------------------------------------------------------------------------------

// Colour to monochrome: source pixels equal to the source DC's background colour become 1.
// Monochrome to colour: 0 takes the destination's text colour, 1 its background colour.
// Both rectangles are logical (each DC's transform applies; one that turns or shears fails). A
// negative size mirrors, and the coordinate is then the last pixel. A printer page can be the
// destination of copies and fills only, never a source.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// --- State -----------------------------------------------------------------------------------

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

// --- Pens, brushes and vector drawing --------------------------------------------------------

// Width 0 or 1 is one device pixel; dash styles hold for widths up to 1 (wider pens are solid).
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                  const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
// Solid and null brushes.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL GetCurrentPositionEx(HDC dc, POINT* position);
// Lines leave out their end point.
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
BOOL PolyBezier(HDC dc, const POINT* points, DWORD count);
BOOL PolyBezierTo(HDC dc, const POINT* points, DWORD count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
// GM_COMPATIBLE leaves out the right and bottom edges; GM_ADVANCED includes them.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
// Counter-clockwise from the start radial to the end radial; equal radials draw the whole
// ellipse.
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
           int yEnd);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd);
// Leaves out the right and bottom edges.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);

// --- Paths (device coordinates) -------------------------------------------------------------

// Between BeginPath and EndPath the line and shape calls add figures instead of drawing.
BOOL BeginPath(HDC dc);
BOOL EndPath(HDC dc);
BOOL AbortPath(HDC dc);
BOOL CloseFigure(HDC dc);
// These use up the finished path; they fail when there is none.
BOOL FillPath(HDC dc);
BOOL StrokePath(HDC dc);
BOOL StrokeAndFillPath(HDC dc);
BOOL SelectClipPath(HDC dc, int mode);

// --- Regions and clipping (device coordinates) -----------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// The pixels whose centres lie inside the polygons (mode ALTERNATE or WINDING).
HRGN CreatePolygonRgn(const POINT* points, int count, int mode);
HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int mode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// Answers the kind of the result (NULLREGION, SIMPLEREGION, COMPLEXREGION) or ERROR.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, RECT* box);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
// Size needed with a null buffer; otherwise the rectangles as RGNDATA.
DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data);
HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data);

// A copy of the region becomes the clip (null removes it).
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
// Copies the clip into `region`: 1 with a clip, 0 without, -1 on error.
int GetClipRgn(HDC dc, HRGN region);
// The bounds of the clip (or of the surface) in logical coordinates.
int GetClipBox(HDC dc, RECT* box);
BOOL RectVisible(HDC dc, const RECT* rect);
BOOL PtVisible(HDC dc, int x, int y);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);

// --- Transforms and mapping ------------------------------------------------------------------

// Back to GM_COMPATIBLE only while the world transform is the identity.
int SetGraphicsMode(HDC dc, int mode);
int GetGraphicsMode(HDC dc);
// Only in GM_ADVANCED; a transform that cannot be inverted is refused.
BOOL SetWorldTransform(HDC dc, const XFORM* transform);
BOOL GetWorldTransform(HDC dc, XFORM* transform);
BOOL ModifyWorldTransform(HDC dc, const XFORM* transform, DWORD mode);
BOOL CombineTransform(XFORM* result, const XFORM* first, const XFORM* second);
// MM_TEXT, MM_ISOTROPIC and MM_ANISOTROPIC; the fixed metric modes are refused (0).
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetWindowOrgEx(HDC dc, POINT* origin);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL GetWindowExtEx(HDC dc, SIZE* extent);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL GetViewportExtEx(HDC dc, SIZE* extent);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* previous);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);

// --- Fonts and text --------------------------------------------------------------------------

// Negative height: em height in pixels; positive: cell height; 0: the default size. A face
// that is not installed is replaced by another: creating a font does not fail on its name.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
HFONT CreateFontIndirectA(const LOGFONTA* font);
HFONT CreateFontIndirectW(const LOGFONTW* font);

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// The face name of the selected font; answers the characters copied.
int GetTextFaceA(HDC dc, int size, LPSTR face);
// cx: the sum of the rounded advances (no kerning); cy: the cell height.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size);
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length);
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                 const INT* dx);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length,
                 const INT* dx);
// A length of -1 means a terminated text. Answers the height of the text drawn (0 on failure).
int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format);
int DrawTextW(HDC dc, LPCWSTR text, int length, RECT* rect, UINT format);
DWORD GetGlyphOutlineW(HDC dc, UINT code, UINT format, GLYPHMETRICS* metrics, DWORD size,
                       void* buffer, const MAT2* matrix);

// --- Rectangles ------------------------------------------------------------------------------

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL CopyRect(RECT* dest, const RECT* src);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);
// Answer FALSE (and an empty result) when the result is empty.
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b);

} // namespace win
