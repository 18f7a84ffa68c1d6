/*
 * Gives the settings their mail-account source: the installed implementation when set (not owned),
 * otherwise a static one that never finds an account.
 */
#include "platform/mail_account.h"

namespace qlt {
namespace {

class NoMailAccounts final : public MailAccounts {
public:
    std::optional<MailAccount> defaultAccount() override { return std::nullopt; }
};

MailAccounts *g_installed = nullptr;

} // namespace

MailAccounts &mailAccounts()
{
    static NoMailAccounts system;
    return g_installed ? *g_installed : system;
}

void setMailAccounts(MailAccounts *implementation)
{
    g_installed = implementation;
}

} // namespace qlt
