/*
 * Implements the main window: actions, menus, a two-row toolbar, eight line editors with spacing
 * up-downs and width labels, a ruler-framed preview area and a status bar, with every command run
 * through Guarded so that an exception becomes an error message. The project in FProject is the
 * shared state: UpdateControls copies it into the controls, UpdateInterface reflects it in action
 * states, labels and status panels, and RenderPreview hands the drawing to the installed layout
 * view. File dialogs and questions go through function members set in the constructor; the
 * language, about and update windows are reached through members that whoever builds the window
 * sets. Printing and preview go through the installed print jobs, with the printer's file name
 * saved and restored around each job.
 */
#include "editor/main_window.h"

#include "Kembrel/Commons/number_text.h"
#include "appcommons/appcommons.h"
#include "appcommons/guimarvane.h"
#include "appcommons/messageboxes.h"
#include "editor/inscription_editor.h"
#include "editor/language_texts.h"
#include "editor/printer_setup_dialog.h"
#include "editor/project_file.h"
#include "editor/settings.h"
#include "model/data.h"
#include "model/markup/quorin_script.h"
#include "platform/printing.h"
#include "platform/shell.h"
#include "platform/vcl_string_list.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Language-text section for this window's captions and status texts; the help file name is looked
// up under another section.
const char* const Section = "MAINWND";
// Bound of the line-spacing up-downs, in whole millimetres, in both directions.
constexpr int MaxLineSpacing = 10000;
constexpr QRgb FocusedEditorColour = 0xF4F4F4;

// Text of a millimetre value as the labels and the status bar show it, formatted by the shared
// number formatter.
QString Millimetres(double value) {
    return QString::fromStdString(kembrel::FormatNumber(value, 2, true, false));
}

// Line spacing as the up-downs hold it: whole millimetres inside their range.
int SpacingPosition(double spacing) {
    // Clamps before the cast so it cannot overflow int, then truncates toward zero: 12.9 gives 12,
    // -3.7 gives -3, 20000 gives 10000.
    return static_cast<int>(
        std::trunc(std::clamp(spacing, double(-MaxLineSpacing), double(MaxLineSpacing))));
}

// Object names of the actions whose captions OnShellLoaded replaces with language texts; each must
// match a name given in BuildActions. AZoomIn, AZoomOut and ARestoreDefaultSpacing are not listed,
// so the first two keep their built-in captions and the last is handled on its own.
const char* const ActionNames[] = {"ANew",
                                   "AOpen",
                                   "ASave",
                                   "ASaveAs",
                                   "APrint",
                                   "AExit",
                                   "APrinterSettings",
                                   "APrintCharacter",
                                   "APrintSymmetryAxis",
                                   "AAutoUpdateSearch",
                                   "AHelp",
                                   "ACheckUpdate",
                                   "AAbout",
                                   "ALanguage",
                                   "AUndo",
                                   "ARedo",
                                   "APreview",
                                   "ALeftJustify",
                                   "ACenter",
                                   "ARightJustify",
                                   "AOutline",
                                   "AFixedSpacing",
                                   "ACopy",
                                   "ACut",
                                   "APaste"};

} // namespace

// Global pointer to the main window, set and cleared by main.
TMainWnd* MainWnd = nullptr;

// Installs the default dialog and message callbacks, then builds the widgets from top to bottom;
// FillFontFaces runs last because it fills CBFontFaces, which the toolbar creates.
TMainWnd::TMainWnd(QWidget* owner) : TBaseForm(owner) {
    setObjectName("MainWnd");
    setWindowTitle("Lettora");
    setWindowFlags(Qt::Window);
    GetFontCatalogue();

    ShowError = [](const std::string& text) { ErrorMsg(text); };
    // Returns the message-box answer code; ConfirmSaveChanges treats IDYES and IDNO, and any other
    // answer such as Cancel means stay.
    AskSaveChanges = [] {
        return MsgBox(
            LanguageText(Section, "SaveBeforeClose", "Save the current project before closing?")
                .toStdString(),
            win::MB_YESNOCANCEL);
    };
    // An empty string means cancelled, which OpenProject takes as no file chosen.
    AskOpenFileName = [this] {
        QFileDialog dialog(this, QString(), QString(), "Lettora Project (*.ltp)");
        dialog.setObjectName("OpenDialog");
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Hidden entries are added to the dialog's filter, so hidden files and folders can be
        // picked too.
        dialog.setFilter(dialog.filter() | QDir::Hidden);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0).toStdString()
                                                  : std::string();
    };
    AskSaveFileName = [this](const std::string& current) {
        QFileDialog dialog(this, QString(), QString(), "Lettora Project (*.ltp)");
        dialog.setObjectName("SaveDialog");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("ltp");
        dialog.setFilter(dialog.filter() | QDir::Hidden);
        // The current file is preselected only when the project already has one.
        if (!current.empty()) dialog.selectFile(QString::fromStdString(current));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0).toStdString()
                                                  : std::string();
    };
    // True only when the user answers Yes to replacing the file.
    AskReplaceFile = [this](const std::string& file) {
        // The question a file dialog asks before it replaces a file, in Qt's words and language.
        const QString question =
            QCoreApplication::translate("QFileDialog",
                                        "%1 already exists.\nDo you want to replace it?")
                .arg(QString::fromStdString(file));
        // No is the default button, so pressing Enter keeps the existing file.
        return QMessageBox::warning(this, windowTitle(), question,
                                    QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No) == QMessageBox::Yes;
    };
    // Starts with the proposed name; an empty result on cancel makes PrintMarkup print nothing.
    AskPrintFileName = [this](const std::string& proposed) {
        QFileDialog dialog(this, QString(), QString(), "PDF (*.pdf)");
        dialog.setObjectName("PrintFileDialog");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("pdf");
        dialog.selectFile(QString::fromStdString(proposed));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0).toStdString()
                                                  : std::string();
    };

    BuildActions();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("MainMenu");
    BuildMenus(menuBar);
    layout->setMenuBar(menuBar);
    layout->addWidget(BuildToolBar());
    layout->addWidget(BuildLines());
    layout->addWidget(BuildPreviewPanel(), 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    // Three fixed panels: version, printer name and height, the last taking the spare width.
    // Further notes are added later as permanent widgets by ShowStatusNote.
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(StatusBar);
        StatusPanels.push_back(panel);
        StatusBar->addWidget(panel, i == 2 ? 1 : 0);
    }
    layout->addWidget(StatusBar);
    // Single-shot timer under the name DragTimer; it is neither started nor connected here.
    DragTimer = new QTimer(this);
    DragTimer->setObjectName("DragTimer");
    DragTimer->setSingleShot(true);

    FillFontFaces();
}

TMainWnd::~TMainWnd() = default;

// Each action is added to the window, so its shortcut works while focus is anywhere inside it, and
// gets an object name that OnShellLoaded finds with findChild.
QAction* TMainWnd::AddAction(const char* name, const char* caption, bool checkable) {
    auto* action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(name);
    action->setCheckable(checkable);
    addAction(action);
    return action;
}

void TMainWnd::BuildActions() {
    ANew = AddAction("ANew", "New");
    ANew->setShortcut(QKeySequence("Ctrl+N"));
    AOpen = AddAction("AOpen", "Open...");
    AOpen->setShortcut(QKeySequence("Ctrl+O"));
    ASave = AddAction("ASave", "Save");
    ASave->setShortcut(QKeySequence("Ctrl+S"));
    ASaveAs = AddAction("ASaveAs", "Save as...");
    APrint = AddAction("APrint", "Print...");
    APrint->setShortcut(QKeySequence("Ctrl+P"));
    APreview = AddAction("APreview", "Print preview...");
    AExit = AddAction("AExit", "Exit");
    AExit->setShortcut(QKeySequence(Qt::Key_F10));
    APrinterSettings = AddAction("APrinterSettings", "Printer setup...");
    APrintCharacter = AddAction("APrintCharacter", "Print glyphs", true);
    APrintSymmetryAxis = AddAction("APrintSymmetryAxis", "Print axis of symmetry", true);
    AAutoUpdateSearch = AddAction("AAutoUpdateSearch", "Automatically search for updates", true);
    ALanguage = AddAction("ALanguage", "Language selection...");
    AHelp = AddAction("AHelp", "Help");
    AHelp->setShortcut(QKeySequence(Qt::Key_F1));
    ACheckUpdate = AddAction("ACheckUpdate", "Get update information...");
    AAbout = AddAction("AAbout", "About...");
    AUndo = AddAction("AUndo", "Undo");
    AUndo->setShortcut(QKeySequence("Ctrl+Z"));
    ARedo = AddAction("ARedo", "Redo");
    ARedo->setShortcut(QKeySequence("Ctrl+Y"));
    ACopy = AddAction("ACopy", "Copy to clipboard");
    ACopy->setShortcut(QKeySequence("Ctrl+C"));
    ACut = AddAction("ACut", "Cut to clipboard");
    ACut->setShortcut(QKeySequence("Ctrl+X"));
    APaste = AddAction("APaste", "Paste from clipboard");
    APaste->setShortcut(QKeySequence("Ctrl+V"));
    ALeftJustify = AddAction("ALeftJustify", "Left justify", true);
    ACenter = AddAction("ACenter", "Center", true);
    ARightJustify = AddAction("ARightJustify", "Right justify", true);
    AOutline = AddAction("AOutline", "Outline", true);
    AFixedSpacing = AddAction("AFixedSpacing", "Fixed spacing", true);
    // No caption: OnShellLoaded gives it an icon text and a tip instead.
    ARestoreDefaultSpacing = AddAction("ARestoreDefaultSpacing", "");
    AZoomIn = AddAction("AZoomIn", "Zoom in");
    AZoomOut = AddAction("AZoomOut", "Zoom out");

    // Wraps a command so that a running letter drag is cancelled before it runs and any exception
    // it throws is shown rather than leaving the signal.
    auto on = [this](QAction* action, void (TMainWnd::*command)()) {
        connect(action, &QAction::triggered, this, [this, command] {
            EndLetterDrag();
            Guarded([&] { (this->*command)(); });
        });
    };
    on(ANew, &TMainWnd::NewProject);
    on(AOpen, &TMainWnd::OpenProject);
    // Save and Save as are not wrapped in Guarded: their write errors are caught and shown inside
    // WriteProjectShowingErrors.
    connect(ASave, &QAction::triggered, this, [this] {
        EndLetterDrag();
        SaveProject();
    });
    connect(ASaveAs, &QAction::triggered, this, [this] {
        EndLetterDrag();
        SaveProjectAs();
    });
    on(APrint, &TMainWnd::PrintCommand);
    on(APreview, &TMainWnd::PreviewCommand);
    // Exit goes through closeEvent, which ends the drag, writes the settings and asks about
    // unsaved changes.
    connect(AExit, &QAction::triggered, this, &QWidget::close);
    on(APrinterSettings, &TMainWnd::PrinterSettingsCommand);
    // The print options are kept in the local settings, not in the project, so toggling them does
    // not mark the project modified.
    connect(APrintCharacter, &QAction::triggered, this, [this](bool checked) {
        GetLocalSettings()->PrintCharacter = checked;
        UpdateInterface();
    });
    connect(APrintSymmetryAxis, &QAction::triggered, this, [this](bool checked) {
        GetLocalSettings()->PrintSymmetryAxis = checked;
        UpdateInterface();
    });
    connect(AAutoUpdateSearch, &QAction::triggered, this,
            [](bool checked) { GetLocalSettings()->AutoUpdateSearch = checked; });
    on(ALanguage, &TMainWnd::LanguageCommand);
    on(AHelp, &TMainWnd::HelpCommand);
    on(ACheckUpdate, &TMainWnd::CheckForUpdate);
    connect(AAbout, &QAction::triggered, this, [this] {
        if (ShowAbout) ShowAbout();
    });
    on(AUndo, &TMainWnd::UndoCommand);
    on(ARedo, &TMainWnd::RedoCommand);
    on(ACopy, &TMainWnd::CopyCommand);
    on(ACut, &TMainWnd::CutCommand);
    on(APaste, &TMainWnd::PasteCommand);
    // Alignment codes are 0 left, 1 right, 2 center, the same as UpdateInterface reads; these
    // commands do not end a drag.
    connect(ALeftJustify, &QAction::triggered, this, [this] { Guarded([&] { Align(0); }); });
    connect(ARightJustify, &QAction::triggered, this, [this] { Guarded([&] { Align(1); }); });
    connect(ACenter, &QAction::triggered, this, [this] { Guarded([&] { Align(2); }); });
    on(AOutline, &TMainWnd::OutlineCommand);
    on(AFixedSpacing, &TMainWnd::FixedSpacingCommand);
    on(ARestoreDefaultSpacing, &TMainWnd::RestoreDefaultSpacingCommand);
    // Zoom does nothing until a layout view is installed.
    connect(AZoomIn, &QAction::triggered, this, [this] {
        if (FLayoutView) Guarded([&] { FLayoutView->ZoomIn(); });
    });
    connect(AZoomOut, &QAction::triggered, this, [this] {
        if (FLayoutView) Guarded([&] { FLayoutView->ZoomOut(); });
    });
}

void TMainWnd::BuildMenus(QMenuBar* menuBar) {
    // A null entry in the list becomes a separator; each menu's own action is named after the menu
    // plus Item.
    auto menu = [&](const char* name, const char* title, std::initializer_list<QAction*> actions) {
        QMenu* m = menuBar->addMenu(QString::fromUtf8(title));
        m->setObjectName(name);
        m->menuAction()->setObjectName(QString(name) + "Item");
        for (QAction* action : actions)
            if (action)
                m->addAction(action);
            else
                m->addSeparator();
    };
    menu("mFile", "File", {ANew, AOpen, ASave, ASaveAs, nullptr, APreview, APrint, nullptr, AExit});
    menu("mEdit", "Edit",
         {AUndo, ARedo, nullptr, ACopy, ACut, APaste, nullptr, ALeftJustify, ACenter, ARightJustify,
          nullptr, AOutline, AFixedSpacing});
    menu("mSettings", "Settings",
         {APrinterSettings, APrintCharacter, APrintSymmetryAxis, nullptr, ALanguage, nullptr,
          AAutoUpdateSearch});
    menu("mHelp", "Help", {AHelp, ACheckUpdate, nullptr, AAbout});
}

QWidget* TMainWnd::BuildToolBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName("ToolBar");
    // Two rows, so that the captions of every language fit a screen 1366 pixels wide: the
    // project and the letter face first, then the commands on the lines.
    auto* rows = new QVBoxLayout(bar);
    auto* row = new QHBoxLayout;
    rows->addLayout(row);
    auto button = [&](const char* name, QAction* action) {
        auto* b = new QToolButton(bar);
        b->setObjectName(name);
        b->setDefaultAction(action);
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
        return b;
    };
    button("TBNew", ANew);
    button("TBOpen", AOpen);
    button("TBSave", ASave);
    button("TBPrint", APrint);
    button("TBPreview", APreview);
    // Each face item carries a pointer to the catalogue's face object, read back by SelectedFace
    // and SelectFontFace, so the catalogue must outlive the combo box.
    CBFontFaces = new QComboBox(bar);
    CBFontFaces->setObjectName("CBFontFaces");
    CBFontFaces->setFocusPolicy(Qt::NoFocus);
    // As wide as the longest face name, never narrower: faces of one family differ at the end.
    CBFontFaces->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    CBFontFaces->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    row->addWidget(CBFontFaces);
    CBFontSizes = new QComboBox(bar);
    CBFontSizes->setObjectName("CBFontSizes");
    CBFontSizes->setFocusPolicy(Qt::NoFocus);
    row->addWidget(CBFontSizes);
    row->addStretch(1);
    // Second row: alignment, outline and spacing commands, then undo, redo and zoom.
    row = new QHBoxLayout;
    rows->addLayout(row);
    // activated fires only on a user's choice, not on setCurrentIndex, so filling the boxes from
    // the project runs no command.
    connect(CBFontFaces, &QComboBox::activated, this,
            [this] { Guarded([&] { FontFaceSelected(); }); });
    connect(CBFontSizes, &QComboBox::activated, this,
            [this] { Guarded([&] { FontSizeSelected(); }); });
    TBLeft = button("TBLeft", ALeftJustify);
    TBCenter = button("TBCenter", ACenter);
    TBRight = button("TBRight", ARightJustify);
    TBOutline = button("TBOutline", AOutline);
    TBFixedSpacing = button("TBFixedSpacing", AFixedSpacing);
    // Unlike activated, valueChanged also fires on setValue, so UpdateControls raises FUpdating
    // around setting it from the project.
    UDFixedSpacing = new QSpinBox(bar);
    UDFixedSpacing->setObjectName("UDFixedSpacing");
    UDFixedSpacing->setRange(0, 999);
    // The spin box's inner line edit gets a name and this window as event filter, so eventFilter
    // sees its key releases; three characters fit the range 0 to 999.
    EFixedSpacing = UDFixedSpacing->findChild<QLineEdit*>();
    EFixedSpacing->setObjectName("EFixedSpacing");
    EFixedSpacing->setMaxLength(3);
    EFixedSpacing->installEventFilter(this);
    connect(UDFixedSpacing, &QSpinBox::valueChanged, this,
            [this](int value) { Guarded([&] { FixedSpacingChanged(value); }); });
    row->addWidget(UDFixedSpacing);
    button("TBRestoreDefaultSpacing", ARestoreDefaultSpacing);
    button("TBUndo", AUndo);
    button("TBRedo", ARedo);
    button("TBZoomIn", AZoomIn);
    button("TBZoomOut", AZoomOut);
    row->addStretch(1);
    return bar;
}

QWidget* TMainWnd::BuildLines() {
    auto* panel = new QWidget(this);
    panel->setObjectName("LinesPanel");
    auto* grid = new QGridLayout(panel);
    for (int n = 1; n <= 8; ++n) {
        const QString number = QString::number(n);
        if (n >= 2) {
            auto* label = new QLabel(panel);
            label->setObjectName("LTextSpacing" + number);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(label, n - 1, 0);
            FSpacingLabels.push_back(label);
            auto* upDown = new QSpinBox(panel);
            upDown->setObjectName("UDTextSpacing" + number);
            upDown->setRange(-MaxLineSpacing, MaxLineSpacing);
            upDown->setProperty("Tag", n);
            grid->addWidget(upDown, n - 1, 1);
            // Up-down index k shows and changes the spacing of line k+1, as SetSpacingUpDowns and
            // UpdateInterface also read it.
            const int index = n - 2;
            connect(upDown, &QSpinBox::valueChanged, this, [this, index](int value) {
                Guarded([&] { LineSpacingChanged(index, value); });
            });
            FSpacingUpDowns.push_back(upDown);
        }
        // Editors are appended in line order, so an editor's position in FEditors is its line
        // index, which LineOfEditor relies on.
        auto* editor = new TInscriptionEdit(n, panel);
        editor->setObjectName("EditText" + number);
        editor->setMaxLength(MaxLineLength);
        grid->addWidget(editor, n - 1, 2);
        FEditors.push_back(editor);
        connect(editor, &TInscriptionEdit::KeyDown, this,
                [this, editor](QKeyEvent* e, bool& handled) {
                    Guarded([&] { EditorKeyDown(editor, e, handled); });
                });
        connect(editor, &TInscriptionEdit::KeyPress, this, [this, editor](const QString& text) {
            Guarded([&] { EditorKeyPress(editor, text); });
        });
        connect(editor, &TInscriptionEdit::KeyUp, this, [this] { UpdateInterface(); });
        connect(editor, &TInscriptionEdit::MouseUp, this, [this] { UpdateInterface(); });
        // Copy and Cut follow the selection however it was made.
        connect(editor, &QLineEdit::selectionChanged, this, [this] { UpdateInterface(); });
        connect(editor, &TInscriptionEdit::Entered, this,
                [this, editor] { EditorEntered(editor); });
        // Shows the line's width in millimetres, set in UpdateInterface, at least 110 pixels wide
        // so values do not shift the column.
        auto* width = new QLabel(panel);
        width->setObjectName("PLineHeight" + number);
        width->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        width->setMinimumWidth(110);
        grid->addWidget(width, n - 1, 3);
        FWidthPanels.push_back(width);
    }
    // The editor column takes all spare width.
    grid->setColumnStretch(2, 1);
    return panel;
}

// Rulers 20 pixels thick sit above and left of the scroll area with the corner cell left empty;
// zero spacing keeps them flush with the picture.
QWidget* TMainWnd::BuildPreviewPanel() {
    PreviewPanel = new QWidget(this);
    PreviewPanel->setObjectName("PreviewPanel");
    auto* grid = new QGridLayout(PreviewPanel);
    grid->setSpacing(0);
    TopRulerBox = new QWidget(PreviewPanel);
    TopRulerBox->setObjectName("TopRulerBox");
    TopRulerBox->setFixedHeight(20);
    LeftRulerBox = new QWidget(PreviewPanel);
    LeftRulerBox->setObjectName("LeftRulerBox");
    LeftRulerBox->setFixedWidth(20);
    ScrollBox = new QScrollArea(PreviewPanel);
    ScrollBox->setObjectName("ScrollBox");
    ScrollBox->setBackgroundRole(QPalette::Dark);
    grid->addWidget(TopRulerBox, 0, 1);
    grid->addWidget(LeftRulerBox, 1, 0);
    grid->addWidget(ScrollBox, 1, 1);
    return PreviewPanel;
}

// Installing a view while a project exists creates its layout box at once; otherwise CreateProject
// or LoadProjectFile does it later.
void TMainWnd::SetLayoutView(std::unique_ptr<TLayoutView> view) {
    FLayoutView = std::move(view);
    if (FProject) CreateLayoutBox();
}

// Print and Preview are enabled only once print jobs exist, hence the refresh.
void TMainWnd::SetPrintJobs(std::unique_ptr<TPrintJobs> jobs) {
    FPrintJobs = std::move(jobs);
    UpdateInterface();
}

void TMainWnd::MarkModified() {
    FModified = true;
    UpdateInterface();
}

// An exception from the command is shown through ShowError; an exception of unknown type shows an
// empty message.
void TMainWnd::Guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        ShowError(error.what());
    } catch (...) {
        ShowError("");
    }
}

void TMainWnd::EndLetterDrag() {
    if (FLayoutView) FLayoutView->CancelDrag();
}

// Each listed action's caption is looked up with its current text as fallback, so a missing text
// keeps the caption it had.
void TMainWnd::OnShellLoaded() {
    for (const char* name : ActionNames)
        if (auto* action = findChild<QAction*>(name))
            action->setText(LanguageText(Section, name, action->text().toUtf8().constData()));
    // The command has no caption; its tool button shows its hint as caption and tip, which the
    // button would otherwise lose whenever the command changes.
    QString restoreHint =
        LanguageText(Section, "TBRestoreDefaultSpacing", "@Restore default spacing");
    // A leading @ in the text is dropped before use.
    if (restoreHint.startsWith('@')) restoreHint.remove(0, 1);
    ARestoreDefaultSpacing->setIconText(restoreHint);
    ARestoreDefaultSpacing->setToolTip(restoreHint);
    UpdateInterface();
}

// Only the first non-spontaneous show runs FormShow, so showing the window again does not start a
// new project.
void TMainWnd::showEvent(QShowEvent* event) {
    TBaseForm::showEvent(event);
    if (event->spontaneous() || FShown) return;
    FShown = true;
    // What the first showing does may ask or tell the user something. It waits until the window
    // is up: a message shown while the window is still being shown leaves it at the window
    // system's first size, below its minimum, with its controls cut.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

// Starts a new project, restores the three checkable settings, opens a file given as the first
// command-line argument, and checks for updates when that setting is on.
void TMainWnd::FormShow() {
    Guarded([&] {
        NewProject();
        TLocalSettings* settings = GetLocalSettings();
        APrintSymmetryAxis->setChecked(settings->PrintSymmetryAxis);
        APrintCharacter->setChecked(settings->PrintCharacter);
        AAutoUpdateSearch->setChecked(settings->AutoUpdateSearch);
        const QStringList arguments = QCoreApplication::arguments();
        // A file that fails to load is reported by LoadProjectFile and leaves the new empty
        // project in place.
        if (arguments.size() > 1) LoadProjectFile(arguments.at(1).toStdString());
        if (settings->AutoUpdateSearch) CheckForUpdate();
    });
}

void TMainWnd::closeEvent(QCloseEvent* event) {
    // Closing is a command like any other: a save it leads to writes no half-dragged letter.
    EndLetterDrag();
    // Settings are written even when the close is then cancelled at the save question.
    if (!FSettingsPath.empty()) {
        try {
            GetLocalSettings()->SaveToFile(FSettingsPath);
        } catch (const std::exception& error) {
            // An unwritable settings file must not keep the program from closing.
            ShowError(error.what());
        }
    }
    if (ConfirmSaveChanges())
        event->accept();
    else
        event->ignore();
}

bool TMainWnd::eventFilter(QObject* watched, QEvent* event) {
    // Only key releases in the fixed-spacing edit are handled, and the event still goes on to the
    // base filter.
    if (event->type() == QEvent::KeyRelease && watched == EFixedSpacing)
        Guarded([&] { FixedSpacingKeyUp(); });
    return TBaseForm::eventFilter(watched, event);
}

// A new project object needs a new layout box in the view.
void TMainWnd::CreateProject() {
    FProject = NewScriptProject();
    CreateLayoutBox();
}

// Cancel at the save question leaves the current project untouched. A new project starts unnamed
// and unmodified, with size 30 selected when the face offers it.
void TMainWnd::NewProject() {
    if (!ConfirmSaveChanges()) return;
    ClearProjectNotes();
    CreateProject();
    UpdateControls();
    SelectDefaultSize();
    FHasFileName = false;
    FModified = false;
    FFileName.clear();
}

// True means go on: nothing unsaved, the save succeeded, or the user chose not to save.
bool TMainWnd::ConfirmSaveChanges() {
    if (!FModified) return true;
    switch (AskSaveChanges()) {
    case win::IDYES:
        // Going on without the save that was asked for would lose the changes.
        return SaveProject();
    case win::IDNO:
        return true;
    default:
        return false;
    }
}

void TMainWnd::FillFontFaces() {
    CBFontFaces->clear();
    TFontFacesList* faces = GetFontCatalogue()->Faces;
    for (int i = 0; i < faces->GetCount(); ++i) {
        TFontFace* face = faces->ItemT(i);
        CBFontFaces->addItem(QString::fromStdU16String(face->Alias.GetText()),
                             QVariant::fromValue(static_cast<void*>(face)));
    }
    // Selecting the first face fills its sizes here, since setCurrentIndex does not fire
    // activated.
    if (CBFontFaces->count() > 0) {
        CBFontFaces->setCurrentIndex(0);
        FillFontSizes();
    }
}

// Null when no face is selected, as after SelectFontFace finds no matching id.
TFontFace* TMainWnd::SelectedFace() const {
    if (CBFontFaces->currentIndex() < 0) return nullptr;
    return static_cast<TFontFace*>(CBFontFaces->currentData().value<void*>());
}

void TMainWnd::FillFontSizes() {
    TFontFace* face = SelectedFace();
    // Without a face the size list keeps its previous items.
    if (!face) return;
    CBFontSizes->clear();
    for (int i = 0; i < face->Sizes->GetCount(); ++i) {
        TFontSize* size = face->Sizes->ItemT(i);
        CBFontSizes->addItem(QString::number(size->Value.GetValue()), size->Value.GetValue());
    }
    if (CBFontSizes->count() > 0) CBFontSizes->setCurrentIndex(0);
}

void TMainWnd::SelectDefaultSize() {
    // Matches the text exactly; when no size reads 30, the first size that FillFontSizes selected
    // stays.
    const int index = CBFontSizes->findText("30");
    if (index >= 0) CBFontSizes->setCurrentIndex(index);
}

// Linear search by face id; an unknown id leaves no face selected, so the following FillFontSizes
// leaves the sizes as they were.
void TMainWnd::SelectFontFace(unsigned faceId) {
    for (int i = 0; i < CBFontFaces->count(); ++i) {
        auto* face = static_cast<TFontFace*>(CBFontFaces->itemData(i).value<void*>());
        if (face && face->Id.GetValue() == faceId) {
            CBFontFaces->setCurrentIndex(i);
            return;
        }
    }
    CBFontFaces->setCurrentIndex(-1);
}

void TMainWnd::SetEditorTexts() {
    // Editor i shows line i, its text converted from the project's code page.
    for (std::size_t i = 0; i < FEditors.size(); ++i)
        FEditors[i]->setText(FromCodePage(FProject->Lines->ItemT(int(i))->GetText()));
}

void TMainWnd::SetSpacingUpDowns() {
    for (std::size_t i = 0; i < FSpacingUpDowns.size(); ++i)
        FSpacingUpDowns[i]->setValue(
            SpacingPosition(FProject->Lines->ItemT(int(i) + 1)->LineSpacing.GetValue()));
}

// FUpdating is true while the controls are filled from the project, then cleared before the
// interface and the picture are refreshed; focus goes to the first editor.
void TMainWnd::UpdateControls() {
    if (!FProject) return;
    FUpdating = true;
    SelectFontFace(FProject->FontFaceId.GetValue());
    FillFontSizes();
    UDFixedSpacing->setValue(FProject->FixedSpacing.GetValue());
    SetEditorTexts();
    SetSpacingUpDowns();
    FEditors.front()->setFocus();
    FUpdating = false;
    UpdateInterface();
    RenderPreview();
}

// The focused editor gets the fixed highlight colour as background; all others return to the
// style's normal base colour.
void TMainWnd::HighlightEditors() {
    for (TInscriptionEdit* editor : FEditors) {
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Base, editor->hasFocus()
                                             ? QColor(FocusedEditorColour)
                                             : QApplication::palette(editor).color(QPalette::Base));
        editor->setPalette(palette);
    }
}

TInscriptionEdit* TMainWnd::FocusedEditor() const {
    for (TInscriptionEdit* editor : FEditors)
        if (editor->hasFocus()) return editor;
    return nullptr;
}

// Falls back to the last editor recorded, so edit commands keep a target while focus is elsewhere;
// null when neither exists.
TInscriptionEdit* TMainWnd::ActiveEditor() const {
    if (TInscriptionEdit* editor = FocusedEditor()) return editor;
    return FLastEditor;
}

// Null when there is no project or the control is not one of the editors.
TTextLine* TMainWnd::LineOfEditor(QObject* control) const {
    if (!FProject) return nullptr;
    const auto at = std::find(FEditors.begin(), FEditors.end(), control);
    if (at == FEditors.end()) return nullptr;
    return FProject->Lines->ItemT(int(at - FEditors.begin()));
}

// Refreshes every control and note that depends on the project; does nothing without one.
void TMainWnd::UpdateInterface() {
    if (!FProject) return;
    const int alignment = FProject->Alignment.GetValue();
    AOutline->setChecked(FProject->Outline.GetValue());
    ALeftJustify->setChecked(alignment == 0);
    ARightJustify->setChecked(alignment == 1);
    ACenter->setChecked(alignment == 2);
    AFixedSpacing->setChecked(FProject->FixedSpacingOn.GetValue());
    UDFixedSpacing->setEnabled(FProject->FixedSpacingOn.GetValue());
    // Restore default spacing is offered only while some line has extra spacing.
    ARestoreDefaultSpacing->setEnabled(FProject->Lines->HasExtraSpacing());

    TInscriptionEdit* editor = ActiveEditor();
    APaste->setEnabled(editor != nullptr);
    // Copy and Cut need a selection in the active editor; Paste needs only an editor.
    ACopy->setEnabled(editor && editor->SelLength() > 0);
    ACut->setEnabled(editor && editor->SelLength() > 0);
    AUndo->setEnabled(FProject->GetUndoCount() > 0);
    ARedo->setEnabled(FProject->GetRedoCount() > 0);
    APrint->setEnabled(FPrintJobs != nullptr);
    APreview->setEnabled(FPrintJobs != nullptr);

    for (std::size_t i = 0; i < FSpacingLabels.size(); ++i)
        FSpacingLabels[i]->setText(
            Millimetres(FProject->Lines->ItemT(int(i) + 1)->LineSpacing.GetValue()) + " mm");
    for (std::size_t i = 0; i < FWidthPanels.size(); ++i)
        FWidthPanels[i]->setText(Millimetres(FProject->Lines->ItemT(int(i))->GetWidth()) +
                                 " mm   ");

    StatusPanels[0]->setText(LanguageText(Section, "StatusBarAppVersion", "Version: %s",
                                          {QString::fromStdString(MyApp()->GetFileVersion())}));
    platform::TPrinter& printer = platform::Printer();
    const int index = printer.PrinterIndex();
    // An index outside the printer list, such as -1, leaves the printer panel empty.
    StatusPanels[1]->setText(index >= 0 && index < int(printer.Printers().size())
                                 ? QString::fromStdString(printer.Printers()[index])
                                 : QString());
    StatusPanels[2]->setText(LanguageText(Section, "StatusBarHeight", "Height: %s mm",
                                          {Millimetres(FProject->Lines->GetHeight())}));
    ShowPrintedFile();
    ShowLettersLeftOut();
}

void TMainWnd::CreateLayoutBox() {
    if (FLayoutView) FLayoutView->CreateLayoutBox();
}

// Drawing needs both an installed view and a project.
void TMainWnd::RenderPreview() {
    if (FLayoutView && FProject) FLayoutView->RenderPreview();
}

void TMainWnd::CheckForUpdate() {
    if (UpdateCheck) UpdateCheck();
}

// The setup shared by the print and preview markup: the project and the two print options from the
// local settings.
void TMainWnd::SetupScript(TQuorinScript& script) {
    script.Project = FProject.get();
    script.PrintCharacters = GetLocalSettings()->PrintCharacter;
    script.PrintSymmetryAxis = GetLocalSettings()->PrintSymmetryAxis;
}

std::unique_ptr<vcl::TStringList> TMainWnd::MakeMarkup() {
    TQuorinScript script;
    SetupScript(script);
    // Same setup as OnPageSizeChange, so a page-size change rebuilds the same markup.
    script.Tile = true;
    auto markup = std::make_unique<vcl::TStringList>();
    script.Make(*markup);
    return markup;
}

void TMainWnd::PrintCommand() {
    if (!FPrintJobs || !FProject) return;
    auto markup = MakeMarkup();
    PrintMarkup(*markup);
}

// The PDF printer writes to the file chosen in the printer dialog; without one, this job asks
// for its own file, and the next job asks again. A chosen file that exists is replaced only after
// the question the file dialog asks; No leads to that dialog. The status bar then says where the
// file is, and nothing about a job that did not print.
void TMainWnd::PrintMarkup(vcl::TStringList& markup) {
    // The previous note is cleared first, so a cancelled or failed job leaves no stale file name
    // shown.
    FPrintedFile.clear();
    ShowPrintedFile();
    platform::TPrinter& printer = platform::Printer();
    // A printer that does not print to a file needs no file name.
    if (!printer.PrintsToFile()) {
        FPrintJobs->PrintDocument(markup, false);
        return;
    }
    // The printer's own file is kept to restore after the job. With none, the user is asked with
    // the proposed name; with an existing file and a No to replacing it, the file dialog opens
    // with that file as proposal.
    const std::string chosen = printer.FileName;
    std::string file = chosen;
    if (file.empty())
        file = AskPrintFileName(ProposedPrintFileName());
    else if (QFileInfo::exists(QString::fromStdString(file)) && !AskReplaceFile(file))
        file = AskPrintFileName(file);
    // A cancelled file dialog prints nothing and shows no note.
    if (file.empty()) return;
    printer.FileName = file;
    bool printed = false;
    // The printer's file is restored even when the job throws, before the exception goes on.
    try {
        printed = FPrintJobs->PrintDocument(markup, false);
    } catch (...) {
        printer.FileName = chosen;
        throw;
    }
    // Restoring an empty name is what makes the next job ask for a file again.
    printer.FileName = chosen;
    // Only a job that reports success gets a status note.
    if (printed) FPrintedFile = file;
    ShowPrintedFile();
}

void TMainWnd::ShowPrintedFile() {
    ShowStatusNote("PrintedFilePanel",
                   FPrintedFile.empty()
                       ? QString()
                       : LanguageTextOrFallback(Section, "StatusBarPrintedTo", "Printed to %s",
                                                {QString::fromStdString(FPrintedFile)}));
}

// A letter's name for the status bar: a combining mark gets a base character before it, a space a
// visible sign, and other unprintable or space characters their code point, so a tab becomes
// U+0009.
QString StatusBarLetterName(const QString& letter) {
    const char32_t first = letter.toUcs4().value(0);
    if (QChar::isMark(first)) return QChar(0x25CC) + letter;
    if (letter == " ") return QChar(0x2423);
    if (!QChar::isPrint(first) || QChar::isSpace(first))
        return QString("U+%1").arg(uint(first), 4, 16, QChar('0')).toUpper();
    return letter;
}

// Joins the code-page note and the full-line note with a semicolon; with neither, the text is
// empty and the panel hides.
void TMainWnd::ShowLettersLeftOut() {
    QStringList notes;
    if (!FLettersNotInCodePage.isEmpty()) {
        QStringList names;
        for (const QString& letter : FLettersNotInCodePage)
            names.append(StatusBarLetterName(letter));
        notes.append(LanguageTextOrFallback(Section, "StatusBarLettersNotInCodePage",
                                            "Not in the system's character set, so left out: %s",
                                            {names.join(' ')}));
    }
    if (FLineWasFull)
        notes.append(LanguageTextOrFallback(
            Section, "StatusBarLineFull", "A line holds at most %s letters: the rest was left out",
            {QString::number(MaxLineLength)}));
    ShowStatusNote("LettersLeftOutPanel", notes.join("; "));
}

// Note panels are created on their first non-empty text and found again by object name; an empty
// text hides an existing panel rather than removing it.
void TMainWnd::ShowStatusNote(const char* panelName, const QString& text) {
    auto* panel = StatusBar->findChild<QLabel*>(panelName);
    if (!panel) {
        if (text.isEmpty()) return;
        panel = new QLabel(StatusBar);
        panel->setObjectName(panelName);
        // A long text must not widen the window past the screen; in a narrow window it is cut,
        // and its tip holds it whole.
        panel->setMinimumWidth(1);
        StatusBar->addPermanentWidget(panel);
    }
    panel->setText(text);
    panel->setToolTip(text);
    panel->setVisible(!text.isEmpty());
}

// Notes belong to one project, so new and opened projects start without them.
void TMainWnd::ClearProjectNotes() {
    FPrintedFile.clear();
    FLettersNotInCodePage.clear();
    FLineWasFull = false;
}

// The project's name in the user's documents folder, or in the home folder while there is no
// documents folder.
std::string TMainWnd::ProposedPrintFileName() const {
    // A named project proposes its file name without the last suffix, e.g. b.tar.ltp gives b.tar,
    // followed by .pdf.
    const QString name = FHasFileName && !FFileName.empty()
                             ? QFileInfo(QString::fromStdString(FFileName)).completeBaseName()
                             : LanguageTextOrFallback(Section, "UntitledProject", "Untitled");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(folder).isDir()) folder = QDir::homePath();
    return (folder + "/" + name + ".pdf").toStdString();
}

// The printer dialog refuses a file in a folder that does not exist; the printer's own proposal
// stays then.
void TMainWnd::ProposePrintFileInPrinterDialog() const {
    const std::string proposed = ProposedPrintFileName();
    if (QFileInfo(QString::fromStdString(proposed)).dir().exists())
        platform::Printer().ProposedFileName = proposed;
}

void TMainWnd::PreviewCommand() {
    if (!FPrintJobs || !FProject) return;
    // The preview's printer button opens the printer dialog.
    ProposePrintFileInPrinterDialog();
    auto markup = MakeMarkup();
    // The callback rebuilds the markup when the preview changes page size; a result of 1 leads to
    // printing the same markup.
    const int result = FPrintJobs->PreviewDocument(
        *markup, false, [this](vcl::TStringList& list) { OnPageSizeChange(list); });
    if (result == 1) {
        // Pending events are handled before printing starts.
        QCoreApplication::processEvents();
        PrintMarkup(*markup);
    }
}

// The list is cleared and refilled in place, so the preview keeps using the same object.
void TMainWnd::OnPageSizeChange(vcl::TStringList& markup) {
    TQuorinScript script;
    SetupScript(script);
    script.Tile = true;
    markup.Clear();
    script.Make(markup);
}

void TMainWnd::PrinterSettingsCommand() {
    ProposePrintFileInPrinterDialog();
    // A cancelled dialog changes nothing, so nothing is refreshed.
    if (!RunPrinterSetupDialog(this)) return;
    UpdateInterface();
    // The view's page is the printer's paper.
    RenderPreview();
}

void TMainWnd::HelpCommand() {
    // The help file name is a language text, so each language can name its own; an empty path
    // opens nothing.
    const std::string path =
        MyApp()->HelpFilePath(LanguageText("GENERAL", "HelpFile", "").toStdString());
    if (!path.empty())
        win::ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, win::SW_SHOWNORMAL);
}

void TMainWnd::LanguageCommand() {
    // No dialog set, or the dialog cancelled: nothing changes.
    if (!ShowLanguageDialog || !ShowLanguageDialog()) return;
    // Forms are retranslated only when the language module is loaded.
    if (GuiMarvaneModule) MRV_UpdateAll();
    UpdateInterface();
    // The view's status texts are written as it draws: drawn again, they speak the new language.
    RenderPreview();
}

void TMainWnd::OpenProject() {
    if (!ConfirmSaveChanges()) return;
    const std::string path = AskOpenFileName();
    if (!path.empty()) LoadProjectFile(path);
}

// Only the read may fail here: on error the current project stays and false is returned. The file
// name is set before UpdateControls, the saved state after it.
bool TMainWnd::LoadProjectFile(const std::string& path) {
    std::unique_ptr<TScriptProject> loaded;
    try {
        loaded = ReadProjectFile(path);
    } catch (const std::exception& error) {
        ShowError(error.what());
        return false;
    }
    FProject = std::move(loaded);
    ClearProjectNotes();
    CreateLayoutBox();
    FFileName = path;
    UpdateControls();
    FHasFileName = true;
    FModified = false;
    // Another installation's face or a damaged id: the project opens, keeps the id for its next
    // save, but shows and prints no letter, which the user is told rather than left to wonder.
    if (!GetFontCatalogue()->Faces->FindById(
            static_cast<std::int32_t>(FProject->FontFaceId.GetValue())))
        ShowError(LanguageTextOrFallback(Section, "UndefinedFont", "The font face is undefined.")
                      .toStdString());
    return true;
}

// The write throws on failure, leaving FHasFileName as it was; a non-empty returned text is a
// warning shown after a successful write.
void TMainWnd::WriteProjectFile() {
    const std::string caveat = ::WriteProjectFile(FFileName, *FProject, MyApp()->VersionSign);
    FHasFileName = true;
    // The file is in place under its new name: only its lasting through a power loss is in doubt.
    if (!caveat.empty()) ShowError(caveat);
}

// The project counts as saved only once the write succeeded.
bool TMainWnd::WriteProjectShowingErrors() {
    try {
        WriteProjectFile();
    } catch (const std::exception& error) {
        ShowError(error.what());
        return false;
    }
    FModified = false;
    return true;
}

// A cancelled dialog is a failed save, so ConfirmSaveChanges then keeps the current project and
// the window open.
bool TMainWnd::SaveProjectAs() {
    if (!FProject) return false;
    const std::string path = AskSaveFileName(FFileName);
    if (path.empty()) return false;
    // The project moves to the new file only once it was written there.
    const std::string previous = std::exchange(FFileName, path);
    if (WriteProjectShowingErrors()) return true;
    // A failed write restores the previous name, so the next Save goes to the old file.
    FFileName = previous;
    return false;
}

bool TMainWnd::SaveProject() {
    if (!FProject) return false;
    // An unnamed project asks for a file name first.
    if (!FHasFileName) return SaveProjectAs();
    return WriteProjectShowingErrors();
}
