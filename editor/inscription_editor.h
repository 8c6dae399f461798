// The line editor control and the letter rules of inscription editing. The control shows a
// line's letters with a caret and a selection, but changes nothing itself: every key that would
// edit the text goes to the main window, which changes the project and then sets the text again.
#pragma once

#include "editor/code_page_letters.h"

#include <QLineEdit>

#include <cstdint>

class TFontSize;

// The most letters a line holds: the editor's limit, which the model keeps too.
constexpr int MaxLineLength = 100;

class TInscriptionEdit : public QLineEdit {
    Q_OBJECT

public:
    // `tag` is the line number, 1 to 8.
    TInscriptionEdit(int tag, QWidget* parent = nullptr);

    int Tag() const { return tag_; }
    int SelStart() const;
    int SelLength() const;
    // Replaces the selection (or inserts at the caret) and leaves the caret after the new text.
    void ReplaceSelection(const QString& text);

signals:
    // A key that is not a caret or selection movement. Set `handled` to keep the control from
    // acting on it.
    void KeyDown(QKeyEvent* event, bool& handled);
    // Text typed or composed, to be inserted by the program.
    void KeyPress(const QString& text);
    void KeyUp();
    void MouseUp();
    void Entered();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // Keeps the selection when the focus moves to another control, so that a size can be chosen
    // for selected letters.
    void focusOutEvent(QFocusEvent* event) override;

private:
    int tag_;
};

// True when `size` has a glyph for `code`, or else for its other case, which then replaces
// `code` (also when that glyph is missing too).
bool AcceptCharacter(std::uint8_t& code, TFontSize* size);
