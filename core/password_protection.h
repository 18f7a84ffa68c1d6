#pragma once
// Passwords kept in the settings file are sealed with AES-256-GCM under a
// random key of this user's, stored outside the program folder with
// owner-only permissions ($XDG_CONFIG_HOME/quillotheque/password.key). The
// sealed form is the prefix below followed by base64 of nonce, cipher text
// and tag.
#include <QString>

namespace qlt {

inline constexpr char16_t kProtectedPasswordPrefix[] = u"enc:aes256gcm:";

// The key file's path for the current environment.
QString passwordKeyPath();

bool isProtectedPassword(QStringView stored);

// The sealed form of a password; an empty password stays empty. Creates the
// key file on first use. Throws qlt::IoError when no key can be had.
QString protectPassword(const QString &clear);

// The password of a stored value. A value not in the sealed form is taken as
// it stands; a sealed value that does not open with this user's key (another
// user's file, a lost key, a damaged value) gives an empty text.
QString unprotectPassword(const QString &stored);

} // namespace qlt
