// The print preview: one page at a time of a document the print engine has loaded and
// paginated, zoomable from 25 % to 500 %, with page navigation, fit to window, a printer
// set-up that repaginates for the new paper, and Print (modal result 1) or Close (2).
#pragma once

#include "appcommons/baseform.h"
#include "editor/dib_canvas.h"
#include "platform/vcl_string_list.h"
#include "renderer/folvane_records.h"

#include <cstdint>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;

// Writes the markup for the printer's new paper into the list it is given.
using TPreviewPageSizeChange = std::function<void(QObject* sender, vcl::TStringList& script)>;

class TPrintPreviewWnd : public TBaseForm {
    Q_OBJECT

public:
    explicit TPrintPreviewWnd(QWidget* owner = nullptr);

    virtual void WheelScroll(int delta);
    virtual win::HDC GetPageCanvas();
    virtual int GetPreviewWidth();
    virtual int GetPreviewHeight();
    virtual double GetMaxScale() { return 5.0; }
    virtual double GetMinScale() { return 0.25; }
    virtual void DoSelectScale();
    virtual bool CanScale() { return true; }
    virtual void SetTitle(const std::u16string& title);
    virtual void SetPage(int width, int height);

    void RefreshView();
    void UpdateInterface();
    void PositionImage();

    std::uint32_t RendObj() const { return FRendObj; }
    void SetRendObj(std::uint32_t handle) { FRendObj = handle; }
    FOLVANE* RenderParams() const { return FRenderParams; }
    void SetRenderParams(FOLVANE* params) { FRenderParams = params; }
    bool AllowPaperSizeChange() const { return FAllowPaperSizeChange; }
    void SetAllowPaperSizeChange(bool allow) { FAllowPaperSizeChange = allow; }
    void SetOnPageSizeChange(TPreviewPageSizeChange handler) {
        FOnPageSizeChange = std::move(handler);
    }
    vcl::TStringList* Script() const { return FScript; }
    void SetScript(vcl::TStringList* script) { FScript = script; }
    bool PrecisePreview() const { return FPrecisePreview; }
    void SetPrecisePreview(bool precise) { FPrecisePreview = precise; }
    int PageWidth() const { return FPageWidth; }
    int PageHeight() const { return FPageHeight; }
    const std::u16string& Title() const { return FTitle; }
    int CurrentPage() const { return FCurrentPage; }
    double Scale() const { return FScale; }

    // Shows the printer set-up dialog: true when it was confirmed. The tests replace it.
    std::function<bool()> AskPrinterSetup;

    // Controls, by their component names.
    QLabel* LPageNumber = nullptr;
    QToolButton* SBZoomOut = nullptr;
    QToolButton* SBFit = nullptr;
    QToolButton* SBZoomIn = nullptr;
    QToolButton* BFirst = nullptr;
    QToolButton* BPrevious = nullptr;
    QToolButton* BNext = nullptr;
    QToolButton* BLast = nullptr;
    QComboBox* CBScale = nullptr;
    QComboBox* CBZoom = nullptr;
    QPushButton* BPrinter = nullptr;
    QPushButton* BClose = nullptr;
    QPushButton* BPrint = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QWidget* Image = nullptr;
    QWidget* UpPanel = nullptr;
    QWidget* DownPanel = nullptr;
    QToolButton* SBUp = nullptr;
    QToolButton* SBDown = nullptr;

    void FormShow();
    void BFirstClick();
    void BPreviousClick();
    void BNextClick();
    void BLastClick();
    void SBZoomInClick();
    void SBZoomOutClick();
    void SBFitClick();
    void BPrinterClick();

protected:
    // Closing the window any other way than Print is Close (2).
    void reject() override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetScale(double scale);
    void Redraw();
    void PositionNaviButtons();
    void ChangePaperSize();

    int FMinWidth = 0;
    int FMinHeight = 0;
    bool FFirstActivate = true;
    int FCurrentPage = 0;
    std::u16string FTitle;
    std::uint32_t FRendObj = 0;
    int FPageWidth = 0;
    int FPageHeight = 0;
    double FScale = 1.0;
    bool FScaleSelected = false;
    FOLVANE* FRenderParams = nullptr;
    bool FAllowPaperSizeChange = false;
    TPreviewPageSizeChange FOnPageSizeChange;
    vcl::TStringList* FScript = nullptr;
    bool FPrecisePreview = true;
    // The page picture's pixels; `Image` paints them.
    TDibCanvas FPageCanvas;
    // The markup handed to the renderer after a printer change; it lives until the next one, so
    // the shared record never points at freed memory.
    std::string FChangedMarkup;
};

// The scale a text typed into the scale box asks for: its decimal digits in order, every other
// character ignored, as a percentage, clamped to [minScale, maxScale]; 0 when the digits give
// no number or 0.
double ScaleFromText(const std::string& text, double minScale, double maxScale);
