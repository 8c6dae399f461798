// The main window's on-screen layout view: the inscription drawn to scale by the renderer into an
// off-screen bitmap that the paint box copies, two millimetre rulers, zoom from 25 % to 200 %
// (less where the picture would be too large), and letters found under the pointer in the
// renderer's node tree and dragged horizontally to change their spacing. The status bar shows
// the zoom and the letters the face lacks, which no picture or print has.
#pragma once

#include "editor/dib_canvas.h"
#include "editor/main_window.h"
#include "renderer/folvane_records.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;
class QWidget;
class TCharacter;
class TQuorinScript;
class TTextLine;

constexpr int ActionLetterDrag = 12;
constexpr double MinZoom = 0.25;
constexpr double MaxZoom = 2.0;

// One ruler mark: where it goes along the ruler, in pixels, and its label in millimetres.
struct TRulerMark {
    int Position;
    int Millimetres;
};

// The marks of a ruler `extent` pixels long: one per whole centimetre from 0 while
// c <= extent / pixelsPerCm, at floor(origin + c x pixelsPerCm + 0.5) - scroll, leaving out
// those before `origin`.
std::vector<TRulerMark> RulerMarks(int extent, double pixelsPerCm, int origin, int scroll);

// The zoom one step (0.25) in or out, kept within [MinZoom, MaxZoom].
double ZoomedIn(double zoom);
double ZoomedOut(double zoom);

// Whether a glyph node at or below `node` holds the point (x, y), in the renderer's pixels.
// Every glyph passed before the hit, in depth-first order with a node before its children, adds
// one to `counter`.
bool HitTest(std::uint32_t handle, std::uint32_t node, int& counter, int x, int y);

// How far a drag may move the `index`-th letter of `line`, in millimetres, negative to the left:
// as far as keeps every letter it moves from passing the line's start, where the template begins,
// and, in a right-aligned line, no farther right than the line's end, where the letter would stop
// while its spacing changed unseen.
struct TDragRange {
    double Least;
    double Most;
    // A line's first letter that stored spacing puts left of the line's start is shown at the
    // start: this much of its spacing before does not show, and a drag of it starts without it,
    // so that the letter follows the pointer at once.
    double Unseen = 0.0;
};
TDragRange DragRange(TTextLine& line, int index, bool rightAligned);

// The largest zoom, in whole percent and at most `zoom`, at which a picture of `width` x `height`
// pixels at zoom 1 has no more than `maxPixels` pixels; 0 when not even 1 % does.
double FittingZoom(double zoom, double width, double height, std::int64_t maxPixels);

// The character the `glyphIndex`-th glyph of the screen markup stands for: counted over the
// characters of all lines in line order that have a glyph, as the markup writes only those.
TCharacter* CharacterOfGlyph(TScriptProject& project, int glyphIndex);

// The paginated screen document of the script's project at `zoom`, laid out on `canvas`: the
// renderer's handle, or -1 when none could be built. `params` holds the screen's device context,
// which the caller gives back.
std::int64_t BuildScreenDocument(TQuorinScript& script, double zoom, win::HDC canvas,
                                 FOLVANE& params);

// Draws the view's picture of the script's project: `picture` made white at `size` and the
// screen document, laid out on `layoutCanvas` (another surface), drawn into it. False, and
// `picture` left without pixels, when the size has no pixels or more than a picture may hold.
bool DrawScreenPicture(TQuorinScript& script, double zoom, QSize size, win::HDC layoutCanvas,
                       TDibCanvas& picture);

class TMainWndLayoutView : public QObject, public TLayoutView {
    Q_OBJECT

public:
    explicit TMainWndLayoutView(TMainWnd& window);
    ~TMainWndLayoutView() override;

    void CreateLayoutBox() override;
    void RenderPreview() override;
    void ZoomIn() override;
    void ZoomOut() override;

    // The handle of a paginated screen document of the project, or -1 when none could be built.
    std::int64_t BuildPreviewDocument(FOLVANE& params);

    void PaintPreview(QPainter& painter, const QRect& area);
    void TopRulerBoxPaint();
    void LeftRulerBoxPaint();
    void ScrollBoxMouseDown(int x, int y);
    void ScrollBoxMouseMove(int x, int y);
    void ScrollBoxMouseUp(int x, int y);
    void DragTimerTimer();
    void CancelDrag() override;

    // Marks the window's project as changed after a drag; whoever wires the view sets it.
    std::function<void()> SetModified;

    QWidget* LayoutBox() const { return FLayoutBox; }
    bool HasPicture() const { return FPicture.Width() > 0; }
    // The zoom chosen, and the zoom the view is drawn at: smaller where the picture at the chosen
    // one would be too large to draw.
    double Zoom() const { return FZoom; }
    double ShownZoom() const { return FShownZoom; }
    bool Dragging() const { return FDragging; }
    TCharacter* DragCharacter() const { return FDragCharacter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sets the shown zoom for the project's size and gives the paint box's size at it; 0 x 0
    // without a project.
    QSize FitBoxToProject();
    void ApplyDrag(int x);
    // False, and the drag ended, when the dragged letter has left the project.
    bool DragLetterPresent();
    void RepaintRulers();
    // The zoom and what the view leaves out, in the status bar; the zoom commands as far as
    // they go.
    void ShowViewState(bool tooLarge, bool outOfMemory);

    TMainWnd& FWindow;
    QWidget* FLayoutBox = nullptr;
    // The device context handed to pagination.
    TDibCanvas FLayoutCanvas;
    // What the paint box shows, drawn once for each change. Its rows lie as in the 24-bit
    // bottom-up bitmaps the view has always drawn into: the drawing layer rounds the edges of
    // filled glyphs by the row order, so another layout would move pixels.
    TDibCanvas FPicture{TDibLayout::BottomUp24};
    double FZoom = 1.0;
    double FShownZoom = 1.0;
    bool FDragging = false;
    QPoint FDragStart;
    TCharacter* FDragCharacter = nullptr;
    double FDragSpaceBefore = 0.0;
    double FDragSpaceAfter = 0.0;
    TDragRange FDragRange{0.0, 0.0};
    double FDragZoom = 1.0;
};
