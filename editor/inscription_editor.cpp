// The line editor control, the code-page letter rules, and the main window's editing commands:
// every change goes into the project inside an undo group with its action id and is then
// mirrored into the editor.
#include "editor/inscription_editor.h"

#include "editor/layout_view.h"
#include "editor/main_window.h"
#include "model/data.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QSpinBox>

#include <algorithm>
#include <vector>

namespace {

enum UndoActionId {
    ActionTyping = 1,
    ActionSize = 2,
    ActionFace = 3,
    ActionAlignment = 4,
    ActionFixedSpacingOnOff = 6,
    ActionFixedSpacingValue = 7,
    ActionSpacingReset = 8,
    ActionLineSpacing = 9,
    ActionPaste = 10,
    ActionCut = 11,
};

bool IsCaretKey(const QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Copy)) return true;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// Shortcuts that the window's actions own even while an editor has the focus.
bool IsActionShortcut(const QKeyEvent* event) {
    return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
           event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Undo) ||
           event->matches(QKeySequence::Redo) ||
           (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
           (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F35);
}

// Removes the editor's selected letters from the line, each recorded in the open undo group.
void RemoveSelectedLetters(TTextLine* line, int start, int length) {
    for (int i = 0; i < length; ++i)
        if (TCharacter* c = line->Characters->ItemT(start)) line->Characters->RemoveItemUndoable(c);
}

// Inserts letters of one size at `start`, recorded in the open undo group.
void InsertLetters(TTextLine* line, int start, const std::string& codes, std::int32_t size) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
        TCharacter* c = line->Characters->InsertNewItemUndoableT(start + int(i));
        if (!c) continue;
        c->Code.SetValue(static_cast<std::uint8_t>(codes[i]));
        c->Size.SetValue(static_cast<std::uint32_t>(size));
    }
}

struct LettersForLine {
    std::string codes;
    // Letters the code page cannot hold whole.
    QStringList notInCodePage;
    // Letters the size has were left out for want of room.
    bool lineFull = false;
};

// The codes of the letters of `text` that a line with room for `room` more takes: those the code
// page holds whole and the size has (in the other case where it has only that), in order, as
// long as they fit. A letter with a part that the code page or the size lacks is left out whole;
// those the size lacks silently, as a typed key without a glyph is.
LettersForLine TakeLetters(const QString& text, TFontSize* size, int room) {
    LettersForLine result;
    for (CodePageLetterReader reader(text); !reader.AtEnd();) {
        CodePageLetter letter = reader.Next();
        if (letter.bytes.empty()) {
            result.notInCodePage.append(letter.letter);
            continue;
        }
        const bool accepted = std::all_of(letter.bytes.begin(), letter.bytes.end(), [&](char& c) {
            auto code = static_cast<std::uint8_t>(c);
            const bool has = AcceptCharacter(code, size);
            c = static_cast<char>(code);
            return has;
        });
        if (!accepted) continue;
        if (int(result.codes.size() + letter.bytes.size()) > room) {
            result.lineFull = true;
            break;
        }
        result.codes += letter.bytes;
    }
    return result;
}

// Selects in the size box the size of the project's first letter; false when there is no letter
// or the box lacks its size.
bool SelectLettersSize(QComboBox& sizes, TScriptProject& project) {
    for (int i = 0; i < project.Lines->GetCount(); ++i)
        if (TCharacter* first = project.Lines->ItemT(i)->Characters->ItemT(0)) {
            const int index = sizes.findData(int(first->Size.GetValue()));
            if (index >= 0) sizes.setCurrentIndex(index);
            return index >= 0;
        }
    return false;
}

// Closes the undo group also when the change is left by an exception.
class UndoGroup {
public:
    UndoGroup(TScriptProject& project, int actionId) : project_(project) {
        project_.BeginUndoGroup(actionId);
    }
    ~UndoGroup() { project_.EndUndoGroup(); }
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

private:
    TScriptProject& project_;
};

} // namespace

TInscriptionEdit::TInscriptionEdit(int tag, QWidget* parent) : QLineEdit(parent), tag_(tag) {
    setProperty("Tag", tag);
    setAcceptDrops(false);
    setDragEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
}

int TInscriptionEdit::SelStart() const {
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

int TInscriptionEdit::SelLength() const {
    return hasSelectedText() ? selectionLength() : 0;
}

void TInscriptionEdit::ReplaceSelection(const QString& text) {
    const int start = SelStart();
    QString content = this->text();
    content.replace(start, SelLength(), text);
    setText(content);
    setCursorPosition(start + int(text.size()));
}

bool TInscriptionEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride &&
        IsActionShortcut(static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    return QLineEdit::event(event);
}

void TInscriptionEdit::keyPressEvent(QKeyEvent* event) {
    bool handled = false;
    emit KeyDown(event, handled);
    if (handled) return;
    if (IsCaretKey(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        emit KeyPress(text);
        return;
    }
    event->ignore();
}

void TInscriptionEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    emit KeyUp();
}

void TInscriptionEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty()) emit KeyPress(event->commitString());
    event->accept();
}

void TInscriptionEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button would paste the selection past the program.
    if (event->button() != Qt::MiddleButton) QLineEdit::mouseReleaseEvent(event);
    emit MouseUp();
}

void TInscriptionEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    emit Entered();
}

void TInscriptionEdit::focusOutEvent(QFocusEvent* event) {
    const int start = SelStart();
    const int length = SelLength();
    QLineEdit::focusOutEvent(event);
    if (length > 0) setSelection(start, length);
}

bool AcceptCharacter(std::uint8_t& code, TFontSize* size) {
    if (!size) return false;
    if (FindGlyph(size->Glyphs, code)) return true;
    const auto other = OtherCase(code);
    if (!other) return false;
    code = *other;
    return FindGlyph(size->Glyphs, code) != nullptr;
}

// The main window's editing commands.

void TMainWnd::Changed() {
    FModified = true;
    UpdateInterface();
    RenderPreview();
}

TFontSize* TMainWnd::SizeForNewLetter(TInscriptionEdit* editor) const {
    TTextLine* line = LineOfEditor(editor);
    TFontFace* face = SelectedFace();
    if (!line || !face) return nullptr;
    const int start = editor->SelStart();
    std::int32_t value = 0;
    if (start == 0) {
        if (CBFontSizes->currentIndex() < 0) return nullptr;
        value = CBFontSizes->currentData().toInt();
    } else {
        TCharacter* previous = line->Characters->ItemT(start - 1);
        if (!previous) return nullptr;
        value = static_cast<std::int32_t>(previous->Size.GetValue());
    }
    return FindFontSize(face->Sizes, value);
}

void TMainWnd::EditorKeyPress(TInscriptionEdit* editor, const QString& typedText) {
    // The typed characters in the code page, not the low bytes of their Unicode values; an input
    // method may commit a letter as its base and marks.
    EnterText(editor, typedText, ActionTyping);
}

void TMainWnd::EnterText(TInscriptionEdit* editor, const QString& text, int actionId) {
    TTextLine* line = LineOfEditor(editor);
    if (!line) return;
    EndLetterDrag();
    TFontSize* size = SizeForNewLetter(editor);
    if (!size) return;
    const int start = editor->SelStart();
    const int length = editor->SelLength();
    // The model holds no more letters than the editor shows.
    const LettersForLine letters =
        TakeLetters(text, size, MaxLineLength - (line->Characters->GetCount() - length));
    for (const QString& letter : letters.notInCodePage)
        if (!FLettersNotInCodePage.contains(letter)) FLettersNotInCodePage.append(letter);
    FLineWasFull = FLineWasFull || letters.lineFull;
    if (letters.codes.empty()) {
        ShowLettersLeftOut();
        return;
    }
    {
        UndoGroup group(*FProject, actionId);
        RemoveSelectedLetters(line, start, length);
        editor->ReplaceSelection(FromCodePage(letters.codes));
        InsertLetters(line, start, letters.codes, size->Value.GetValue());
    }
    Changed();
}

void TMainWnd::EditorKeyDown(TInscriptionEdit* editor, QKeyEvent* event, bool& handled) {
    TTextLine* line = LineOfEditor(editor);
    if (!line) return;
    const int key = event->key();
    // Home and End first drop the selection; End stops before the last letter. The control then
    // moves the caret as usual, so with Shift, End selects the last letter alone.
    if (key == Qt::Key_Home)
        editor->setCursorPosition(0);
    else if (key == Qt::Key_End)
        editor->setCursorPosition(std::max(int(editor->text().size()) - 1, 0));
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        handled = true;
        EndLetterDrag();
        const int start = editor->SelStart();
        const int length = editor->SelLength();
        if (length > 0) {
            {
                UndoGroup group(*FProject, ActionTyping);
                RemoveSelectedLetters(line, start, length);
                editor->ReplaceSelection(QString());
            }
            FModified = true;
            RenderPreview();
        } else {
            const int position = key == Qt::Key_Backspace ? start - 1 : start;
            if (position < 0) return;
            if (position < line->Characters->GetCount()) {
                line->Characters->RemoveItemInGroup(ActionTyping,
                                                    line->Characters->ItemT(position));
                editor->setSelection(position, 1);
                editor->ReplaceSelection(QString());
                FModified = true;
                RenderPreview();
            }
        }
    }
    UpdateInterface();
}

void TMainWnd::EditorEntered(TInscriptionEdit* editor) {
    FLastEditor = editor;
    HighlightEditors();
    for (TInscriptionEdit* other : FEditors)
        if (other != editor) other->deselect();
    UpdateInterface();
}

void TMainWnd::CopyCommand() {
    TInscriptionEdit* editor = ActiveEditor();
    if (editor && editor->SelLength() > 0) editor->copy();
}

void TMainWnd::CutCommand() {
    TInscriptionEdit* editor = ActiveEditor();
    TTextLine* line = LineOfEditor(editor);
    if (!line || editor->SelLength() == 0) return;
    EndLetterDrag();
    {
        UndoGroup group(*FProject, ActionCut);
        RemoveSelectedLetters(line, editor->SelStart(), editor->SelLength());
        editor->copy();
        editor->ReplaceSelection(QString());
    }
    Changed();
}

void TMainWnd::PasteCommand() {
    if (TInscriptionEdit* editor = ActiveEditor())
        EnterText(editor, QGuiApplication::clipboard()->text(), ActionPaste);
}

void TMainWnd::UndoCommand() {
    if (!FProject) return;
    EndLetterDrag();
    std::int32_t actionId = 0;
    if (!FProject->Undo(actionId)) return;
    FModified = true;
    RefreshAfterUndo(actionId);
}

void TMainWnd::RedoCommand() {
    if (!FProject) return;
    EndLetterDrag();
    std::int32_t actionId = 0;
    if (!FProject->Redo(actionId)) return;
    FModified = true;
    RefreshAfterUndo(actionId);
}

void TMainWnd::RefreshAfterUndo(int actionId) {
    FUpdating = true;
    switch (actionId) {
    case ActionTyping:
    case ActionPaste:
    case ActionCut:
        SetEditorTexts();
        break;
    case ActionFace:
        SelectFontFace(FProject->FontFaceId.GetValue());
        // The size box follows the face and shows the letters' size, which new letters at a line
        // start then take; the letters' case may have changed back.
        FillFontSizes();
        if (!SelectLettersSize(*CBFontSizes, *FProject)) SelectDefaultSize();
        SetEditorTexts();
        break;
    case ActionFixedSpacingValue:
        UDFixedSpacing->setValue(FProject->FixedSpacing.GetValue());
        break;
    case ActionLineSpacing:
        SetSpacingUpDowns();
        break;
    default:
        break;
    }
    FUpdating = false;
    UpdateInterface();
    RenderPreview();
}

void TMainWnd::FontFaceSelected() {
    if (!FProject) return;
    EndLetterDrag();
    FillFontSizes();
    TFontFace* face = SelectedFace();
    if (!face) return;
    const std::uint32_t size =
        CBFontSizes->currentIndex() >= 0 ? std::uint32_t(CBFontSizes->currentData().toInt()) : 0;
    TFontSize* glyphs = FindFontSize(face->Sizes, std::int32_t(size));
    {
        UndoGroup group(*FProject, ActionFace);
        FProject->RecordUndo();
        FProject->FontFaceId.SetValue(face->Id.GetValue());
        for (int i = 0; i < FProject->Lines->GetCount(); ++i) {
            TCharactersList* letters = FProject->Lines->ItemT(i)->Characters;
            for (int j = 0; j < letters->GetCount(); ++j) {
                TCharacter* letter = letters->ItemT(j);
                letter->RecordUndo();
                letter->Size.SetValue(size);
                // The rule of typing: the other case where the face has only that. A letter it
                // has in neither case stays, and the view says so.
                auto code = static_cast<std::uint8_t>(letter->Code.GetValue() & 0xFF);
                if (AcceptCharacter(code, glyphs)) letter->Code.SetValue(code);
            }
        }
    }
    // The letters may have changed case; each line keeps its length, and its editor its caret
    // and selection.
    std::vector<std::pair<int, int>> selections;
    for (TInscriptionEdit* editor : FEditors)
        selections.emplace_back(editor->SelStart(), editor->SelLength());
    SetEditorTexts();
    for (std::size_t i = 0; i < FEditors.size(); ++i)
        FEditors[i]->setSelection(selections[i].first, selections[i].second);
    Changed();
}

void TMainWnd::FontSizeSelected() {
    if (!FProject || CBFontSizes->currentIndex() < 0) return;
    TInscriptionEdit* editor = nullptr;
    for (TInscriptionEdit* candidate : FEditors)
        if (candidate->SelLength() > 0) editor = candidate;
    TTextLine* line = LineOfEditor(editor);
    if (!line) return;
    EndLetterDrag();
    const auto size = std::uint32_t(CBFontSizes->currentData().toInt());
    {
        UndoGroup group(*FProject, ActionSize);
        for (int i = editor->SelStart(); i < editor->SelStart() + editor->SelLength(); ++i)
            if (TCharacter* c = line->Characters->ItemT(i)) {
                c->RecordUndo();
                c->Size.SetValue(size);
            }
    }
    Changed();
}

void TMainWnd::ResetCharacterSpacing() {
    UndoGroup group(*FProject, ActionSpacingReset);
    for (int i = 0; i < FProject->Lines->GetCount(); ++i) {
        TCharactersList* letters = FProject->Lines->ItemT(i)->Characters;
        for (int j = 0; j < letters->GetCount(); ++j) {
            TCharacter* c = letters->ItemT(j);
            c->RecordUndo();
            c->Flag.SetValue(false);
            c->SpaceBefore.SetValue(0.0);
            c->SpaceAfter.SetValue(0.0);
        }
    }
}

void TMainWnd::Align(int alignment) {
    if (!FProject) return;
    EndLetterDrag();
    if (alignment != 0 && FProject->Lines->HasExtraSpacing()) ResetCharacterSpacing();
    FProject->RecordUndoGroup(ActionAlignment);
    FProject->Alignment.SetValue(static_cast<std::uint8_t>(alignment));
    Changed();
}

void TMainWnd::OutlineCommand() {
    if (!FProject) return;
    EndLetterDrag();
    FProject->Outline.SetValue(!FProject->Outline.GetValue());
    Changed();
}

void TMainWnd::FixedSpacingCommand() {
    if (!FProject) return;
    EndLetterDrag();
    FProject->RecordUndoGroup(ActionFixedSpacingOnOff);
    FProject->FixedSpacingOn.SetValue(!FProject->FixedSpacingOn.GetValue());
    Changed();
}

void TMainWnd::FixedSpacingChanged(int value) {
    if (FUpdating || !FProject) return;
    // Keys that leave the value as it is (Tab, arrows at a limit) record no undo step.
    if (FProject->FixedSpacing.GetValue() == value) return;
    EndLetterDrag();
    FProject->RecordUndoGroup(ActionFixedSpacingValue);
    FProject->FixedSpacing.SetValue(value);
    Changed();
}

void TMainWnd::FixedSpacingKeyUp() {
    FixedSpacingChanged(UDFixedSpacing->value());
}

void TMainWnd::LineSpacingChanged(int index, int value) {
    if (FUpdating || !FProject) return;
    TTextLine* line = FProject->Lines->ItemT(index + 1);
    if (!line) return;
    EndLetterDrag();
    line->RecordUndoGroup(ActionLineSpacing);
    line->LineSpacing.SetValue(value);
    Changed();
}

void TMainWnd::RestoreDefaultSpacingCommand() {
    if (!FProject) return;
    EndLetterDrag();
    ResetCharacterSpacing();
    FProject->RecordUndoGroup(ActionSpacingReset);
    FProject->FixedSpacingOn.SetValue(false);
    Changed();
}
