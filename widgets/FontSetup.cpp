#include "widgets/FontSetup.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace FontSetup {

void apply()
{
    // Windows has the outline twin of the old bitmap family; elsewhere the metric twin of Arial fits the
    // fixed boxes better than whatever the system's default sans serif is (on a minimal Debian machine
    // fontconfig may even answer with a monospaced face).
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans")});
}

} // namespace FontSetup
