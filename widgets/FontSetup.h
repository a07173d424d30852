#pragma once

#include <QString>

// The fonts the forms and dialogs name ("MS Sans Serif" 8) made the same on every machine: the old
// bitmap family resolves to an outline font with its metrics, so that texts fit the fixed boxes of the
// forms. Called once after the application object exists, by the program and by every widget test, so
// that the tests see the fonts the users see.
namespace FontSetup {

void apply();

// From now on every widget whose own font names the family `from` (first in its list) is drawn in `to`, size,
// weight and style kept: as each widget is polished, and again when its font changes. apply() uses it where the
// forms' family exists only as a bitmap font, which a substitution cannot replace.
void renameFamily(const QString& from, const QString& to);

} // namespace FontSetup
