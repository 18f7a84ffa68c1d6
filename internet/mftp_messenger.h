#pragma once
// The upload window's view of an FTP conversation.
#include <QPlainTextEdit>

class TMFtp;

// Shows the conversation of a client: read-only, no wrapping, keeps the last line in view.
class TMFtpMessenger : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMFtpMessenger(QWidget *parent = nullptr);
    void setFtp(TMFtp *ftp);
};
