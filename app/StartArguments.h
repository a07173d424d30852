#pragma once

#include <QStringList>

class TFRM_VELQPropostas;

// What the program does with its command line (arguments() without the program's name), once its window is
// shown and before the event loop runs:
//   (none)         nothing: the window waits for the user;
//   FILE           opens FILE from the event loop as a file given at the start (.KRD or .PRO, from the command
//                  line or the file manager);
//   --self-test    checks that the start-up is whole (the window shown, the forms' font resolved to the family
//                  set up for it, Qt's own texts in Portuguese), writes what it found to the standard output
//                  and quits the event loop with 0 when all holds, 1 otherwise; for the tests and the packages.
namespace StartArguments {

void apply(TFRM_VELQPropostas& window, const QStringList& arguments);

} // namespace StartArguments
