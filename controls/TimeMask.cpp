/*
 * Keeps typed input to digits and checks the finished time when the focus leaves the field. The
 * constructor sets mask, text and width; entering restores the mask if it was changed and selects
 * the text, and leaving passes the masked text to DateIsValid before the base class handles the
 * exit.
 */
#include "controls/TimeMask.h"

#include "platform/DataSetError.h"
#include "platform/TimeParse.h"
#include "platform/Trim.h"
#include "widgets/SystemMessageBox.h"

namespace {
const QString TimeMask = QStringLiteral("99:99;1; ");
const QString EmptyTime = QStringLiteral("  :  ");
} // namespace

TTimeMaskEdit::TTimeMaskEdit(QWidget* parent)
    : MaskedEdit(parent)
{
    setEditMask(TimeMask);
    setMaskedText(EmptyTime);
    resize(49, height());
}

void TTimeMaskEdit::SetAlignment(TAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    // Applied at once, not only stored: a time that follows the setting is what a user of the
    // property expects.
    const Qt::Alignment horizontal = value == taRightJustify ? Qt::AlignRight
        : value == taCenter                                  ? Qt::AlignHCenter
                                                             : Qt::AlignLeft;
    setAlignment(horizontal | Qt::AlignVCenter);
}

void TTimeMaskEdit::KeyPress(QChar& key)
{
    // Clearing the key through the reference and returning early keeps a non-digit from the base
    // handler.
    if (key < u'0' || key > u'9') {
        key = QChar();
        return;
    }
    MaskedEdit::KeyPress(key);
}

void TTimeMaskEdit::CMEnter()
{
    if (editMask() != TimeMask)
        setEditMask(TimeMask);
    selectAll();
    MaskedEdit::CMEnter();
}

void TTimeMaskEdit::CMExit()
{
    DateIsValid(maskedText());
    MaskedEdit::CMExit();
}

void TTimeMaskEdit::DateIsValid(const QString& text)
{
    // Only a wholly blank time is let through here; a half-typed "1 :  " differs from EmptyTime
    // and goes on to strToTime.
    if (FAceitaNulo && text == EmptyTime)
        return;
    try {
        (void)strToTime(trimBlanks(text));
    } catch (const DataSetError&) {
        SystemMessageBox::show(QStringLiteral("Hora inválida"), window());
        selectAll();
        setFocus(Qt::OtherFocusReason);
    }
}
