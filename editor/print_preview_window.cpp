/*
 * Shows renderer pages in a pageable, zoomable preview window and lets the user change the printer
 * and paginate again. The print engine sets the page size, the shared render parameters and the
 * renderer object before exec. FormShow then resets the page and the scale. Every page turn or
 * zoom goes through Redraw, which renders the current page into a temporary bitmap, copies it into
 * the page canvas and updates the controls. The Printer button runs the set-up dialog and, when
 * allowed, lets the page-size callback rewrite the script, reloads it into the same renderer
 * object and paginates it through RepaginatePageBreak. Print and Close end the modal loop with 1
 * and 2.
 */
#include "editor/print_preview_window.h"

#include "appcommons/folvaneer.h"
#include "appcommons/messageboxes.h"
#include "appcommons/vavazedadalib.h"
#include "appcommons/zolvex.h"
#include "editor/language_texts.h"
#include "editor/printer_setup_dialog.h"
#include "platform/gdi.h"
#include "platform/printing.h"
#include "platform/vcl_streams.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

const char* const Section = "PrintPreviewWnd";

// "Page N out of M" in the current language.
QString PageText(const QString& page, const QString& count) {
    return LanguageText(Section, "Page", "Page %s out of %s", {page, count});
}

// Keeps the hourglass up while a redraw runs, whatever way it ends.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so the destructor pops exactly the cursor this object
    // pushed, even when the redraw throws.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The page picture: paints the pixels of the window's page canvas.
class PagePicture : public QWidget {
public:
    // Holds the window's canvas by reference; RefreshView gives the widget the canvas's size, so
    // the image is drawn unscaled from the top left.
    PagePicture(TDibCanvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, canvas_.Image());
    }

private:
    TDibCanvas& canvas_;
};

// The window being repaginated after a printer change.
TPrintPreviewWnd* RepaginatingWindow = nullptr;

// The renderer calls this at every page break; it hands over the repaginating window's canvas and
// never stops pagination.
uint8_t STDCALL RepaginatePageBreak(PAGEBREAKPARAMS* params) {
    if (params && RepaginatingWindow) params->hCanvas = RepaginatingWindow->GetPageCanvas();
    return 1;
}

} // namespace

// Only the digits of the text count, so "150%" and "1a50 %" both read as 150 and give 1.5. The
// result is clamped to the range. It is 0.0 when there are no digits, when they overflow an int or
// when they make zero, and callers treat 0.0 as no scale.
double ScaleFromText(const std::string& text, double minScale, double maxScale) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    // Digits whose value an int cannot hold do not make a number; leading zeros do not count.
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || value == 0) return 0.0;
    // The number is a percentage: 250 gives 2.5 before clamping, and 10 would become the smallest
    // scale if that were 0.25.
    return std::clamp(value / 100.0, minScale, maxScale);
}

// Builds the tool row, the scroll box with the page picture and the two floating arrow panels,
// then wires the buttons and filters. Nothing is rendered here; that waits until the engine has
// set the page, parameters and renderer object and FormShow runs.
TPrintPreviewWnd::TPrintPreviewWnd(QWidget* owner) : TBaseForm(owner) {
    setObjectName("PrintPreviewWnd");
    setWindowFlags(Qt::Window);
    resize(640, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QWidget(this);
    top->setObjectName("TopPanel");
    auto* row = new QHBoxLayout(top);
    LPageNumber = new QLabel(top);
    LPageNumber->setObjectName("LPageNumber");
    row->addWidget(LPageNumber);
    // Each call appends a tool button to the row, so the order of the calls below sets the
    // left-to-right order of the buttons.
    auto speedButton = [&](QToolButton*& button, const char* name, const char* caption) {
        button = new QToolButton(top);
        button->setObjectName(name);
        button->setText(QString::fromUtf8(caption));
        row->addWidget(button);
    };
    speedButton(SBZoomOut, "SBZoomOut", "-");
    speedButton(SBFit, "SBFit", "Fit");
    speedButton(SBZoomIn, "SBZoomIn", "+");
    CBScale = new QComboBox(top);
    CBScale->setObjectName("CBScale");
    CBScale->setEditable(true);
    // Typed text is never added to the list; DoSelectScale reads the edit text directly.
    CBScale->setInsertPolicy(QComboBox::NoInsert);
    CBScale->setEditText("100%");
    row->addWidget(CBScale);
    speedButton(BFirst, "BFirst", "|<<");
    speedButton(BPrevious, "BPrevious", "<");
    speedButton(BNext, "BNext", ">");
    speedButton(BLast, "BLast", ">>|");
    // The navigation buttons show pictures; their captions are cleared when the page changes.
    BFirst->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    BPrevious->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    BNext->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    BLast->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    CBZoom = new QComboBox(top);
    CBZoom->setObjectName("CBZoom");
    CBZoom->hide();
    row->addStretch(1);
    auto pushButton = [&](QPushButton*& button, const char* name, const char* caption) {
        button = new QPushButton(QString::fromUtf8(caption), top);
        button->setObjectName(name);
        // Without auto-default, a focused push button does not become the default, so Enter
        // pressed elsewhere does not press Print or Close.
        button->setAutoDefault(false);
        row->addWidget(button);
    };
    pushButton(BPrinter, "BPrinter", "Printer...");
    pushButton(BPrint, "BPrint", "Print");
    pushButton(BClose, "BClose", "Close");
    layout->addWidget(top);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName("ScrollBox");
    ScrollBox->setBackgroundRole(QPalette::Dark);
    // The holder keeps the size PositionImage gives it, at least the viewport, so a small picture
    // can be centred inside it.
    ScrollBox->setWidgetResizable(false);
    auto* holder = new QWidget;
    holder->setObjectName("PageHolder");
    ScrollBox->setWidget(holder);
    Image = new PagePicture(FPageCanvas, holder);
    Image->setObjectName("Image");
    layout->addWidget(ScrollBox, 1);

    auto naviPanel = [&](QWidget*& panel, QToolButton*& button, const char* name,
                         const char* buttonName, const char* caption) {
        // The panels are children of the scroll box itself, not of the scrolled holder, so they
        // stay in place while the page scrolls.
        panel = new QWidget(ScrollBox);
        panel->setObjectName(name);
        auto* box = new QHBoxLayout(panel);
        box->setContentsMargins(0, 0, 0, 0);
        button = new QToolButton(panel);
        button->setObjectName(buttonName);
        button->setText(QString::fromUtf8(caption));
        box->addWidget(button);
        panel->adjustSize();
        panel->hide();
    };
    naviPanel(UpPanel, SBUp, "UpPanel", "SBUp", "^");
    naviPanel(DownPanel, SBDown, "DownPanel", "SBDown", "v");

    connect(BFirst, &QToolButton::clicked, this, &TPrintPreviewWnd::BFirstClick);
    connect(BPrevious, &QToolButton::clicked, this, &TPrintPreviewWnd::BPreviousClick);
    // The floating arrows share the handlers of Previous and Next.
    connect(SBUp, &QToolButton::clicked, this, &TPrintPreviewWnd::BPreviousClick);
    connect(BNext, &QToolButton::clicked, this, &TPrintPreviewWnd::BNextClick);
    connect(SBDown, &QToolButton::clicked, this, &TPrintPreviewWnd::BNextClick);
    connect(BLast, &QToolButton::clicked, this, &TPrintPreviewWnd::BLastClick);
    connect(SBZoomIn, &QToolButton::clicked, this, &TPrintPreviewWnd::SBZoomInClick);
    connect(SBZoomOut, &QToolButton::clicked, this, &TPrintPreviewWnd::SBZoomOutClick);
    connect(SBFit, &QToolButton::clicked, this, &TPrintPreviewWnd::SBFitClick);
    connect(BPrinter, &QPushButton::clicked, this, &TPrintPreviewWnd::BPrinterClick);
    // These are the modal results the engine passes back: 1 asks the caller to print, and 2 means
    // closed.
    connect(BPrint, &QPushButton::clicked, this, [this] { done(1); });
    connect(BClose, &QPushButton::clicked, this, [this] { done(2); });
    // The flag stays set during the selection so that UpdateInterface keeps the picked item's text
    // instead of rewriting it.
    connect(CBScale, &QComboBox::activated, this, [this] {
        FScaleSelected = true;
        DoSelectScale();
        FScaleSelected = false;
    });
    // Typed keys reach the combo box, which has the focus and hands them to its line edit
    // without that edit's event filters: Enter is caught on the combo box.
    CBScale->installEventFilter(this);
    CBScale->lineEdit()->installEventFilter(this);
    // The wheel scrolls the page through the form, also over the page itself.
    ScrollBox->viewport()->installEventFilter(this);

    // This is the default dialog; replacing the function changes what the Printer button asks.
    AskPrinterSetup = [this] { return RunPrinterSetupDialog(this); };

    // The window cannot be made smaller than it was made.
    FMinWidth = width();
    FMinHeight = height();
    setMinimumSize(FMinWidth, FMinHeight);
}

// Escape and closing the window end with 2, the same as the Close button.
void TPrintPreviewWnd::reject() {
    done(2);
}

bool TPrintPreviewWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ScrollBox->viewport() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        // Returning true keeps the scroll area from scrolling the page a second time for the same
        // wheel turn.
        return true;
    }
    if ((watched == CBScale || watched == CBScale->lineEdit()) &&
        event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter applies the typed scale. Returning true keeps the combo box from handling the
            // key itself.
            DoSelectScale();
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

void TPrintPreviewWnd::showEvent(QShowEvent* event) {
    TBaseForm::showEvent(event);
    // Each exec shows the window again, so each preview starts from page one at the default scale.
    if (!event->spontaneous()) FormShow();
}

void TPrintPreviewWnd::changeEvent(QEvent* event) {
    TBaseForm::changeEvent(event);
    // FFirstActivate is cleared on the first activation, so the window is maximised only once;
    // later showings keep the state the user left.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && FFirstActivate) {
        FFirstActivate = false;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void TPrintPreviewWnd::resizeEvent(QResizeEvent* event) {
    TBaseForm::resizeEvent(event);
    PositionImage();
    PositionNaviButtons();
}

void TPrintPreviewWnd::wheelEvent(QWheelEvent* event) {
    WheelScroll(event->angleDelta().y());
    event->accept();
}

void TPrintPreviewWnd::WheelScroll(int delta) {
    QScrollBar* bar = ScrollBox->verticalScrollBar();
    // angleDelta is positive when the wheel turns away from the user, so one notch of 120 moves
    // the bar 120 units back toward the top.
    bar->setValue(bar->value() - delta);
}

win::HDC TPrintPreviewWnd::GetPageCanvas() {
    // The canvas exists before the first picture is drawn: pagination hands it to the renderer.
    if (!FPageCanvas.Handle()) FPageCanvas.Resize(0, 0);
    return FPageCanvas.Handle();
}

int TPrintPreviewWnd::GetPreviewWidth() {
    // For example, a page 816 pixels wide at scale 1.25 gives 1020; when CanScale is false the
    // page keeps its own size.
    return CanScale() ? static_cast<int>(std::trunc(FPageWidth * FScale)) : FPageWidth;
}

int TPrintPreviewWnd::GetPreviewHeight() {
    return CanScale() ? static_cast<int>(std::trunc(FPageHeight * FScale)) : FPageHeight;
}

void TPrintPreviewWnd::SetTitle(const std::u16string& title) {
    FTitle = title;
    setWindowTitle(
        LanguageText(Section, "Caption", "Print preview [%s]", {QString::fromStdU16String(title)}));
}

void TPrintPreviewWnd::SetPage(int width, int height) {
    FPageWidth = width;
    FPageHeight = height;
}

void TPrintPreviewWnd::FormShow() {
    // The list is rebuilt on every showing, so it never gathers duplicates.
    CBScale->clear();
    for (const char* item :
         {"25%", "50%", "75%", "100%", "125%", "150%", "200%", "300%", "400%", "500%"})
        CBScale->addItem(item);
    FCurrentPage = 0;
    // The clamp keeps the starting scale of 100% inside whatever range GetMinScale and GetMaxScale
    // allow.
    FScale = std::clamp(1.0, GetMinScale(), GetMaxScale());
    RefreshView();
    UpdateInterface();
}

// The canvas and the picture are resized even when nothing can be drawn, so the picture area
// always matches the current size. Rendering then happens only when there are render parameters
// and the size is at least one pixel each way.
void TPrintPreviewWnd::RefreshView() {
    WaitCursor wait;
    const int width = std::max(GetPreviewWidth(), 0);
    const int height = std::max(GetPreviewHeight(), 0);
    FPageCanvas.Resize(width, height);
    Image->setFixedSize(width, height);
    Image->show();
    PositionImage();
    if (!FRenderParams || width < 1 || height < 1) return;

    // A precise preview renders at the physical page size held in the render parameters and is
    // scaled down when it is drawn. Otherwise the bitmap is exactly the picture's size.
    const int bitmapWidth = FPrecisePreview ? int(FRenderParams->uPhysicalWidth) : width;
    const int bitmapHeight = FPrecisePreview ? int(FRenderParams->uPhysicalHeight) : height;
    win::HDC screen = win::GetDC(0);
    const uint32_t bitmap = Zolvex_ContextBitmap_Create(screen, bitmapWidth, bitmapHeight, 24);
    if (bitmap != 0xFFFFFFFF) {
        Zolvex_ContextBitmap_Clear(bitmap, 0xFFFFFF);
        win::HDC dc = Zolvex_ContextBitmap_GetDC(bitmap);
        // Only the screen-resolution preview is scaled by a world transform; the precise one gets
        // its scaling from the final Draw.
        const bool scaled = CanScale() && !FPrecisePreview;
        if (scaled) {
            win::SetGraphicsMode(dc, win::GM_ADVANCED);
            const win::XFORM scale{float(FScale), 0.0f, 0.0f, float(FScale), 0.0f, 0.0f};
            win::SetWorldTransform(dc, &scale);
        }
        // A record of its own, not the shared one, so the shared record's buffer, page-break
        // procedure and count flag play no part in drawing one page.
        FOLVANE params{};
        params.hDevice = 0;
        params.hCanvas = dc;
        if (!FPrecisePreview) {
            params.uResolution = static_cast<uint32_t>(ScreenPixelsPerInch());
            params.uPhysicalWidth = static_cast<uint32_t>(FPageWidth);
            params.uPhysicalHeight = static_cast<uint32_t>(FPageHeight);
        }
        // Renderer pages are counted from one: FCurrentPage 0 renders page 1 only.
        params.uFirstPage = params.uLastPage = static_cast<uint32_t>(FCurrentPage + 1);
        Folvane_RenderRange(FRendObj, &params);
        if (scaled) {
            win::ModifyWorldTransform(dc, nullptr, win::MWT_IDENTITY);
            win::SetGraphicsMode(dc, win::GM_COMPATIBLE);
        }
        // The precise bitmap is drawn into the smaller canvas size. The other branch copies pixels
        // one to one, because the bitmap and the canvas are the same size.
        if (FPrecisePreview)
            Zolvex_ContextBitmap_Draw(bitmap, FPageCanvas.Handle(), 0, 0, uint32_t(width),
                                      uint32_t(height));
        else
            win::StretchBlt(FPageCanvas.Handle(), 0, 0, width, height, dc, 0, 0, width, height,
                            win::SRCCOPY);
        Zolvex_ContextBitmap_Destroy(bitmap);
    }
    // The screen DC is released whether or not a bitmap was made.
    win::ReleaseDC(0, screen);
    Image->update();
}

// Both scroll bars go back to zero first, so the position is worked out from the content's origin.
// The holder is then made at least as large as the viewport.
void TPrintPreviewWnd::PositionImage() {
    if (!Image) return;
    ScrollBox->horizontalScrollBar()->setValue(0);
    ScrollBox->verticalScrollBar()->setValue(0);
    const QSize area = ScrollBox->viewport()->size();
    const int width = Image->width();
    const int height = Image->height();
    ScrollBox->widget()->resize(std::max(area.width(), width), std::max(area.height(), height));
    // A picture smaller than the box sits in its middle, rounded to the right and down.
    const int left = width < area.width() ? (area.width() - width + 1) / 2 : 0;
    // For example, a viewport 801 high and a picture 600 high gives a top of (801-600+1)/2 = 101,
    // leaving 100 below.
    const int top = height < area.height() ? (area.height() - height + 1) / 2 : 0;
    Image->move(left, top);
}

void TPrintPreviewWnd::PositionNaviButtons() {
    if (!UpPanel) return;
    const QRect box = ScrollBox->geometry();
    // The Up panel sits at the top right, 3 pixels down; the Down panel sits at the bottom right.
    // The coordinates are the scroll box's own.
    UpPanel->move(box.width() - UpPanel->width(), 3);
    DownPanel->move(box.width() - DownPanel->width(), box.height() - DownPanel->height());
}

// Refreshes the page label and its reserved width, the form's minimum size, which buttons are
// enabled and the scale text, all from the current page, page count and scale.
void TPrintPreviewWnd::UpdateInterface() {
    const int pages = static_cast<int>(Folvane_GetPageCount(FRendObj));
    LPageNumber->setText(PageText(QString::number(FCurrentPage + 1), QString::number(pages)));
    // Room for the widest page number, so that turning the pages never moves the buttons beside
    // the label.
    const QString digits = QString::number(pages);
    int room = 0;
    // Measures the label with every digit filling the count's length. For 12 pages it tries "00"
    // to "99" against "12" and keeps the widest.
    for (const QChar digit : QStringLiteral("0123456789"))
        room = std::max(room, LPageNumber->fontMetrics().horizontalAdvance(
                                  PageText(QString(digits.size(), digit), digits)));
    LPageNumber->setMinimumWidth(room);
    // The form is never narrower than its controls with this label (more pages, another
    // language): an unmaximised window would cut the label short.
    const QSize controls = layout()->minimumSize();
    setMinimumSize(std::max(FMinWidth, controls.width()), std::max(FMinHeight, controls.height()));
    for (QToolButton* button : {BFirst, BPrevious, BNext, BLast})
        button->setText(QString());
    // One page leaves all the arrows off. On page 0 of 3, the back buttons are off and the forward
    // buttons are on.
    const bool back = pages > 1 && FCurrentPage > 0;
    const bool on = pages > 1 && FCurrentPage < pages - 1;
    BFirst->setEnabled(back);
    BPrevious->setEnabled(back);
    SBUp->setEnabled(back);
    BNext->setEnabled(on);
    SBDown->setEnabled(on);
    BLast->setEnabled(on);
    SBZoomIn->setEnabled(FScale < GetMaxScale() && CanScale());
    SBZoomOut->setEnabled(FScale > GetMinScale() && CanScale());
    // Otherwise the list selection is cleared and the truncated percentage is shown, so 1.255
    // reads "125%".
    if (!FScaleSelected) {
        CBScale->setCurrentIndex(-1);
        CBScale->setEditText(QString::number(static_cast<int>(std::trunc(FScale * 100))) + "%");
    }
    SBFit->setEnabled(CanScale());
    CBScale->setEnabled(CanScale());
}

// The order matters: RefreshView renders the page first, then UpdateInterface shows the state that
// goes with it.
void TPrintPreviewWnd::Redraw() {
    RefreshView();
    UpdateInterface();
}

void TPrintPreviewWnd::BFirstClick() {
    FCurrentPage = 0;
    Redraw();
}

void TPrintPreviewWnd::BPreviousClick() {
    // An out-of-range step leaves the page as it is, but the page is still redrawn.
    if (FCurrentPage > 0) --FCurrentPage;
    Redraw();
}

void TPrintPreviewWnd::BNextClick() {
    const int pages = static_cast<int>(Folvane_GetPageCount(FRendObj));
    if (FCurrentPage < pages - 1) ++FCurrentPage;
    Redraw();
}

void TPrintPreviewWnd::BLastClick() {
    const int pages = static_cast<int>(Folvane_GetPageCount(FRendObj));
    // The max with zero keeps the page at 0 when the renderer reports no pages.
    FCurrentPage = std::max(pages - 1, 0);
    Redraw();
}

// No clamping happens here; each caller clamps or, as in SBFitClick, chooses not to.
void TPrintPreviewWnd::SetScale(double scale) {
    FScale = scale;
    Redraw();
}

void TPrintPreviewWnd::SBZoomInClick() {
    // Steps of 0.25, so 1.0 becomes 1.25, and a step never goes past the largest scale.
    SetScale(std::min(FScale + 0.25, GetMaxScale()));
}

void TPrintPreviewWnd::SBZoomOutClick() {
    SetScale(std::max(FScale - 0.25, GetMinScale()));
}

void TPrintPreviewWnd::DoSelectScale() {
    const double scale =
        ScaleFromText(CBScale->currentText().toStdString(), GetMinScale(), GetMaxScale());
    // Unreadable text changes nothing, and the typed text stays in the box.
    if (scale != 0.0) SetScale(scale);
}

void TPrintPreviewWnd::SBFitClick() {
    // The zero check also keeps the division below from dividing by a zero width.
    if (FPageWidth == 0 || FPageHeight == 0 || !Geom_FitRectangleIntoArea) return;
    geometry::TRect rect{0, 0, FPageWidth - 1, FPageHeight - 1};
    const QSize area = ScrollBox->viewport()->size();
    // The fitted width over the page width gives the scale: a page 816 wide fitted to 612 gives
    // 0.75.
    Geom_FitRectangleIntoArea(static_cast<uint32_t>(std::max(area.width(), 0)),
                              static_cast<uint32_t>(std::max(area.height(), 0)), &rect, 1);
    // The fitted scale may lie below the smallest one; it stays until another zoom clamps it.
    SetScale(double(Geom_RectWidth(&rect)) / FPageWidth);
}

void TPrintPreviewWnd::BPrinterClick() {
    // A failing set-up dialog is a failed printer change too: it must not unwind into Qt.
    try {
        // A cancelled dialog changes nothing. When paper changes are not allowed, the printer may
        // have changed, but the pages shown stay as they were.
        if (!AskPrinterSetup || !AskPrinterSetup()) return;
        if (!FAllowPaperSizeChange) return;
        ChangePaperSize();
    } catch (...) {
        ErrorMsg(LanguageText("Errors", "ErrorPrinterSetup", "The printer could not be set up.")
                     .toStdString());
    }
}

// Runs the page-size callback on the script, loads the rewritten markup into the same renderer
// object, then computes the new paper size at the job's resolution and paginates again from the
// first page.
void TPrintPreviewWnd::ChangePaperSize() {
    if (!FRenderParams) throw std::logic_error("no render parameters");
    // Without a callback or a script, the markup stays as it was and only the pagination follows
    // the new paper.
    if (FOnPageSizeChange && FScript) {
        FOnPageSizeChange(this, *FScript);
        vcl::TMemoryStream stream;
        FScript->SaveToStream(stream);
        // The bytes are kept in a member because the shared record now points into them and the
        // renderer reads them through it after this method returns.
        FChangedMarkup.assign(reinterpret_cast<const char*>(stream.Memory()),
                              static_cast<std::size_t>(stream.GetSize()));
        FRenderParams->lpXMLBuffer = FChangedMarkup.data();
        FRenderParams->nXMLBufferSize = static_cast<uint32_t>(FChangedMarkup.size());
        // A markup the renderer refuses leaves the old tree, which is paginated again below.
        Folvane_LoadXML(FRendObj, FRenderParams);
        Folvane_BuildTree(FRendObj, FRenderParams);
        char16_t title[256] = {};
        Folvane_GetDocTitle(FRendObj, title, 256);
        // The title is ended with a terminator even if the renderer filled all 256 places.
        title[255] = u'\0';
        SetTitle(QString::fromStdU16String(title).trimmed().toStdU16String());
    }
    win::HDC printer = platform::Printer().Handle();
    const int ppiX = win::GetDeviceCaps(printer, win::LOGPIXELSX);
    const int ppiY = win::GetDeviceCaps(printer, win::LOGPIXELSY);
    // Thrown here to avoid dividing by zero below; BPrinterClick catches it and shows the set-up
    // error.
    if (ppiX <= 0 || ppiY <= 0) throw std::runtime_error("the printer has no resolution");
    // The job's resolution stays and only the paper changes: a paper 4960 wide at 600 ppi with a
    // resolution of 96 gives 793.
    const int64_t resolution = FRenderParams->uResolution;
    FRenderParams->uPhysicalWidth = static_cast<uint32_t>(
        int64_t(win::GetDeviceCaps(printer, win::PHYSICALWIDTH)) * resolution / ppiX);
    FRenderParams->uPhysicalHeight = static_cast<uint32_t>(
        int64_t(win::GetDeviceCaps(printer, win::PHYSICALHEIGHT)) * resolution / ppiY);
    SetPage(int(FRenderParams->uPhysicalWidth), int(FRenderParams->uPhysicalHeight));
    FRenderParams->lpPageBreakProc = &RepaginatePageBreak;
    FRenderParams->hCanvas = GetPageCanvas();
    // Set only for the length of the pagination, because the page-break procedure can reach the
    // window only through this variable.
    RepaginatingWindow = this;
    Folvane_Paginate(FRendObj, FRenderParams);
    RepaginatingWindow = nullptr;
    // The page count may have changed, so the preview returns to the first page.
    FCurrentPage = 0;
    Redraw();
}
