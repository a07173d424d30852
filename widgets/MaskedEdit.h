#pragma once

#include "widgets/EditControl.h"

#include <QList>

// The masked edit. Its edit mask has three parts, "mask;keep;blank", e.g.
// "99.999.999/9999-99;0; " or "99:99;1; ": '0' digit required, '9' digit optional, '#' digit or
// sign, 'L'/'l' letter, 'A'/'a' letter or digit, 'C'/'c' any character (upper case required),
// '>' '<' '<>' case, '\' literal, '_' blank, anything else literal. "keep" 0 leaves the literals
// out of maskedText(); the blank is shown in places not typed. Without a mask it is a plain edit.
// The cursor never waits beyond the typed part: a click right of it, or the focus coming back
// with the cursor there, puts it just after the last typed character (the first position of an
// empty field), and a character typed from there goes to that place. A character the mask
// cannot take (a letter in a digit place, a digit into a full field) sounds the bell.
class MaskedEdit : public EditControl
{
    Q_OBJECT

public:
    explicit MaskedEdit(QWidget* parent = nullptr);

    QString editMask() const { return m_editMask; }
    // Keeps the characters typed so far, placed into the new mask's positions.
    void setEditMask(const QString& mask);

    // The text as the mask defines it: with "keep" 0, the characters of the
    // input positions only, trailing untyped places dropped and inner ones read as blanks; with
    // "keep" 1, every position, literals included, untyped places as blanks.
    QString maskedText() const;
    // Fills the input positions from text (literals included in text when "keep" is 1).
    void setMaskedText(const QString& text);

protected:
    bool erasesOnKeyDown() const override { return !m_editMask.isEmpty(); }

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Position
    {
        bool input = false;
        QChar literal;
    };

    // The characters of the input positions, untyped places as the blank.
    QString inputCharacters() const;
    // Where typing goes on: the input position after the last typed character, the first input
    // position when nothing is typed, the end of the mask when the last position is typed.
    int typedEnd() const;
    // Brings a cursor that stands beyond the typed part back to typedEnd().
    void keepCursorOnTypedPart();

    QString m_editMask;
    QList<Position> m_positions;
    QChar m_blank = u'_';
    bool m_keepLiterals = true;
    bool m_fillFromRight = false;
};
