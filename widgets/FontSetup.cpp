#include "widgets/FontSetup.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QWidget>

#include <utility>

namespace {

const QString FormsFamily = QStringLiteral("MS Sans Serif");
const QString OutlineTwin = QStringLiteral("Microsoft Sans Serif");

// Renames one family in the fonts the widgets set for themselves. A widget that inherits its font follows its
// parent, which is polished before it; a window of its own (a dialog) sets its font itself.
class FamilyRename : public QObject
{
public:
    FamilyRename(QString from, QString to, QObject* parent)
        : QObject(parent)
        , m_from(std::move(from))
        , m_to(std::move(to))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Polish || type == QEvent::FontChange) && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->testAttribute(Qt::WA_SetFont)) {
                QFont font = widget->font();
                QStringList families = font.families();
                if (!families.isEmpty() && families.first().compare(m_from, Qt::CaseInsensitive) == 0) {
                    families.first() = m_to;
                    font.setFamilies(families);
                    widget->setFont(font); // its FontChange finds m_to and stops here
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QString m_from;
    const QString m_to;
};

bool smoothlyScalable(const QString& family)
{
    return QFontDatabase::hasFamily(family) && QFontDatabase::isSmoothlyScalable(family);
}

// Windows' outline twin, else the bundled or the system's metric twin of Arial.
const QStringList OutlineFamilies = {OutlineTwin, QStringLiteral("Liberation Sans"), QStringLiteral("Arial")};

} // namespace

namespace FontSetup {

void apply()
{
    // A machine without the old family (Linux): the metric twin of Arial fits the fixed boxes better than
    // whatever the system's default sans serif is (on a minimal Debian machine fontconfig may even answer with a
    // monospaced face); Windows' outline twin comes first where it is installed.
    QFont::insertSubstitutions(FormsFamily, OutlineFamilies);

    // Windows has the old family as a bitmap font of a few sizes: Qt takes it, since it exists, and draws the texts
    // unsmoothed. Windows maps its own dialogs to the TrueType successor with the same metrics; so do we wherever
    // a font of the old name exists, or to the metric twin of Arial where that successor is missing.
    if (!QFontDatabase::hasFamily(FormsFamily))
        return;
    for (const QString& outline : OutlineFamilies) {
        if (smoothlyScalable(outline)) {
            renameFamily(FormsFamily, outline);
            return;
        }
    }
}

void renameFamily(const QString& from, const QString& to)
{
    qApp->installEventFilter(new FamilyRename(from, to, qApp));
}

} // namespace FontSetup
