#pragma once

#include <QFont>
#include <QString>

// A report font as the layout designer gives it: family, size in points and weight.
struct ReportFont
{
    QString family = QStringLiteral("Arial");
    double pointSize = 9.0;
    bool bold = false;

    QFont toQFont() const
    {
        QFont font(family);
        font.setPointSizeF(pointSize);
        font.setBold(bold);
        // Metrics must not depend on the screen: the layout measures at print resolution.
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setKerning(false);
        font.setStyleStrategy(QFont::PreferOutline);
        return font;
    }

    friend bool operator==(const ReportFont&, const ReportFont&) = default;
};
