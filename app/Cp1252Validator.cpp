#include "app/Cp1252Validator.h"

#include "data/CodePage.h"

namespace {
constexpr int Windows1252 = 1252;
}

bool Cp1252Validator::storable(QChar character)
{
    // Control characters would be stored, but no supplier means them: a pasted tab or line break
    // in a brand only breaks the report's layout.
    if (character.unicode() < 0x20 || (character.unicode() >= 0x7F && character.unicode() < 0xA0))
        return false;
    QByteArray bytes;
    return CodePage::encode(Windows1252, QStringView(&character, 1), bytes);
}

QValidator::State Cp1252Validator::validate(QString& input, int& pos) const
{
    // Stripping rather than refusing keeps the storable part of a pasted text.
    int removedBeforeCursor = 0;
    QString kept;
    kept.reserve(input.size());
    for (int i = 0; i < input.size(); ++i) {
        if (storable(input.at(i)))
            kept.append(input.at(i));
        else if (i < pos)
            ++removedBeforeCursor;
    }
    if (kept.size() != input.size()) {
        input = kept;
        pos -= removedBeforeCursor;
    }
    return Acceptable;
}

void Cp1252Validator::fixup(QString& input) const
{
    QString kept;
    kept.reserve(input.size());
    for (const QChar c : std::as_const(input)) {
        if (storable(c))
            kept.append(c);
    }
    input = kept;
}
