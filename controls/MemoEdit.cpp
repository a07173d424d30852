/*
 * Implements a numeric edit field driven by a mask, in integer or decimal mode. The mask fixes the
 * display format, the digit limits and the form of ValueText. KeyPress filters each key, Change
 * keeps the number and ValueText in step with the typing, CMEnter strips the format for editing,
 * and CMExit checks the value and formats it again. Parsing errors pass silently while typing and
 * are reported only on leaving the field.
 */
#include "controls/MemoEdit.h"

#include "platform/DataSetError.h"
#include "platform/NumberFormat.h"
#include "platform/NumberParse.h"
#include "platform/Trim.h"
#include "platform/TypedNumber.h"
#include "widgets/SystemMessageBox.h"

#include <limits>

namespace {

// The part before ";" is the display format; a "1" right after it keeps the thousands separators
// in ValueText, and here "0" drops them.
const QString DefaultMask = QStringLiteral("00000;0");

// The platform's 32-bit integer reading.
qint32 strToInt32(const QString& text)
{
    // strToInt is read into 64 bits, so a number such as 2147483648 is refused here instead of
    // wrapping when narrowed.
    const qint64 value = strToInt(text);
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw DataSetError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return qint32(value);
}

} // namespace

// "-12,5%" loses the percent sign, then the minus, is read as "12,5" and negated at the end. Empty
// text and a lone "," (also "-,") count as 0; other text that is no number throws DataSetError,
// which the callers here catch.
long double StrToValue(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QString digits = text;
    digits.remove(u'%');
    digits = trimBlanks(digits);
    // The field's own grammar: a sign typed first, and "," alone for a field being emptied.
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    if (digits == QLatin1String(","))
        return 0;
    // Any decimals (the field rounds them to its mask when left) and 15 integer digits, what a fixed-point
    // amount holds; the mask limits what is typed.
    const TypedNumber::Reading reading = TypedNumber::read(digits, -1, 15);
    if (!reading.isNumber()) {
        throw DataSetError(reading.reason.isEmpty()
                               ? QStringLiteral("'%1' is not a valid floating point value").arg(text)
                               : reading.reason);
    }
    const long double value = strToFloat(reading.valueText);
    return negative ? -value : value;
}

TMemoEdit::TMemoEdit(QWidget* parent)
    : EditControl(parent)
{
    // A failure here must not stop the form that creates the control.
    try {
        // The mask must be set before format() is used below. With FIntValue at 0 the text becomes
        // "00000".
        FMascara = DefaultMask;
        resize(115, 21);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setMaxLength(5);
        setText(StrZero(QString::number(FIntValue), int(format().size())));
    } catch (...) {
    }
    // Until this point Change() returns at once, so setting the first text does not run it on a
    // half-built control. It stands after the catch so that a failure above does not leave
    // Change() switched off.
    m_constructing = false;
}

QString TMemoEdit::format() const
{
    const qsizetype semicolon = FMascara.indexOf(u';');
    return semicolon < 0 ? FMascara : FMascara.left(semicolon);
}

QString TMemoEdit::valueFormat() const
{
    const qsizetype semicolon = FMascara.indexOf(u';');
    // "#,##0.00;1" is used as it is; "#,##0.00;0" becomes "###0.00".
    const bool withSeparators = semicolon >= 0 && FMascara.mid(semicolon + 1, 1) == QLatin1String("1");
    return withSeparators ? format() : Retira_Virgula(format());
}

void TMemoEdit::SetMascara(const QString& value)
{
    try {
        if (value == FMascara)
            return;
        if (trimBlanks(value).isEmpty()) {
            SystemMessageBox::show(QStringLiteral("Máscara inválida."), window());
            FMascara = DefaultMask;
            FDecimalMode = false;
            setText(formatFloat(QStringLiteral("00000"), FIntValue));
            ValueText = text();
            setMaxLength(7);
            return;
        }
        FMascara = value;
        // The mode is settled before setText, because Change() reads it to decide how to parse the
        // new text.
        FDecimalMode = value.contains(u'.');
        const QString fmt = format();
        if (FDecimalMode) {
            setText(formatFloat(fmt, FFloatValue));
            const qsizetype point = value.indexOf(u'.');
            // For "#,##0.00;1" the part before the point has 5 characters, less one comma: 4
            // integer digits. The ";" at 8 and the point at 5 give 8 - 5 - 1 = 2 decimals.
            FIntDigits = qint16(Conta_Num_Valido(value.left(point)));
            const qsizetype end = value.indexOf(u';', point);
            FDecDigits = qint16((end < 0 ? value.size() : end) - point - 1);
        } else {
            setText(formatFloat(fmt, FIntValue));
        }
        ValueText = text();
        // The same mask counts 7 characters without its comma, so the limit is 9; KeyPress relies
        // on the extra room for the sign.
        setMaxLength(Conta_Num_Valido(fmt) + 2);
    } catch (...) {
    }
}

// Turning acceptance off also drops the zero message, since CMExit looks at the message only while
// FAcceptZero is on.
void TMemoEdit::SetAcceptZero(bool value)
{
    if (FAcceptZero && !value)
        FErrorMessageZero.clear();
    FAcceptZero = value;
}

void TMemoEdit::SetErrorMessageZero(const QString& value)
{
    if (value == FErrorMessageZero)
        return;
    FErrorMessageZero = value;
    // A message needs FAcceptZero on to be reached in CMExit, where it then makes a zero refused
    // with that text. Call this after SetAcceptZero(false), not before, or the message is lost.
    if (!trimBlanks(value).isEmpty())
        FAcceptZero = true;
}

QString TMemoEdit::StrZero(const QString& text, int n)
{
    // The length is taken without blanks: "7" with n = 5 gets 4 zeros and gives "00007".
    const int zeros = n - int(trimBlanks(text).size());
    return zeros > 0 ? QString(zeros, u'0') + text : text;
}

int TMemoEdit::Conta_Num_Valido(const QString& text)
{
    // Everything but commas counts, the decimal point too: "#,##0.00" gives 7.
    return int(text.size() - text.count(u','));
}

QString TMemoEdit::Retira_Virgula(const QString& text)
{
    QString result = text;
    result.remove(u',');
    return result;
}

// Only ASCII letters and line breaks make this false; "1-2" and empty text pass, so strToInt32
// still has to do the real check.
bool TMemoEdit::IsNumeric(const QString& characters)
{
    for (const QChar c : characters) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'\n' || u == u'\r')
            return false;
    }
    return true;
}

void TMemoEdit::Change()
{
    if (m_constructing)
        return;
    try {
        // Once the comma is deleted there is no converted "." left for KeyPress to mend.
        const QString current = text();
        if (!current.contains(u','))
            m_commaFromDot = false;
        if (trimBlanks(current).isEmpty()) {
            ValueText = QStringLiteral("0");
        } else if (FDecimalMode) {
            // A lone "-" is a number just begun, so the last value stays until a digit follows.
            if (current != QLatin1String("-")) {
                FFloatValue = double(StrToValue(current));
                ValueText = formatFloat(valueFormat(), FFloatValue);
            }
        }
        if (!FDecimalMode && !current.contains(u',') && current != QLatin1String("-")) {
            if (IsNumeric(current)) {
                FIntValue = strToInt32(current);
                ValueText = formatFloat(format(), FIntValue);
            } else {
                ValueText = QStringLiteral("0");
            }
        }
    } catch (const DataSetError&) {
    }
    // The base handler runs even if the text did not parse; the number then keeps its last good
    // value.
    EditControl::Change();
}

void TMemoEdit::KeyPress(QChar& key)
{
    const QString current = text();
    const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selected = int(selectedText().size());
    const bool hasMinus = current.contains(u'-');
    const bool hasComma = current.contains(u',');
    constexpr char16_t Backspace = 8;

    auto refuse = [&key] { key = QChar(); };
    const QChar typed = key;
    // A "," or a second "." typed after a "." key turned into the decimal comma: that "." was a
    // thousands separator ("1.234,56", "1.234.567"), so it becomes one again when three digits follow it.
    const bool mendsDot = FDecimalMode && (key == u',' || key == u'.') && m_commaFromDot && selected == 0
        && caret == current.size() && current.size() - current.indexOf(u',') == 4;
    if (mendsDot) {
        QString mended = current;
        mended[current.indexOf(u',')] = u'.';
        setText(mended);
        setCursorPosition(int(mended.size()));
        key = u',';
        EditControl::KeyPress(key);
        // Set after setText, because Change() clears the flag when it sees the text without a
        // comma. typed still holds the original key, so a second "." can be mended in its turn.
        m_commaFromDot = typed == u'.' && !key.isNull();
        return;
    }
    auto filter = [&] {
        if (FDecimalMode && key == u'.')
            key = u',';
        if (key == u'-' && selected == 0 && hasMinus)
            return refuse();
        if (FDecimalMode && selected == 0 && key != u'-' && key != u',' && key.unicode() != Backspace) {
            const qsizetype comma = current.indexOf(u',') + 1; // counted from 1, 0 when absent
            // comma counts from 1, so it equals the caret position just after the comma. In
            // "12,34" it is 3: with the caret at 5 and two decimals allowed, 5 - 3 = 2 refuses
            // another digit, while at caret 1 the integer limit applies.
            if (comma > 0 && comma <= caret) {
                if (current.size() - comma == FDecDigits)
                    return refuse();
            } else {
                const qsizetype intLength = comma > 0 ? comma - 1 : current.size();
                if (intLength == FIntDigits + (hasMinus ? 1 : 0))
                    return refuse();
            }
        }
        if (key == u',' && (!FDecimalMode || hasComma))
            return refuse();
        const char16_t u = key.unicode();
        // Codes below 32 let Backspace and control keys through; CR and LF are refused.
        const bool allowed = (u >= u'0' && u <= u'9') || u == u'-' || u == u',' || u < 32;
        if (!allowed || u == 13 || u == 10)
            return refuse();
        if (key == u'-' && caret != 0)
            return refuse();
        if (u != Backspace && key != u'-') {
            const bool wholeSelected = selected > 0 && selected == current.size();
            // Unsigned text stops one short of maxLength, keeping a place for a minus: with a
            // limit of 9, eight characters take no more digits. The minus itself skips this check.
            if (!hasMinus && !wholeSelected && current.size() + 1 == maxLength())
                return refuse();
            if (hasMinus && current.size() > maxLength())
                return refuse();
        }
    };
    filter();
    // A refused key still reaches the base handler, as a null character.
    EditControl::KeyPress(key);
    if (key == u',')
        m_commaFromDot = typed == u'.';
}

void TMemoEdit::CMEnter()
{
    m_commaFromDot = false;
    try {
        const QString current = text();
        if (trimBlanks(current).isEmpty()) {
            if (FDecimalMode) {
                setText(QStringLiteral("0,00"));
            } else {
                setMaxLength(Conta_Num_Valido(format()) + 1);
                setText(QStringLiteral("0"));
            }
        } else if (FDecimalMode) {
            FFloatValue = double(StrToValue(current));
            // The text is rewritten without thousands separators, which would otherwise count
            // against the digit limits in KeyPress. Text that does not parse is left as it is.
            setText(formatFloat(Retira_Virgula(format()), FFloatValue));
        } else {
            FIntValue = strToInt32(current);
            setText(QString::number(FIntValue));
            setMaxLength(Conta_Num_Valido(format()) + 1);
        }
    } catch (const DataSetError&) {
    }
    // With everything selected, the first key replaces the old value.
    selectAll();
    EditControl::CMEnter();
}

void TMemoEdit::CMExit()
{
    const bool blank = trimBlanks(text()).isEmpty();
    if (blank)
        setText(FDecimalMode ? QStringLiteral("0.00") : QStringLiteral("0"));

    bool isZero = false;
    try {
        if (FDecimalMode) {
            // "0.00" stands for the blank field; its '.' is no separator a user typed.
            const double v = blank ? 0 : double(StrToValue(text()));
            FFloatValue = v;
            isZero = v == 0;
            // A zero may be shown as blank, but ValueText still gets a formatted zero. It is
            // assigned after setText because Change() writes a plain "0" there for blank text.
            setText(isZero && !FShowZero ? QString() : formatFloat(format(), v));
            ValueText = formatFloat(valueFormat(), v);
        } else {
            const qint32 v = strToInt32(text());
            FIntValue = v;
            isZero = v == 0;
            setText(isZero && !FShowZero ? QString() : formatFloat(format(), v));
            ValueText = formatFloat(format(), v);
        }
    } catch (const DataSetError& e) {
        // The reason, when the number reading gives one ("0.125", "2.125"), so that the user knows what to
        // write; the spreadsheet reader gives the same.
        const bool reasoned = e.message().startsWith(u'"');
        refuseAndRefocus(reasoned ? QStringLiteral("Valor inválido.\n") + e.message()
                                  : QStringLiteral("Valor inválido."));
        return;
    }
    // With zero not accepted the method ends here, without a message and without the base handler.
    if (isZero && !FAcceptZero)
        return;
    if (isZero && !trimBlanks(FErrorMessageZero).isEmpty()) {
        refuseAndRefocus(FErrorMessageZero);
        return;
    }
    EditControl::CMExit();
}

// The callers return right after this, so the base CMExit does not run for a refused value.
void TMemoEdit::refuseAndRefocus(const QString& message)
{
    SystemMessageBox::show(message, window());
    setFocus(Qt::OtherFocusReason);
}
