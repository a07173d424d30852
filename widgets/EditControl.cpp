#include "widgets/EditControl.h"

#include "widgets/Application.h"
#include "widgets/FocusEvents.h"

#include <QKeyEvent>
#include <QValidator>

// Windows' edit limit: typing and pasting stop at the maximum, text set by the program does
// not. A line edit validates every change, its own setText included, so the validator only
// cuts while the user is editing; it removes what would overflow from the text just inserted
// (which ends at the cursor), so a paste keeps its beginning.
class LengthLimitValidator : public QValidator
{
public:
    explicit LengthLimitValidator(EditControl* edit)
        : QValidator(edit)
        , m_edit(edit)
    {
    }

    State validate(QString& input, int& pos) const override
    {
        const int allowed = qMax(m_edit->m_maxLength, m_lengthBefore);
        if (!m_active || m_edit->m_userEditDepth == 0 || m_edit->m_maxLength <= 0 || input.size() <= allowed)
            return Acceptable;
        const int cut = qMin(int(input.size()) - allowed, pos);
        input.remove(pos - cut, cut);
        pos -= cut;
        if (input.size() > allowed)
            input.truncate(allowed);
        return Acceptable;
    }

    bool m_active = true;
    // A text the program made longer than the maximum may shrink but not grow.
    int m_lengthBefore = 0;

private:
    EditControl* m_edit;
};

namespace {

// Marks the user's edits for the length limit; nests.
class UserEdit
{
public:
    UserEdit(int& depth, LengthLimitValidator* validator, const QLineEdit* edit)
        : m_depth(depth)
    {
        if (m_depth++ == 0)
            validator->m_lengthBefore = int(edit->text().size());
    }
    ~UserEdit() { --m_depth; }
    UserEdit(const UserEdit&) = delete;
    UserEdit& operator=(const UserEdit&) = delete;

private:
    int& m_depth;
};

} // namespace

EditControl::EditControl(QWidget* parent)
    : QLineEdit(parent)
    , m_validator(new LengthLimitValidator(this))
{
    // Input methods would commit text past KeyPress; these controls take plain keys.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setValidator(m_validator);
    FocusEvents::watch(
        this, [this] { CMEnter(); }, [this] { CMExit(); });
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
}

void EditControl::setMaxLength(int length)
{
    m_maxLength = qMax(0, length);
}

void EditControl::setLengthLimitActive(bool active)
{
    m_validator->m_active = active;
}

void EditControl::KeyPress(QChar& key)
{
    if (m_onKeyPress)
        Application::guarded([this, &key] { m_onKeyPress(key); })();
}

void EditControl::CMEnter()
{
    emit entered();
}

void EditControl::CMExit()
{
    emit exited();
}

void EditControl::Change()
{
    // Runs inside the line edit's own frames (textChanged).
    Application::guarded([this] { emit changed(); })();
}

QChar EditControl::typedCharacter(const QKeyEvent* event)
{
    const int key = event->key();
    switch (key) {
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return {};
    default:
        break;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(char16_t(key - Qt::Key_A + 1));
        if (key == Qt::Key_BracketLeft)
            return QChar(27);
        if (key == Qt::Key_Backslash)
            return QChar(28);
        if (key == Qt::Key_BracketRight)
            return QChar(29);
        return {};
    }
    const QString text = event->text();
    if (text.isEmpty() || text.at(0).unicode() == 127)
        return {};
    return text.at(0);
}

void EditControl::keyPressEvent(QKeyEvent* event)
{
    UserEdit scope(m_userEditDepth, m_validator, this);
    const QChar typed = typedCharacter(event);
    if (typed.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (typed.unicode() == 8 && erasesOnKeyDown()) {
        QLineEdit::keyPressEvent(event);
        QChar key = typed;
        KeyPress(key);
        return;
    }
    if (typed.unicode() < 32) {
        QChar key = typed;
        KeyPress(key);
        if (key.isNull()) {
            // Refused, but Return and Escape still belong to the window (default buttons).
            if (typed.unicode() == 13 || typed.unicode() == 27)
                event->ignore();
            else
                event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    typeCharacters(event);
}

void EditControl::typeCharacters(QKeyEvent* event)
{
    QString accepted;
    for (const QChar c : event->text()) {
        QChar key = c;
        KeyPress(key);
        if (!key.isNull())
            accepted += key;
    }
    event->accept();
    if (accepted.isEmpty())
        return;
    if (accepted == event->text()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent changed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, accepted);
    QLineEdit::keyPressEvent(&changed);
}

void EditControl::focusInEvent(QFocusEvent* event)
{
    // CMEnter has already run (FocusEvents sees the event first); the line edit's own focus
    // handling would move the cursor of a masked edit and lose the selection CMEnter made.
    const bool allSelected
        = selectionStart() == 0 && selectionLength() > 0 && selectionLength() == displayText().size();
    QLineEdit::focusInEvent(event);
    if (allSelected)
        selectAll();
}

void EditControl::contextMenuEvent(QContextMenuEvent* event)
{
    UserEdit scope(m_userEditDepth, m_validator, this);
    QLineEdit::contextMenuEvent(event);
}

void EditControl::dropEvent(QDropEvent* event)
{
    UserEdit scope(m_userEditDepth, m_validator, this);
    QLineEdit::dropEvent(event);
}

void EditControl::mouseReleaseEvent(QMouseEvent* event)
{
    UserEdit scope(m_userEditDepth, m_validator, this);
    QLineEdit::mouseReleaseEvent(event);
}

void EditControl::inputMethodEvent(QInputMethodEvent* event)
{
    UserEdit scope(m_userEditDepth, m_validator, this);
    QLineEdit::inputMethodEvent(event);
}
