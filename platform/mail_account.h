#pragma once
// The mail client's default account, which the settings can import. Linux
// desktops keep no shared account store, so the system implementation finds
// nothing; tests install an account of their own.
#include <QString>
#include <optional>

namespace qlt {

struct MailAccount {
    QString displayName;  // the sender's name
    QString emailAddress;
    QString smtpServer;
    QString pop3UserName;
};

class MailAccounts {
public:
    virtual ~MailAccounts() = default;
    virtual std::optional<MailAccount> defaultAccount() = 0;
};

MailAccounts &mailAccounts();
// Installs an implementation (not owned); nullptr restores the system one.
void setMailAccounts(MailAccounts *implementation);

} // namespace qlt
