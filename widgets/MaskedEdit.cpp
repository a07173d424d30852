/*
 * Turns an edit mask of up to three ';' fields (format, literal flag, blank) into a QLineEdit
 * input mask, and moves text in and out of it. Setting the mask builds a table with one entry per
 * displayed character, marked as input or literal. Reading, writing and cursor placement all walk
 * that table beside the displayed text, so the two must stay in step. Without a mask the control
 * is a plain edit again, with its length limit back on. Key, focus and mouse handling keep the
 * cursor from resting beyond the typed part.
 */
#include "widgets/MaskedEdit.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Splits at the ';' that are not escaped by '\'.
QStringList maskFields(const QString& mask)
{
    QStringList fields {QString()};
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        // The backslash stays with its character, since setEditMask() still has to read the
        // escape. Escapes count only in the first field.
        if (c == u'\\' && i + 1 < mask.size() && fields.size() == 1) {
            fields.back() += c;
            fields.back() += mask.at(++i);
        } else if (c == u';' && fields.size() < 3) {
            fields.append(QString());
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

bool isQtMaskSpecial(QChar c)
{
    return QStringLiteral("AaNnXx90Dd#HhBb><!\\;[]{}").contains(c);
}

} // namespace

MaskedEdit::MaskedEdit(QWidget* parent)
    : EditControl(parent)
{
    // A key the mask cannot take is refused with a beep, so the user hears that it was not taken.
    connect(this, &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
}

// Finds the first input position after the last filled one, stepping over literals: with "123-___"
// the last filled index is 2 and the result is 4, not 3. Gaps before the last filled position
// don't count. With nothing typed it is the first input position, and with the last one filled,
// the end of the mask.
int MaskedEdit::typedEnd() const
{
    if (m_editMask.isEmpty())
        return int(text().size());
    const QString shown = displayText();
    qsizetype end = -1;
    for (qsizetype i = 0; i < m_positions.size() && i < shown.size(); ++i) {
        if (m_positions.at(i).input && shown.at(i) != m_blank)
            end = i;
    }
    for (qsizetype i = end + 1; i < m_positions.size(); ++i) {
        if (m_positions.at(i).input)
            return int(i);
    }
    return end < 0 ? 0 : int(m_positions.size());
}

void MaskedEdit::keepCursorOnTypedPart()
{
    // Moving the cursor would drop a selection, such as the one made on entering the field.
    if (m_editMask.isEmpty() || hasSelectedText())
        return;
    const int end = typedEnd();
    if (cursorPosition() > end)
        setCursorPosition(end);
}

void MaskedEdit::keyPressEvent(QKeyEvent* event)
{
    // A character typed beyond the typed part would have no place there, or leave a gap of
    // blanks in the number: it goes on where the typing stopped.
    const QChar typed = typedCharacter(event);
    if (!typed.isNull() && typed.unicode() >= 32 && !isReadOnly())
        keepCursorOnTypedPart();
    EditControl::keyPressEvent(event);
}

void MaskedEdit::focusInEvent(QFocusEvent* event)
{
    EditControl::focusInEvent(event);
    // The focus given back after a message finds the cursor where the field was left, often at
    // its far end.
    keepCursorOnTypedPart();
}

void MaskedEdit::mouseReleaseEvent(QMouseEvent* event)
{
    EditControl::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        keepCursorOnTypedPart();
}

void MaskedEdit::setEditMask(const QString& mask)
{
    // Must be read before the table and the blank change, as inputCharacters() goes by the old
    // ones.
    const QString kept = m_editMask.isEmpty() ? text() : inputCharacters();

    const QStringList fields = maskFields(mask);
    m_editMask = mask;
    m_positions.clear();
    m_keepLiterals = fields.size() < 2 || fields.at(1).isEmpty() || fields.at(1).at(0) != u'0';
    m_blank = fields.size() >= 3 && !fields.at(2).isEmpty() ? fields.at(2).at(0) : QChar(u'_');
    m_fillFromRight = false;

    QString qtMask;
    const QString& format = fields.at(0);
    // Adds one displayed character to both the Qt mask and the table. A literal equal to the blank
    // is escaped too.
    auto literal = [&](QChar c) {
        qtMask += isQtMaskSpecial(c) || c == m_blank ? QString(u'\\') + c : QString(c);
        m_positions.append({false, c});
    };
    auto input = [&](char16_t qt) {
        qtMask += QChar(qt);
        m_positions.append({true, QChar()});
    };
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        switch (c.unicode()) {
        case u'!':
            m_fillFromRight = true;
            break;
        // Case switches show nothing, so they get no table entry.
        case u'>':
            qtMask += u'>';
            break;
        case u'<':
            if (i + 1 < format.size() && format.at(i + 1) == u'>') {
                qtMask += u'!';
                ++i;
            } else {
                qtMask += u'<';
            }
            break;
        case u'\\':
            if (i + 1 < format.size())
                literal(format.at(++i));
            break;
        // The digits swap meaning: here '0' is a required digit and '9' an optional one, in Qt's
        // masks the reverse.
        case u'0':
            input(u'9');
            break;
        case u'9':
            input(u'0');
            break;
        case u'#':
            input(u'#');
            break;
        case u'L':
            input(u'A');
            break;
        case u'l':
            input(u'a');
            break;
        case u'A':
            input(u'N');
            break;
        case u'a':
            input(u'n');
            break;
        case u'C':
            input(u'X');
            break;
        case u'c':
            input(u'x');
            break;
        case u'_':
            literal(u' ');
            break;
        default:
            literal(c);
            break;
        }
    }

    // A mask that displays nothing, such as an empty one or a lone "!", means no mask.
    if (m_positions.isEmpty()) {
        m_editMask.clear();
        setInputMask(QString());
        setLengthLimitActive(true);
        setText(kept);
        return;
    }
    setLengthLimitActive(false);
    setInputMask(qtMask + u';' + m_blank);
    // Pours the old characters into the new input positions in order: "123456" under "00-00"
    // becomes "12-34", and the rest is dropped.
    QString filled;
    qsizetype next = 0;
    for (const Position& p : std::as_const(m_positions))
        filled += p.input ? (next < kept.size() ? kept.at(next++) : m_blank) : p.literal;
    setText(filled);
}

QString MaskedEdit::inputCharacters() const
{
    const QString shown = displayText();
    QString chars;
    for (qsizetype i = 0; i < m_positions.size() && i < shown.size(); ++i) {
        if (m_positions.at(i).input)
            chars += shown.at(i);
    }
    return chars;
}

QString MaskedEdit::maskedText() const
{
    if (m_editMask.isEmpty())
        return text();
    QString result;
    if (m_keepLiterals) {
        result = displayText();
    } else {
        result = inputCharacters();
        // Trimmed while blanks still differ from typed spaces. Inner blanks stay, so with '_' as
        // blank "12__5_" gives "12", two spaces and "5".
        if (m_fillFromRight) {
            qsizetype begin = 0;
            while (begin < result.size() && result.at(begin) == m_blank)
                ++begin;
            result.remove(0, begin);
        } else {
            while (!result.isEmpty() && result.back() == m_blank)
                result.chop(1);
        }
    }
    if (m_blank != u' ')
        result.replace(m_blank, u' ');
    return result;
}

void MaskedEdit::setMaskedText(const QString& text)
{
    if (m_editMask.isEmpty()) {
        setText(text);
        return;
    }
    QString filled;
    qsizetype next = 0;
    for (qsizetype i = 0; i < m_positions.size(); ++i) {
        const Position& p = m_positions.at(i);
        // With literals kept, text is read by display position and its own literals are skipped,
        // so it must have the mask's layout: under "00-00", "12-34" fits, but "1234" would become
        // "12-4_". Otherwise only input positions use up characters, and "1234" gives "12-34".
        // Spaces become blanks, the reverse of maskedText().
        if (m_keepLiterals) {
            const QChar c = i < text.size() ? text.at(i) : m_blank;
            filled += p.input ? (c == u' ' ? m_blank : c) : p.literal;
        } else if (p.input) {
            const QChar c = next < text.size() ? text.at(next++) : m_blank;
            filled += c == u' ' ? m_blank : c;
        } else {
            filled += p.literal;
        }
    }
    setText(filled);
}
