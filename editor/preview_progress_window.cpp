/*
 * Builds the print engine's progress window and keeps its go-on flag. The constructor lays out a
 * message above a centred Cancel button and sets the flag. Each showing made by the program sets
 * it again, centres the window and focuses Cancel, and Cancel clears it and hides the window. The
 * three SetFor methods fill the caption and message from the language section, so they are called
 * before the window is shown.
 */
#include "editor/preview_progress_window.h"

#include "appcommons/guimarvane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const char* const Section = "PREVIEWPROGRESSWND";

} // namespace

TPreviewProgressWnd::TPreviewProgressWnd(QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("PreviewProgressWnd"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint);

    LMessage = new QLabel(this);
    LMessage->setObjectName(QStringLiteral("LMessage"));
    LMessage->setMinimumWidth(280);
    BCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    connect(BCancel, &QPushButton::clicked, this, &TPreviewProgressWnd::BCancelClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LMessage);
    layout->addLayout(buttons);
    // SetFixedSize makes the window take its layout's size hint, so a longer message widens the
    // window and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FormCreate();
}

void TPreviewProgressWnd::FormCreate() {
    FStatus = true;
}

void TPreviewProgressWnd::showEvent(QShowEvent* event) {
    TBaseForm::showEvent(event);
    // A spontaneous show, one the window system makes, leaves the flag, position and focus alone;
    // only a show called by the program starts a new run.
    if (event->spontaneous()) return;
    CenterOnDesktop();
    FormShow();
}

void TPreviewProgressWnd::FormShow() {
    FStatus = true;
    BCancel->setFocus();
}

void TPreviewProgressWnd::BCancelClick() {
    // The flag is cleared before hiding, so the engine's next progress check, which processes
    // events first, sees the cancel.
    FStatus = false;
    hide();
}

void TPreviewProgressWnd::setTexts(const char* captionKey, const char* messageKey) {
    setWindowTitle(QString::fromStdString(MRV_LngStr(Section, captionKey)));
    LMessage->setText(QString::fromStdString(MRV_LngStr(Section, messageKey)));
}

void TPreviewProgressWnd::SetForPrinting() {
    setTexts("PrintCaption", "PrintMessage");
}

void TPreviewProgressWnd::SetForPreview() {
    setTexts("PreviewCaption", "PreviewMessage");
}

void TPreviewProgressWnd::SetForPDF() {
    setTexts("PDFCaption", "PDFMessage");
}
