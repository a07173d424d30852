#include "controls/Cp1252Validator.h"

#include "data/CodePage.h"

namespace {
constexpr int Windows1252 = 1252;
}

bool Cp1252Validator::storable(QChar character)
{
    // Control characters would be stored, but no supplier means them: a pasted tab or line break
    // in a brand only breaks the report's layout (validate() turns them into blanks).
    if (character.unicode() < 0x20 || (character.unicode() >= 0x7F && character.unicode() < 0xA0))
        return false;
    QByteArray bytes;
    return CodePage::encode(Windows1252, QStringView(&character, 1), bytes);
}

namespace {

// A tab or line break pasted between two words stands for the blank that separates them; a
// line break of two characters (CR LF) is one blank.
bool separatesWords(QChar character)
{
    return character.isSpace() && !Cp1252Validator::storable(character);
}

// The storable characters of text, separators as blanks; removedBefore counts what is dropped
// in front of position.
QString storablePart(const QString& text, int position, int& removedBefore)
{
    removedBefore = 0;
    QString kept;
    kept.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (Cp1252Validator::storable(c)) {
            kept.append(c);
            continue;
        }
        const bool lineBreakPair = c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n';
        if (separatesWords(c) && !lineBreakPair)
            kept.append(u' ');
        else if (i < position)
            ++removedBefore;
    }
    return kept;
}

} // namespace

QValidator::State Cp1252Validator::validate(QString& input, int& pos) const
{
    // Stripping rather than refusing keeps the storable part of a pasted text.
    int removedBeforeCursor = 0;
    const QString kept = storablePart(input, pos, removedBeforeCursor);
    if (kept != input) {
        input = kept;
        pos -= removedBeforeCursor;
    }
    return Acceptable;
}

void Cp1252Validator::fixup(QString& input) const
{
    int removed = 0;
    input = storablePart(input, 0, removed);
}
