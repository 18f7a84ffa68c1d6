/*
 * Seals and opens passwords with AES-256-GCM through OpenSSL, under a 32-byte key file that
 * belongs to the user. protectPassword reads the key, or creates it by writing a temporary file,
 * calling fsync and renaming it into place. It then draws a fresh nonce, authenticates a fixed
 * associated text and returns the prefix plus base64 of nonce, cipher text and tag.
 * unprotectPassword reverses this. It passes through text without the prefix and gives an empty
 * text on any base64, key or authentication failure. Key wipes its bytes on destruction and Ctx
 * frees the cipher context.
 */
#include "core/password_protection.h"

#include "platform/io_error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace qlt {
namespace {

// The key is 32 bytes for AES-256 and the nonce is GCM's 12 bytes. The 16-byte tag is appended
// after the cipher text.
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// This text is authenticated but not encrypted. Both sides pass it without its terminating NUL
// (sizeof - 1), so the bytes match.
constexpr char kAssociated[] = "quillotheque password";

// Key bytes wiped when they go out of scope.
struct Key {
    std::array<unsigned char, kKeySize> bytes{};
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

struct CtxFree {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

QString keyFolder()
{
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules require, and Qt's generic config
    // location is used instead.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/quillotheque");
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// Reads the key; nothing when the file is missing or not a key.
std::optional<Key> readKey(const QString &path)
{
    // O_NOFOLLOW refuses a symbolic link as the key file itself.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<Key> key;
    // Only a regular file of exactly 32 bytes that the effective user owns is accepted. Anything
    // else gives nothing, so protectPassword writes a new key over it, and values sealed before
    // can no longer be opened.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == kKeySize && st.st_uid == ::geteuid()) {
        // A key that others can read is no longer private to this user, but
        // it still opens what it sealed: narrow its rights and go on.
        if ((st.st_mode & 077) != 0)
            ::fchmod(fd, S_IRUSR | S_IWUSR);
        Key k;
        if (::read(fd, k.bytes.data(), k.bytes.size()) == ssize_t(k.bytes.size()))
            key = std::move(k);
    }
    ::close(fd);
    return key;
}

bool writeAll(int fd, const unsigned char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // A write interrupted by a signal is retried, a partial write advances the pointer, and 0
        // or an error fails.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Makes a new key file (owner read and write only) and returns its key.
Key createKey(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const auto fail = [&](const QString &why) {
        return IoError(QStringLiteral("Cannot keep the password key in %1: %2").arg(QDir::toNativeSeparators(folder), why));
    };
    // mkpath makes only the parent, so that mkdir can create the folder itself with owner-only
    // rights. An existing folder is accepted with its rights left unchanged.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    if (::mkdir(nativePath(folder).constData(), S_IRWXU) != 0 && errno != EEXIST)
        throw fail(QString::fromLocal8Bit(std::strerror(errno)));

    Key key;
    if (RAND_bytes(key.bytes.data(), kKeySize) != 1)
        throw fail(QStringLiteral("no random numbers"));

    // Written beside the target and renamed over it, so a damaged key file is
    // replaced whole and a new one never exists half-written.
    const QString temp = path + QStringLiteral(".new");
    ::unlink(nativePath(temp).constData());
    const int fd = ::open(nativePath(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw fail(QString::fromLocal8Bit(std::strerror(errno)));
    const bool ok = writeAll(fd, key.bytes.data(), key.bytes.size()) && ::fsync(fd) == 0;
    // errno is saved before close, which may change it.
    const int err = errno;
    ::close(fd);
    if (!ok || ::rename(nativePath(temp).constData(), nativePath(path).constData()) != 0) {
        // When the write succeeded, errno comes from the failed rename; otherwise the saved errno
        // is used.
        const int e = ok ? errno : err;
        ::unlink(nativePath(temp).constData());
        throw fail(QString::fromLocal8Bit(std::strerror(e)));
    }
    return key;
}

} // namespace

QString passwordKeyPath()
{
    return keyFolder() + QStringLiteral("/password.key");
}

bool isProtectedPassword(QStringView stored)
{
    return stored.startsWith(QStringView(kProtectedPasswordPrefix));
}

QString protectPassword(const QString &clear)
{
    if (clear.isEmpty())
        return {};
    const QString path = passwordKeyPath();
    std::optional<Key> key = readKey(path);
    if (!key)
        key = createKey(path);

    const QByteArray plain = clear.toUtf8();
    // GCM adds no padding, so the cipher text is as long as the plain text, and the buffer holds
    // nonce, cipher text and tag laid end to end.
    QByteArray out(kNonceSize + plain.size() + kTagSize, Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    auto *cipher = nonce + kNonceSize;
    const auto fail = [] { return IoError(QStringLiteral("Cannot seal the password.")); };
    if (RAND_bytes(nonce, kNonceSize) != 1)
        throw fail();

    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int total = 0;
    // The first update, with a null output, feeds the associated text; the second encrypts the
    // password.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->bytes.data(), nonce) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(kAssociated), int(sizeof kAssociated - 1)) != 1
        || EVP_EncryptUpdate(ctx.get(), cipher, &len, reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size())) != 1)
        throw fail();
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), cipher + total, &len) != 1)
        throw fail();
    total += len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + total) != 1)
        throw fail();
    out.resize(kNonceSize + total + kTagSize);
    // Base64 is plain ASCII, so Latin-1 decoding keeps it unchanged.
    return QStringView(kProtectedPasswordPrefix).toString() + QString::fromLatin1(out.toBase64());
}

QString unprotectPassword(const QString &stored)
{
    if (!isProtectedPassword(stored))
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(
        QStringView(stored).mid(QStringView(kProtectedPasswordPrefix).size()).toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    // Base64 with an invalid character fails here. Data shorter than nonce plus tag cannot be a
    // sealed value.
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize)
        return {};
    const QByteArray &data = decoded.decoded;
    const std::optional<Key> key = readKey(passwordKeyPath());
    if (!key)
        return {};

    const auto *nonce = reinterpret_cast<const unsigned char *>(data.constData());
    const auto *cipher = nonce + kNonceSize;
    const int cipherSize = int(data.size()) - kNonceSize - kTagSize;
    // 16 spare bytes beyond the cipher length give room for the final call.
    QByteArray plain(cipherSize + 16, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    // The tag is copied into a writable array because EVP_CIPHER_CTX_ctrl takes a non-const
    // pointer.
    QByteArray tag = data.right(kTagSize);

    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->bytes.data(), nonce) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(kAssociated), int(sizeof kAssociated - 1)) != 1
        || EVP_DecryptUpdate(ctx.get(), out, &len, cipher, cipherSize) != 1)
        return {};
    int total = len;
    // The expected tag must be set before the final call, which checks it. A wrong key or changed
    // bytes fail there and give an empty text.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), out + total, &len) != 1)
        return {};
    total += len;
    plain.resize(total);
    const QString result = QString::fromUtf8(plain);
    // The clear bytes are wiped from the buffer; the returned QString still holds the text.
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    return result;
}

} // namespace qlt
