#pragma once

#include <QValidator>

// Keeps an edit to the characters that the proposal file's code page (Windows-1252) can store;
// the others, typed or pasted, are dropped.
class Cp1252Validator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    static bool storable(QChar character);
};
