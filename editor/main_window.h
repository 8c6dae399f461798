// The editor's main form: eight line editors over the current project, the tool bar and menus of
// one action list, the face and size boxes, the layout view's place and the status bar.
#pragma once

#include "appcommons/baseform.h"
#include "platform/vcl_string_list.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QStringList>
#include <QTimer>

class QAction;
class QComboBox;
class QFileDialog;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenuBar;
class QScrollArea;
class QSpinBox;
class QStatusBar;
class QToolButton;
class QWidget;
class TFontFace;
class TFontSize;
class TInscriptionEdit;
class TQuorinScript;
class TScriptProject;
class TTextLine;

// A letter as the status bar's notes name it, so that each can be seen: a mark alone on a dotted
// circle, the blank as the open-box sign, another space or an invisible character by its code.
QString StatusBarLetterName(const QString& letter);

// The on-screen layout view inside `ScrollBox`; the layout view supplies it.
class TLayoutView {
public:
    virtual ~TLayoutView() = default;
    // A new drawing surface for a new project.
    virtual void CreateLayoutBox() = 0;
    // Builds the view again from the project and repaints it.
    virtual void RenderPreview() = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    // Puts a letter being dragged back where the drag found it; nothing when none is.
    virtual void CancelDrag() = 0;
};

// Printing and the print preview; the print engine supplies them.
class TPrintJobs {
public:
    virtual ~TPrintJobs() = default;
    virtual bool PrintDocument(vcl::TStringList& markup, bool showProgress) = 0;
    // 1 when the user chose Print in the preview. `pageSizeChange` writes the markup again into
    // the list it is given after the user changed the printer or the paper.
    virtual int PreviewDocument(vcl::TStringList& markup, bool showProgress,
                                const std::function<void(vcl::TStringList&)>& pageSizeChange) = 0;
};

class TMainWnd : public TBaseForm {
    Q_OBJECT

public:
    explicit TMainWnd(QWidget* owner = nullptr);
    ~TMainWnd() override;

    void OnShellLoaded() override;

    void SetLayoutView(std::unique_ptr<TLayoutView> view);
    void SetPrintJobs(std::unique_ptr<TPrintJobs> jobs);
    // Where the settings are written when the window closes; empty: not written.
    void SetSettingsPath(const std::string& path) { FSettingsPath = path; }

    virtual void UpdateInterface();
    virtual bool SaveProjectAs();
    virtual bool SaveProject();
    virtual void WriteProjectFile();
    virtual void OpenProject();
    // False, leaving the current project as it was, when the file cannot be read.
    virtual bool LoadProjectFile(const std::string& path);
    virtual void UpdateControls();
    virtual void NewProject();
    virtual void HighlightEditors();
    virtual bool ConfirmSaveChanges();
    virtual void CheckForUpdate();
    virtual void CreateProject();
    virtual void FillFontFaces();
    virtual void FillFontSizes();
    virtual void CreateLayoutBox();
    virtual void RenderPreview();
    virtual void SetupScript(TQuorinScript& script);
    virtual void RefreshAfterUndo(int actionId);
    virtual TInscriptionEdit* FocusedEditor() const;
    virtual void SelectFontFace(unsigned faceId);
    virtual TTextLine* LineOfEditor(QObject* control) const;
    virtual void ResetCharacterSpacing();
    virtual void SelectDefaultSize();
    virtual void OnPageSizeChange(vcl::TStringList& markup);

    // For changes made outside the window's own commands (a letter dragged in the view).
    void MarkModified();

    TScriptProject* Project() const { return FProject.get(); }
    bool Modified() const { return FModified; }
    bool HasFileName() const { return FHasFileName; }
    const std::string& FileName() const { return FFileName; }
    const std::vector<TInscriptionEdit*>& Editors() const { return FEditors; }
    // The editor last focused: the one a menu command works on while a menu has the focus.
    TInscriptionEdit* ActiveEditor() const;

    // Asks for a file name to open or save as; the tests replace them. Empty: cancelled.
    std::function<std::string()> AskOpenFileName;
    std::function<std::string(const std::string& current)> AskSaveFileName;
    // Asks for the PDF file of a print job when none was chosen in the printer dialog, starting
    // from `proposed`; the tests replace it. Empty: cancelled.
    std::function<std::string(const std::string& proposed)> AskPrintFileName;
    // Asks whether the existing file chosen in the printer dialog may be replaced, as the file
    // dialog asks; the tests replace it.
    std::function<bool(const std::string& file)> AskReplaceFile;
    // Shows an error; the tests replace it.
    std::function<void(const std::string&)> ShowError;
    // Asks Yes/No/Cancel about unsaved changes (IDYES, IDNO, IDCANCEL); the tests replace it.
    std::function<int()> AskSaveChanges;
    // Runs the update check; the update check supplies it.
    std::function<void()> UpdateCheck;
    // Shows the about box and the language dialog (true when confirmed); the windows supply them.
    std::function<void()> ShowAbout;
    std::function<bool()> ShowLanguageDialog;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape must not dismiss the main window past the close question, as it would a dialog.
    void reject() override {}

private:
    // The first showing: a new project, the check marks from the settings, the project file of
    // the command line and the update check.
    void FormShow();
    void BuildActions();
    void BuildMenus(QMenuBar* menuBar);
    QWidget* BuildToolBar();
    QWidget* BuildLines();
    QWidget* BuildPreviewPanel();
    QAction* AddAction(const char* name, const char* caption, bool checkable = false);
    // Runs a command; an exception's message is shown as the application object would.
    void Guarded(const std::function<void()>& command);
    // A command, edit, undo or redo first ends a letter drag as Escape does: it starts from the
    // letter as it was before the drag, a save writes no half-dragged spacing, and the drag's
    // release has nothing left to record.
    void EndLetterDrag();
    void Changed();
    // The size used for a new letter at the editor's caret; none when the face lacks it.
    TFontSize* SizeForNewLetter(TInscriptionEdit* editor) const;
    TFontFace* SelectedFace() const;
    void SetEditorTexts();
    void SetSpacingUpDowns();

    // Commands and events of inscription editing.
    void EditorKeyDown(TInscriptionEdit* editor, QKeyEvent* event, bool& handled);
    void EditorKeyPress(TInscriptionEdit* editor, const QString& text);
    // Typed or pasted text into the editor's line at its caret, in one undo group with the id.
    void EnterText(TInscriptionEdit* editor, const QString& text, int actionId);
    void EditorEntered(TInscriptionEdit* editor);
    void CopyCommand();
    void CutCommand();
    void PasteCommand();
    void UndoCommand();
    void RedoCommand();
    void FontFaceSelected();
    void FontSizeSelected();
    void Align(int alignment);
    void OutlineCommand();
    void FixedSpacingCommand();
    void FixedSpacingChanged(int value);
    void FixedSpacingKeyUp();
    void LineSpacingChanged(int index, int value);
    void RestoreDefaultSpacingCommand();
    void PrintCommand();
    void PreviewCommand();
    void PrinterSettingsCommand();
    void HelpCommand();
    void LanguageCommand();
    std::unique_ptr<vcl::TStringList> MakeMarkup();
    void PrintMarkup(vcl::TStringList& markup);
    // The status bar's note of the file printed last (FPrintedFile), in the current language.
    void ShowPrintedFile();
    // The status bar's note of the letters that typing and pasting left out, in the current
    // language.
    void ShowLettersLeftOut();
    // The notes that belong to the project, for a new or opened one.
    void ClearProjectNotes();
    // WriteProjectFile, its error shown; clears the modified flag when it wrote.
    bool WriteProjectShowingErrors();
    std::string ProposedPrintFileName() const;
    // The PDF file the printer dialog shows while none was chosen: the one Print proposes.
    void ProposePrintFileInPrinterDialog() const;

    std::unique_ptr<TScriptProject> FProject;
    bool FHasFileName = true;
    std::string FFileName;
    std::vector<TInscriptionEdit*> FEditors;
    std::vector<QSpinBox*> FSpacingUpDowns;
    std::vector<QLabel*> FSpacingLabels;
    std::vector<QLabel*> FWidthPanels;
    bool FModified = false;
    bool FUpdating = false;
    bool FShown = false;
    std::string FSettingsPath;
    TInscriptionEdit* FLastEditor = nullptr;
    std::unique_ptr<TLayoutView> FLayoutView;
    std::unique_ptr<TPrintJobs> FPrintJobs;
    // The PDF file of the last print of this project; empty when none, or it failed.
    std::string FPrintedFile;
    // Since the project was started or opened: the letters that typing and pasting left out
    // because the system code page cannot hold them, and whether letters were left out because
    // a line had no room.
    QStringList FLettersNotInCodePage;
    bool FLineWasFull = false;

public:
    // Controls, by their component names.
    QComboBox* CBFontFaces = nullptr;
    QComboBox* CBFontSizes = nullptr;
    QSpinBox* UDFixedSpacing = nullptr;
    QLineEdit* EFixedSpacing = nullptr;
    QToolButton* TBLeft = nullptr;
    QToolButton* TBCenter = nullptr;
    QToolButton* TBRight = nullptr;
    QToolButton* TBOutline = nullptr;
    QToolButton* TBFixedSpacing = nullptr;
    QStatusBar* StatusBar = nullptr;
    std::vector<QLabel*> StatusPanels;
    // A note of the status bar, in the panel of that name made when first needed; hidden while
    // the text is empty.
    void ShowStatusNote(const char* panelName, const QString& text);
    QWidget* PreviewPanel = nullptr;
    QWidget* LeftRulerBox = nullptr;
    QWidget* TopRulerBox = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QTimer* DragTimer = nullptr;

    QAction* ANew = nullptr;
    QAction* AOpen = nullptr;
    QAction* ASave = nullptr;
    QAction* ASaveAs = nullptr;
    QAction* APrint = nullptr;
    QAction* APreview = nullptr;
    QAction* AExit = nullptr;
    QAction* APrinterSettings = nullptr;
    QAction* APrintCharacter = nullptr;
    QAction* APrintSymmetryAxis = nullptr;
    QAction* AAutoUpdateSearch = nullptr;
    QAction* ALanguage = nullptr;
    QAction* AHelp = nullptr;
    QAction* ACheckUpdate = nullptr;
    QAction* AAbout = nullptr;
    QAction* AUndo = nullptr;
    QAction* ARedo = nullptr;
    QAction* ACopy = nullptr;
    QAction* ACut = nullptr;
    QAction* APaste = nullptr;
    QAction* ALeftJustify = nullptr;
    QAction* ACenter = nullptr;
    QAction* ARightJustify = nullptr;
    QAction* AOutline = nullptr;
    QAction* AFixedSpacing = nullptr;
    QAction* ARestoreDefaultSpacing = nullptr;
    QAction* AZoomIn = nullptr;
    QAction* AZoomOut = nullptr;
};

// The program's main form while it exists.
extern TMainWnd* MainWnd;
