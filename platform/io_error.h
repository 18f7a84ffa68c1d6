#pragma once
// The error raised by file work that a caller is expected to report.
#include <QString>
#include <stdexcept>

namespace qlt {

class IoError : public std::runtime_error {
public:
    explicit IoError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace qlt
