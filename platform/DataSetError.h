#pragma once

#include <QString>

#include <exception>

// A failure of the dataset engine (unreadable file, missing field, wrong state) or of a text conversion (a text
// that is no number, time or date): one class, since a conversion fails inside the engine's fields as often as
// in a control. Handlers do not catch it: the application object's standard exception display shows message().
class DataSetError : public std::exception
{
public:
    explicit DataSetError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
