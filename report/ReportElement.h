#pragma once

#include "report/ReportFont.h"

#include <QRectF>
#include <QString>

#include <functional>

class ClientDataSet;

// One printable element of a band: a label, a dataset field, an expression, a system value
// (page number, run date and time) or a shape. Geometry in millimetres relative to its band.
class ReportElement
{
public:
    enum class Kind
    {
        Label, // fixed caption, may be changed by a BeforePrint handler
        Field, // a field of the report's dataset, optionally through a digit pattern
        Expression, // text computed from the current record
        PageNumber, // caption followed by the page number
        DateTime, // the run's date and time, "dd/mm/yyyy hh:nn:ss"
        Line,
        DottedLine,
        Rectangle
    };

    using Evaluator = std::function<QString(const ClientDataSet&)>;

    ReportElement(Kind kind, QString name, QRectF geometry);

    Kind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    const QRectF& geometry() const { return m_geometry; }

    const ReportFont& font() const { return m_font; }
    ReportElement& setFont(const ReportFont& font);
    Qt::Alignment alignment() const { return m_alignment; }
    ReportElement& setAlignment(Qt::Alignment alignment);

    // Word-wrapped at the element's width; the band grows with the lines.
    bool stretches() const { return m_stretches; }
    ReportElement& setStretches(bool on);

    // For a stretching element of the page header's chain, whose band is repeated on every page:
    // a text that would take that band over half of what the headers leave of the page is printed
    // whole once, from the first page on and running on over the following pages as far as it
    // needs, and the later pages show only its first line, cut to end in mark ("%1" becomes the
    // page where the whole text begins). Empty: always printed whole.
    const QString& shortenedMark() const { return m_shortenedMark; }
    ReportElement& setShortenedMark(const QString& mark);

    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }

    const QString& fieldName() const { return m_fieldName; }
    ReportElement& setFieldName(const QString& fieldName);
    // Digit pattern for numeric fields; empty: the field's own display format.
    const QString& mask() const { return m_mask; }
    ReportElement& setMask(const QString& mask);

    ReportElement& setEvaluator(Evaluator evaluator);

    bool isText() const;
    // The text printed for the dataset's current record; page and run time come from the layout.
    QString text(const ClientDataSet* dataSet, int pageNumber, const QString& runDateTime) const;

private:
    QString fieldText(const ClientDataSet& dataSet) const;

    Kind m_kind;
    QString m_name;
    QRectF m_geometry;
    ReportFont m_font;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_stretches = false;
    QString m_shortenedMark;
    QString m_caption;
    QString m_fieldName;
    QString m_mask;
    Evaluator m_evaluator;
};
