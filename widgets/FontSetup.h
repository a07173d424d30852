#pragma once

// The fonts the forms and dialogs name ("MS Sans Serif" 8) made the same on every machine: the old
// bitmap family resolves to an outline font with its metrics, so that texts fit the fixed boxes of the
// forms. Called once after the application object exists, by the program and by every widget test, so
// that the tests see the fonts the users see.
namespace FontSetup {

void apply();

} // namespace FontSetup
