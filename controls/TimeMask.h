#pragma once

#include "widgets/MaskedEdit.h"

// TTimeMaskEdit: a masked edit for a time of day, mask "99:99;1; " (text always five
// characters, "  :  " when empty). Only digits can be typed; leaving the field with an
// impossible time shows "Hora inválida" and takes the focus back (OnExit still runs).
// AceitaNulo decides whether the empty time is acceptable.
class TTimeMaskEdit : public MaskedEdit
{
    Q_OBJECT
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AceitaNulo READ AceitaNulo WRITE SetAceitaNulo)

public:
    enum TAlignment
    {
        taLeftJustify,
        taRightJustify,
        taCenter
    };
    Q_ENUM(TAlignment)

    explicit TTimeMaskEdit(QWidget* parent = nullptr);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool AceitaNulo() const { return FAceitaNulo; }
    void SetAceitaNulo(bool value) { FAceitaNulo = value; }

    // Reports an impossible time in the system message box, selects the text and takes the
    // focus back; an accepted time (or the empty one, with AceitaNulo) changes nothing.
    void DateIsValid(const QString& text);

protected:
    void KeyPress(QChar& key) override;
    void CMEnter() override;
    void CMExit() override;

private:
    TAlignment FAlignment = taLeftJustify;
    bool FAceitaNulo = true;
};
