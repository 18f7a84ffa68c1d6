/*
 * Logs an FTP client's Message lines into a read-only view, scrolling to the newest line after
 * each append.
 */
#include "internet/mftp_messenger.h"

#include "net/mftp.h"

#include <QScrollBar>

TMFtpMessenger::TMFtpMessenger(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void TMFtpMessenger::setFtp(TMFtp *ftp)
{
    connect(ftp, &TMFtp::Message, this, [this](const QString &line) {
        appendPlainText(line);
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    });
}
