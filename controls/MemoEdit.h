#pragma once

#include "widgets/EditControl.h"

// TMemoEdit: a right-aligned entry field for numbers. The mask in Mascara ("format;flag", e.g.
// "###,###,###,###0.0000;0") chooses integer or decimal mode, how many digits may be typed and
// how the number is shown. Typed characters are filtered; leaving the field validates and
// re-formats the number. The number is read back from ValueText (decimal comma, no thousands
// separators unless the flag is "1"). Errors go to the system message box.
class TMemoEdit : public EditControl
{
    Q_OBJECT
    Q_PROPERTY(QString Mascara READ Mascara WRITE SetMascara)
    Q_PROPERTY(bool ShowZero READ ShowZero WRITE SetShowZero)
    Q_PROPERTY(bool AcceptZero READ AcceptZero WRITE SetAcceptZero)
    Q_PROPERTY(QString ErrorMessageZero READ ErrorMessageZero WRITE SetErrorMessageZero)

public:
    explicit TMemoEdit(QWidget* parent = nullptr);

    // The current number as text for reading back; the program may also write it.
    QString ValueText;

    QString Mascara() const { return FMascara; }
    void SetMascara(const QString& value);
    bool ShowZero() const { return FShowZero; }
    void SetShowZero(bool value) { FShowZero = value; }
    // Turning it off also empties ErrorMessageZero.
    bool AcceptZero() const { return FAcceptZero; }
    void SetAcceptZero(bool value);
    // A non-blank message turns AcceptZero on; a zero value is then refused with it.
    QString ErrorMessageZero() const { return FErrorMessageZero; }
    void SetErrorMessageZero(const QString& value);

    // Text helpers; they work on their arguments only.
    static QString StrZero(const QString& text, int n);
    static int Conta_Num_Valido(const QString& text);
    static QString Retira_Virgula(const QString& text);
    static bool IsNumeric(const QString& characters);

protected:
    void KeyPress(QChar& key) override;
    void CMEnter() override;
    void CMExit() override;
    void Change() override;

private:
    // The part of the mask before its first ';' (the whole mask when it has none).
    QString format() const;
    // The format ValueText is written with: as shown for flag "1", else without separators.
    QString valueFormat() const;
    void refuseAndRefocus(const QString& message);

    QString FMascara;
    bool FShowZero = false;
    bool FAcceptZero = false;
    QString FErrorMessageZero;
    bool FDecimalMode = false;
    qint16 FIntDigits = 0;
    qint16 FDecDigits = 0;
    qint32 FIntValue = 0;
    double FFloatValue = 0;
    bool m_constructing = true;
    bool m_commaFromDot = false; // the text's comma was typed with the "." key
};

// The number a text stands for: empty (or "," alone) is 0, '%' is dropped, a leading '-' negates;
// the rest is read as TypedNumber reads a typed number, which the spreadsheet reader shares: ','
// is the decimal separator, '.' only a thousands separator in groups of three. Throws DataSetError
// for a text that does not convert, with TypedNumber's Portuguese reason when it has one.
long double StrToValue(const QString& text);
