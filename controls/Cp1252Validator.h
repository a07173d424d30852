#pragma once

#include <QValidator>

// Keeps an edit to the characters that the proposal file's code page (Windows-1252) can store:
// a pasted tab or line break becomes a blank, so that two words stay apart; the other characters
// it cannot store, typed or pasted, are dropped.
class Cp1252Validator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    static bool storable(QChar character);
};
