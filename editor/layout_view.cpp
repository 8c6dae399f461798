#include "editor/layout_view.h"

#include "editor/screen_picture.h"
#include "editor/worker_threads.h"

#include "Kembrel/Commons/number_text.h"
#include "appcommons/folvaneer.h"
#include "editor/inscription_editor.h"
#include "editor/language_texts.h"
#include "model/data.h"
#include "model/letter_places.h"
#include "model/markup/quorin_script.h"
#include "platform/gdi.h"
#include "platform/vcl_string_list.h"
#include "renderer/item_types.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

// The most pixels the view's picture has (a 24-bit bitmap of about 200 MB): line spacings and
// letter spacings of metres would otherwise ask for bitmaps larger than memory. A larger picture
// is drawn at a smaller zoom.
constexpr std::int64_t MaxBitmapPixels = 64LL * 1024 * 1024;
const char* const Section = "MAINWND";
constexpr int DragRedrawDelay = 50;

// The paint box: paints through the view and hands it the pointer.
class TLayoutBox : public QWidget {
public:
    TLayoutBox(TMainWndLayoutView& view, QWidget* parent) : QWidget(parent), view_(view) {
        setObjectName("LayoutBox");
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        view_.PaintPreview(painter, event->rect());
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        view_.ScrollBoxMouseDown(at.x(), at.y());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        view_.ScrollBoxMouseMove(at.x(), at.y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        view_.ScrollBoxMouseUp(at.x(), at.y());
    }

private:
    TMainWndLayoutView& view_;
};

// Frees the renderer of one view event on every way out.
class RendererOfEvent {
public:
    explicit RendererOfEvent(std::int64_t handle) : handle_(handle) {}
    ~RendererOfEvent() {
        if (handle_ >= 0) Folvane_FreeObject(static_cast<std::uint32_t>(handle_));
    }
    RendererOfEvent(const RendererOfEvent&) = delete;
    RendererOfEvent& operator=(const RendererOfEvent&) = delete;

private:
    std::int64_t handle_;
};

// Gives back the screen's device context that a screen document took, on every way out.
struct ScreenRelease {
    FOLVANE& params;
    ~ScreenRelease() {
        if (params.hDevice) win::ReleaseDC(0, params.hDevice);
    }
};

QString Percent(double zoom) {
    return QString::number(std::lround(zoom * 100)) + " %";
}

// The line that holds `character` and its place in it; none when no line of the project does.
struct TLetterAt {
    TTextLine* Line;
    int Index;
};
std::optional<TLetterAt> FindLetter(TScriptProject* project, const TCharacter* character) {
    for (int l = 0; project && character && l < project->Lines->GetCount(); ++l) {
        TTextLine* line = project->Lines->ItemT(l);
        const int index = line ? line->Characters->IndexOf(character) : -1;
        if (index >= 0) return TLetterAt{line, index};
    }
    return std::nullopt;
}

// Where the template puts each letter of a line that has a glyph, from the start of the line's
// room: its left edge, where its ink ends and where the pen stands after it.
struct TLetterPlace {
    double Left, InkEnd, PenEnd;
};
std::vector<std::optional<TLetterPlace>> LetterPlaces(TTextLine& line) {
    std::vector<std::optional<TLetterPlace>> places(
        std::size_t(line.Characters ? std::max(line.Characters->GetCount(), 0) : 0));
    const letter_places::TFixedSpacing fixed = letter_places::FixedSpacingOf(line);
    letter_places::ForEachPlacedLetter(
        line, fixed.On, fixed.Value,
        [&](int index, TCharacter& character, TGlyph& glyph, double left) {
            places[std::size_t(index)] =
                TLetterPlace{left, letter_places::InkEnd(glyph, left),
                             letter_places::PenEnd(character, glyph, left)};
        });
    return places;
}

} // namespace

TDragRange DragRange(TTextLine& line, int index, bool rightAligned) {
    constexpr double unlimited = std::numeric_limits<double>::infinity();
    TDragRange range{-unlimited, unlimited};
    const auto places = LetterPlaces(line);
    if (index < 0 || index >= int(places.size()) || !places[std::size_t(index)]) return range;
    const TLetterPlace& dragged = *places[std::size_t(index)];
    // The leftmost of the letters that move with the letter's spacing: the letter and those after
    // it by its spacing before, only those after it by its spacing after.
    double leftmost = rightAligned ? unlimited : dragged.Left;
    for (std::size_t j = std::size_t(index) + 1; j < places.size(); ++j)
        if (places[j]) leftmost = std::min(leftmost, places[j]->Left);
    if (!rightAligned) {
        range.Least = std::min(0.0, -leftmost);
        if (std::none_of(places.begin(), places.begin() + index,
                         [](const auto& place) { return place.has_value(); }))
            range.Unseen = -letter_places::MeasureLine(line).Start;
        return range;
    }
    // A right-aligned line ends at the inscription's end. Less spacing after the letter brings
    // the letters after it back, and the line's end with them, which moves the letter and those
    // before it to the right: as far as the farthest reach of what stays where it is allows.
    double staying = dragged.InkEnd;
    double moving = dragged.PenEnd;
    for (std::size_t j = 0; j < places.size(); ++j)
        if (places[j] && j != std::size_t(index)) {
            double& reach = j < std::size_t(index) ? staying : moving;
            reach = std::max({reach, places[j]->InkEnd, places[j]->PenEnd});
        }
    range.Most = std::max(0.0, std::min(leftmost, moving - staying));
    return range;
}

double FittingZoom(double zoom, double width, double height, std::int64_t maxPixels) {
    const auto fits = [&](double z) {
        const double w = std::trunc(width * z);
        const double h = std::trunc(height * z);
        return w * h <= double(maxPixels) && w <= QWIDGETSIZE_MAX && h <= QWIDGETSIZE_MAX;
    };
    if (fits(zoom)) return zoom;
    // Near the largest by the area; the whole pixels and the sides' limit settle it.
    double percent = std::min(std::floor(zoom * 100),
                              std::floor(100 * std::sqrt(double(maxPixels) / (width * height))));
    while (percent >= 1 && !fits(percent / 100))
        --percent;
    while (percent + 1 < zoom * 100 && fits((percent + 1) / 100))
        ++percent;
    return percent >= 1 ? percent / 100 : 0.0;
}

std::vector<TRulerMark> RulerMarks(int extent, double pixelsPerCm, int origin, int scroll) {
    std::vector<TRulerMark> marks;
    if (pixelsPerCm <= 0.0) return marks;
    for (int c = 0; c <= extent / pixelsPerCm; ++c) {
        const int position = static_cast<int>(std::floor(origin + c * pixelsPerCm + 0.5)) - scroll;
        if (position >= origin) marks.push_back({position, c * 10});
    }
    return marks;
}

double ZoomedIn(double zoom) {
    return std::min(zoom + 0.25, MaxZoom);
}

double ZoomedOut(double zoom) {
    return std::max(zoom - 0.25, MinZoom);
}

bool HitTest(std::uint32_t handle, std::uint32_t node, int& counter, int x, int y) {
    if (Folvane_GetNodeType(handle, node) == folvane::kTypeGlyph) {
        int values[4] = {};
        bool found = true;
        const char* const names[4] = {"left", "top", "width", "height"};
        for (int i = 0; i < 4 && found; ++i) {
            const std::int32_t index = Folvane_FindPropertyIndex(handle, node, names[i]);
            found = index >= 0;
            if (!found) break;
            char buffer[255] = {};
            Folvane_GetPropertyValue(handle, node, static_cast<std::uint32_t>(index), buffer,
                                     sizeof buffer);
            buffer[sizeof buffer - 1] = '\0';
            values[i] = kembrel::CleanStrToInt(buffer);
        }
        const auto [left, top, width, height] = values;
        if (found && left <= x && x <= left + width && top <= y && y <= top + height) return true;
        ++counter;
    }
    const std::uint32_t children = Folvane_GetChildNodeCount(handle, node);
    for (std::uint32_t i = 0; i < children; ++i)
        if (HitTest(handle, Folvane_GetChildNodes(handle, node, i), counter, x, y)) return true;
    return false;
}

TCharacter* CharacterOfGlyph(TScriptProject& project, int glyphIndex) {
    int position = 0;
    for (int l = 0; l < project.Lines->GetCount(); ++l) {
        TTextLine* line = project.Lines->ItemT(l);
        for (int i = 0; line && i < line->Characters->GetCount(); ++i) {
            TCharacter* character = line->Characters->ItemT(i);
            if (!character || !character->GetGlyph()) continue;
            if (position++ == glyphIndex) return character;
        }
    }
    return nullptr;
}

TMainWndLayoutView::TMainWndLayoutView(TMainWnd& window) : FWindow(window) {
    QObject::connect(FWindow.DragTimer, &QTimer::timeout, this,
                     &TMainWndLayoutView::DragTimerTimer);
    QObject::connect(FWindow.ScrollBox->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                     &TMainWndLayoutView::RepaintRulers);
    QObject::connect(FWindow.ScrollBox->verticalScrollBar(), &QScrollBar::valueChanged, this,
                     &TMainWndLayoutView::RepaintRulers);
    FWindow.TopRulerBox->installEventFilter(this);
    FWindow.LeftRulerBox->installEventFilter(this);
    // Escape reaches the view before the control that has the focus.
    qApp->installEventFilter(this);
}

TMainWndLayoutView::~TMainWndLayoutView() {
    qApp->removeEventFilter(this);
}

bool TMainWndLayoutView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        if (watched == FWindow.TopRulerBox) {
            TopRulerBoxPaint();
            return true;
        }
        if (watched == FWindow.LeftRulerBox) {
            LeftRulerBoxPaint();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && FDragging &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == FWindow.window()) CancelDrag();
    }
    return QObject::eventFilter(watched, event);
}

QSize TMainWndLayoutView::FitBoxToProject() {
    TScriptProject* project = FWindow.Project();
    const double ppi = ScreenPixelsPerInch();
    const double fullWidth = project ? project->Lines->GetWidthInches() * ppi : 0.0;
    const double fullHeight = project ? project->Lines->GetHeightInches() * ppi : 0.0;
    FShownZoom = FittingZoom(FZoom, fullWidth, fullHeight, MaxBitmapPixels);
    const double width = std::trunc(fullWidth * FShownZoom);
    const double height = std::trunc(fullHeight * FShownZoom);
    // Negative line spacings can make the height negative; a widget has no negative size.
    const double limit = QWIDGETSIZE_MAX;
    return {static_cast<int>(std::clamp(width, 0.0, limit)),
            static_cast<int>(std::clamp(height, 0.0, limit))};
}

void TMainWndLayoutView::CreateLayoutBox() {
    // A drag ends with the project it belonged to.
    FDragging = false;
    FDragCharacter = nullptr;
    if (QWidget* old = FWindow.ScrollBox->takeWidget()) delete old;
    FLayoutBox = nullptr;
    FWindow.ScrollBox->horizontalScrollBar()->setValue(0);
    FWindow.ScrollBox->verticalScrollBar()->setValue(0);
    auto* box = new TLayoutBox(*this, nullptr);
    box->resize(FitBoxToProject());
    FWindow.ScrollBox->setWidgetResizable(false);
    FWindow.ScrollBox->setWidget(box);
    box->move(0, 0);
    box->show();
    FLayoutBox = box;
}

std::int64_t BuildScreenDocument(TQuorinScript& script, double zoom, win::HDC canvas,
                                 FOLVANE& params) {
    TScriptProject* project = script.Project;
    if (!project) return -1;
    vcl::TStringList markup;
    script.PrintMode = false;
    script.SetPageWidth(static_cast<std::uint32_t>(std::max(project->Lines->GetWidth(), 0.0)));
    script.SetPageHeight(static_cast<std::uint32_t>(std::max(project->Lines->GetHeight(), 0.0)));
    script.Make(markup);
    const std::string text = markup.GetText();
    params.lpXMLBuffer = text.data();
    params.nXMLBufferSize = static_cast<std::uint32_t>(text.size());

    const std::uint32_t handle = Folvane_CreateObject();
    const bool built = Folvane_LoadXML(handle, &params) && Folvane_BuildTree(handle, &params);
    // The renderer keeps its own copy; the text goes with this call.
    params.lpXMLBuffer = nullptr;
    params.nXMLBufferSize = 0;
    if (!built) {
        Folvane_FreeObject(handle);
        return -1;
    }
    params.hCanvas = canvas;
    params.hDevice = win::GetDC(0);
    params.bSavePagesToFiles = 0;
    params.bCountPages = 0;
    params.lpPageBreakProc = nullptr;
    Folvane_SetScale(handle, zoom);
    Folvane_Paginate(handle, &params);
    params.uFirstPage = params.uLastPage = 0;
    return handle;
}

bool DrawScreenPicture(TQuorinScript& script, double zoom, QSize size, win::HDC layoutCanvas,
                       TDibCanvas& picture) {
    // An empty inscription has no picture, and one of more pixels than memory holds stays white.
    const std::int64_t pixels = std::int64_t(size.width()) * size.height();
    // A picture that a core's own cache holds is made white here and stays in that cache for the
    // drawing. A larger one turns white on a worker while the document is built, which leaves it
    // alone; the drawing waits for the white, or lays it itself when no worker has come to it.
    const bool whiteAside = pixels * 3 > CoreCacheBytes;
    if (size.width() < 1 || size.height() < 1 || pixels > MaxBitmapPixels ||
        !(whiteAside ? picture.Reserve(size.width(), size.height())
                     : picture.Resize(size.width(), size.height()))) {
        picture.Resize(0, 0);
        return false;
    }
    std::optional<TRunningTask> whitened;
    if (whiteAside) whitened.emplace(ViewWorkers().Run([&picture] { picture.Clear(0xFFFFFF); }));
    FOLVANE params{};
    const std::int64_t handle = BuildScreenDocument(script, zoom, layoutCanvas, params);
    RendererOfEvent renderer(handle);
    ScreenRelease release{params};
    if (whitened) whitened->Wait();
    if (handle >= 0) {
        params.hCanvas = picture.Handle();
        Folvane_Render(static_cast<std::uint32_t>(handle), &params);
    }
    return true;
}

std::int64_t TMainWndLayoutView::BuildPreviewDocument(FOLVANE& params) {
    TQuorinScript script;
    FWindow.SetupScript(script);
    if (!FLayoutCanvas.Handle()) FLayoutCanvas.Resize(0, 0);
    return BuildScreenDocument(script, FShownZoom, FLayoutCanvas.Handle(), params);
}

void TMainWndLayoutView::RenderPreview() {
    if (!FLayoutBox) return;
    const QSize size = FitBoxToProject();
    FLayoutBox->resize(size);
    if (!FLayoutCanvas.Handle()) FLayoutCanvas.Resize(0, 0);
    TQuorinScript script;
    FWindow.SetupScript(script);
    const bool drawn =
        DrawScreenPicture(script, FShownZoom, size, FLayoutCanvas.Handle(), FPicture);
    FLayoutBox->update();
    RepaintRulers();
    ShowViewState(FShownZoom == 0.0, !drawn && !size.isEmpty());
}

void TMainWndLayoutView::ShowViewState(bool tooLarge, bool outOfMemory) {
    QString zoom;
    if (tooLarge)
        zoom = LanguageTextOrFallback(Section, "StatusBarViewTooLarge",
                                      "The view is too large to draw at any zoom");
    else if (outOfMemory)
        zoom = LanguageTextOrFallback(Section, "StatusBarViewNoMemory",
                                      "Zoom: %s (not enough memory to draw the view)",
                                      {Percent(FShownZoom)});
    else if (FShownZoom < FZoom)
        zoom = LanguageTextOrFallback(Section, "StatusBarZoomReduced",
                                      "Zoom: %s (at %s the view is too large to draw)",
                                      {Percent(FShownZoom), Percent(FZoom)});
    else
        zoom = LanguageTextOrFallback(Section, "StatusBarZoom", "Zoom: %s", {Percent(FZoom)});
    FWindow.ShowStatusNote("ZoomPanel", zoom);
    // Zooming in cannot show more of a view already drawn smaller than chosen.
    FWindow.AZoomIn->setEnabled(FZoom < MaxZoom && FShownZoom >= FZoom);
    FWindow.AZoomOut->setEnabled(FZoom > MinZoom);

    // Letters the face has no glyph for stay in the lines but are on no picture and no print.
    QStringList missing;
    if (TScriptProject* project = FWindow.Project())
        for (int l = 0; l < project->Lines->GetCount(); ++l) {
            TTextLine* line = project->Lines->ItemT(l);
            for (int i = 0; line && i < line->Characters->GetCount(); ++i) {
                TCharacter* character = line->Characters->ItemT(i);
                if (!character || character->GetGlyph()) continue;
                const QString letter = StatusBarLetterName(FromCodePage(
                    std::string(1, static_cast<char>(character->Code.GetValue() & 0xFF))));
                if (!missing.contains(letter)) missing.append(letter);
            }
        }
    FWindow.ShowStatusNote(
        "MissingLettersPanel",
        missing.isEmpty()
            ? QString()
            : LanguageTextOrFallback(Section, "StatusBarLettersNotInFace",
                                     "Not in this face, so left out of the view and the print: %s",
                                     {missing.join(' ')}));
}

void TMainWndLayoutView::PaintPreview(QPainter& painter, const QRect& area) {
    PaintScreenPicture(painter, area, FPicture);
}

void TMainWndLayoutView::RepaintRulers() {
    FWindow.TopRulerBox->update();
    FWindow.LeftRulerBox->update();
}

namespace {

void PrepareRulerPainter(QPainter& painter) {
    QFont font("Arial");
    font.setPointSize(6);
    painter.setFont(font);
    painter.setPen(Qt::red);
    painter.setBackgroundMode(Qt::TransparentMode);
}

} // namespace

void TMainWndLayoutView::TopRulerBoxPaint() {
    QWidget* ruler = FWindow.TopRulerBox;
    QPainter painter(ruler);
    painter.fillRect(ruler->rect(), ruler->palette().window());
    if (!FWindow.Project() || !FLayoutBox) return;
    PrepareRulerPainter(painter);
    const double pixelsPerCm = ScreenPixelsPerInch() * 100.0 / 254.0 * FShownZoom;
    const int extent = std::max(FLayoutBox->width(), ruler->width());
    const int frameLeft = FWindow.ScrollBox->x() - ruler->x();
    const int height = ruler->height();
    const int d = FShownZoom >= 1.0 ? 2 : 1;
    for (const TRulerMark& mark : RulerMarks(extent, pixelsPerCm, frameLeft,
                                             FWindow.ScrollBox->horizontalScrollBar()->value())) {
        painter.drawLine(mark.Position, 0, mark.Position, height * 3 / 5);
        painter.drawText(QRect(mark.Position + d, height / 5, 200, height),
                         Qt::AlignLeft | Qt::AlignTop, QString::number(mark.Millimetres));
    }
    painter.drawText(QRect(0, height / 5, 200, height), Qt::AlignLeft | Qt::AlignTop, " mm");
}

void TMainWndLayoutView::LeftRulerBoxPaint() {
    QWidget* ruler = FWindow.LeftRulerBox;
    QPainter painter(ruler);
    painter.fillRect(ruler->rect(), ruler->palette().window());
    if (!FWindow.Project() || !FLayoutBox) return;
    PrepareRulerPainter(painter);
    const double pixelsPerCm = ScreenPixelsPerInch() * 100.0 / 254.0 * FShownZoom;
    const int extent = std::max(FLayoutBox->height(), ruler->height());
    const int width = ruler->width();
    const int d = FShownZoom >= 1.0 ? 2 : 1;
    for (const TRulerMark& mark :
         RulerMarks(extent, pixelsPerCm, 0, FWindow.ScrollBox->verticalScrollBar()->value())) {
        painter.drawLine(0, mark.Position, width * 3 / 5, mark.Position);
        painter.drawText(QRect(width / 5, mark.Position + d, 200, 200),
                         Qt::AlignLeft | Qt::AlignTop, QString::number(mark.Millimetres));
    }
}

void TMainWndLayoutView::ZoomIn() {
    FZoom = ZoomedIn(FZoom);
    FWindow.UpdateInterface();
    CreateLayoutBox();
    FLayoutBox->repaint();
    QCoreApplication::processEvents();
    RenderPreview();
}

void TMainWndLayoutView::ZoomOut() {
    // From a view drawn smaller than chosen, the next step below what it shows.
    FZoom = FShownZoom < FZoom ? std::max(MinZoom, std::ceil(FShownZoom * 4) / 4 - 0.25)
                               : ZoomedOut(FZoom);
    FWindow.UpdateInterface();
    CreateLayoutBox();
    FLayoutBox->repaint();
    QCoreApplication::processEvents();
    RenderPreview();
}

void TMainWndLayoutView::ScrollBoxMouseDown(int x, int y) {
    TScriptProject* project = FWindow.Project();
    if (!project) return;
    FOLVANE params{};
    const std::int64_t handle = BuildPreviewDocument(params);
    if (params.hDevice) win::ReleaseDC(0, params.hDevice);
    if (handle < 0) return;
    int counter = 0;
    bool hit = false;
    {
        RendererOfEvent renderer(handle);
        hit = HitTest(static_cast<std::uint32_t>(handle), 1, counter, x, y);
    }
    if (!hit) return;
    FDragStart = QPoint(x, y);
    TCharacter* character = CharacterOfGlyph(*project, counter);
    const auto at = FindLetter(project, character);
    if (!at) return;
    FDragCharacter = character;
    FDragging = true;
    FDragSpaceBefore = character->SpaceBefore.GetValue();
    FDragSpaceAfter = character->SpaceAfter.GetValue();
    FDragRange = DragRange(*at->Line, at->Index, project->Alignment.GetValue() == 1);
    FDragZoom = FShownZoom;
}

void TMainWndLayoutView::ApplyDrag(int x) {
    const double d =
        std::clamp((x - FDragStart.x()) / double(ScreenPixelsPerInch()) * 25.4 / FDragZoom,
                   FDragRange.Least, FDragRange.Most);
    if (FWindow.Project()->Alignment.GetValue() == 1)
        FDragCharacter->SpaceAfter.SetValue(FDragSpaceAfter - d);
    else
        FDragCharacter->SpaceBefore.SetValue(FDragSpaceBefore + FDragRange.Unseen + d);
}

bool TMainWndLayoutView::DragLetterPresent() {
    if (FindLetter(FWindow.Project(), FDragCharacter)) return true;
    FDragging = false;
    FDragCharacter = nullptr;
    FWindow.DragTimer->stop();
    return false;
}

void TMainWndLayoutView::ScrollBoxMouseMove(int x, int) {
    if (!FDragging || !DragLetterPresent()) return;
    ApplyDrag(x);
    FWindow.DragTimer->start(DragRedrawDelay);
}

void TMainWndLayoutView::DragTimerTimer() {
    FWindow.DragTimer->stop();
    QCoreApplication::processEvents();
    RenderPreview();
    FWindow.UpdateInterface();
}

void TMainWndLayoutView::ScrollBoxMouseUp(int x, int) {
    // A letter removed meanwhile has nothing to record.
    if (!FDragging || !DragLetterPresent()) return;
    // The undo step holds the spacing from before the drag.
    FDragCharacter->SpaceBefore.SetValue(FDragSpaceBefore);
    FDragCharacter->SpaceAfter.SetValue(FDragSpaceAfter);
    FDragCharacter->RecordUndoGroup(ActionLetterDrag);
    ApplyDrag(x);
    FDragging = false;
    FWindow.DragTimer->stop();
    RenderPreview();
    if (SetModified) SetModified();
    FWindow.UpdateInterface();
}

void TMainWndLayoutView::CancelDrag() {
    if (!FDragging || !DragLetterPresent()) return;
    FDragging = false;
    FWindow.DragTimer->stop();
    FDragCharacter->SpaceBefore.SetValue(FDragSpaceBefore);
    FDragCharacter->SpaceAfter.SetValue(FDragSpaceAfter);
    RenderPreview();
    // The labels too show the line as it was, not as the drag last left it.
    FWindow.UpdateInterface();
}
