/*
 * Builds the licence window: a read-only text box above a right-aligned Close button, filled once
 * here from the program's embedded licence resource. When that resource cannot be opened, the box
 * stays empty and the window still shows.
 */
#include "editor/licence_window.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The program's data resource 1001.
const char* const LicenceResource = ":/rcdata/1001";

} // namespace

TLicenceWnd::TLicenceWnd(QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("LicenceWnd"));
    setWindowFlags(Qt::Window);
    resize(560, 420);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    BClose = new QPushButton(QStringLiteral("Close"), this);
    BClose->setObjectName(QStringLiteral("BClose"));
    connect(BClose, &QPushButton::clicked, this, &TLicenceWnd::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addLayout(buttons);

    // The whole resource is read at once as UTF-8; the text is not read again later.
    QFile licence{QString::fromLatin1(LicenceResource)};
    if (licence.open(QIODevice::ReadOnly))
        Memo1->setPlainText(QString::fromUtf8(licence.readAll()));
}
