#pragma once

#include <QLineEdit>

#include <functional>

class LengthLimitValidator;

// A line edit with the event model the forms' handlers are written against, the base of the masked edit
// and the custom input controls:
// - every typed character goes through KeyPress, which may change it or refuse it (null);
//   pasted and dropped text and text set by the program bypass it;
// - CMEnter and CMExit run when the focus moves between controls (FocusEvents), not when a
//   message box or popup takes it;
// - MaxLength limits what the user types or pastes, never the text the program sets.
// In code these events are the signals entered(), exited(), changed() and the onKeyPress hook.
class EditControl : public QLineEdit
{
    Q_OBJECT
    // Replaces the line edit's property, which would also cut text set by the program.
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)

public:
    explicit EditControl(QWidget* parent = nullptr);

    // 0 means no limit.
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length);

    // OnKeyPress: sees each typed character after the control's own filter; may change it,
    // or set it to the null character to refuse it.
    void setOnKeyPress(std::function<void(QChar&)> handler) { m_onKeyPress = std::move(handler); }

signals:
    void entered();
    void exited();
    void changed();

protected:
    virtual void KeyPress(QChar& key);
    virtual void CMEnter();
    virtual void CMExit();
    virtual void Change();

    // A masked edit erases with Backspace on the key itself, before the character exists, so
    // refusing the character does not stop the erasing; a plain edit erases with the character.
    virtual bool erasesOnKeyDown() const { return false; }

    // Whether MaxLength applies now; a masked edit leaves the length to its mask.
    void setLengthLimitActive(bool active);

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

    // The character a key press types, as KeyPress receives it:
    // printable text, Backspace (8), Return (13), Escape (27) and Ctrl+letter control codes.
    // Null for keys that only move or erase (arrows, Home, End, Delete, function keys).
    static QChar typedCharacter(const QKeyEvent* event);

private:
    friend class LengthLimitValidator;
    void typeCharacters(QKeyEvent* event);

    std::function<void(QChar&)> m_onKeyPress;
    LengthLimitValidator* m_validator = nullptr;
    int m_maxLength = 0;
    int m_userEditDepth = 0;
    bool m_selectAllOnFocus = false;
};
