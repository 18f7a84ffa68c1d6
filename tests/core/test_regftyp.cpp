/*
 * Tests file-type registration: the registry-style key/value pairs of RegisterFileTypeValues, and
 * XdgFileTypeRegistry, which writes a shared-mime-info package, a desktop entry and a
 * mimeapps.list default under given data and config folders and then runs update-mime-database and
 * update-desktop-database. decodeExec parses an Exec value back the way desktops do, so any
 * program path can be shown to return whole. snapshot maps every file below a folder to its bytes,
 * so removal can be compared with the state before registration. The fixture gives each test a
 * temporary root and a runner that records helper calls in runs instead of running them.
 */
#include "core/regftyp.h"

#include "platform/io_error.h"
#include "settings_fixture.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <map>

using namespace qlt::test;
using qlt::XdgFileTypeRegistry;
using Pairs = std::vector<std::pair<QString, QString>>;

namespace {

// Reads an Exec value back the way desktops do: string escapes first, then
// "%%" and the field codes, then the quoting of arguments.
QStringList decodeExec(const QString &exec)
{
    // First pass, the desktop-file string escapes: \s, \n, \t and \r become their characters, and
    // any other escaped character stands for itself, so "\\" becomes "\".
    QString s;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size()) {
            const QChar n = exec[++i];
            s += n == u's' ? QChar(u' ') : n == u'n' ? QChar(u'\n') : n == u't' ? QChar(u'\t') : n == u'r' ? QChar(u'\r') : n;
        } else {
            s += exec[i];
        }
    }
    QStringList args;
    QString cur;
    bool inArg = false, quoted = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // Field codes are read before quoting, even inside quotes: "%%" yields "%", any other code
        // a <FILE> marker.
        if (c == u'%' && i + 1 < s.size()) {
            const QChar code = s[++i];
            cur += code == u'%' ? QStringLiteral("%") : QStringLiteral("<FILE>");
            inArg = true;
        } else if (quoted) {
            // Inside quotes a backslash makes the next character literal.
            if (c == u'\\' && i + 1 < s.size())
                cur += s[++i];
            else if (c == u'"')
                quoted = false;
            else
                cur += c;
        } else if (c == u'"') {
            // An opening quote starts an argument, so an empty quoted string still counts as one.
            quoted = inArg = true;
        } else if (c == u' ') {
            // An unquoted space ends the argument, and repeated spaces add no empty ones.
            if (inArg)
                args << cur;
            cur.clear();
            inArg = false;
        } else {
            cur += c;
            inArg = true;
        }
    }
    if (inArg)
        args << cur;
    return args;
}

// Every regular file below a folder with its bytes.
std::map<QString, QByteArray> snapshot(const QString &root)
{
    std::map<QString, QByteArray> files;
    // Hidden files count as well, and keys relative to the root let two snapshots compare by
    // equality.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        f.open(QIODevice::ReadOnly);
        files[QDir(root).relativeFilePath(f.fileName())] = f.readAll();
    }
    return files;
}

void put(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folders first, so files can be placed anywhere below the root.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray get(const QString &path)
{
    QFile f(path);
    // A missing file reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class XdgRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        data = root.filePath("data");
        config = root.filePath("config");
    }
    XdgFileTypeRegistry registry()
    {
        // The runner records each helper as its program and arguments joined by spaces.
        return XdgFileTypeRegistry(data, config, [this](const QString &p, const QStringList &a) { runs << p + u' ' + a.join(u' '); });
    }
    qlt::FileTypeAssociation association() const
    {
        return *fileTypeAssociation("qlt", "qltfile", "Quillotheque", "/opt/Quillo/quillotheque,0", "/opt/Quillo/quillotheque");
    }

    QTemporaryDir root;
    QString data, config;
    QStringList runs;
};

} // namespace

TEST(RegisterFileType, RegistryValuesFollowTheExtensionRules)
{
    // Expected pairs: the extension with one leading dot, the type with its description,
    // DefaultIcon only when an icon is given, and a command that quotes "%1".
    const Pairs qlt{{".qlt", "qltfile"},
                    {"qltfile", "Quillotheque"},
                    {"qltfile\\DefaultIcon", "C:\\Q\\q.exe,0"},
                    {"qltfile\\shell\\open\\command", "C:\\Q\\q.exe \"%1\""}};
    struct Case {
        const char *what, *ext, *type, *icon, *program;
        Pairs expected;
    } cases[] = {
        {"plain extension", "qlt", "qltfile", "C:\\Q\\q.exe,0", "C:\\Q\\q.exe", qlt},
        {"with a dot", ".qlt", "qltfile", "C:\\Q\\q.exe,0", "C:\\Q\\q.exe", qlt},
        {"two dots", "..qlt", "qltfile", "C:\\Q\\q.exe,0", "C:\\Q\\q.exe", qlt},
        {"no icon", ".qlt", "qltfile", "", "/usr/bin/q",
         {{".qlt", "qltfile"}, {"qltfile", "Quillotheque"}, {"qltfile\\shell\\open\\command", "/usr/bin/q \"%1\""}}},
        {"no file type", "qlt", "", "", "q",
         {{".qlt", "qlt_auto_file"}, {"qlt_auto_file", "Quillotheque"}, {"qlt_auto_file\\shell\\open\\command", "q \"%1\""}}},
        {"dots inside", "q.l.t", "t", "", "q", {{".qlt", "t"}, {"t", "Quillotheque"}, {"t\\shell\\open\\command", "q \"%1\""}}},
        {"no program", ".qlt", "qltfile", "i", "", {}},
        {"only dots", "..", "qltfile", "i", "q", {}},
    };
    // The cases expect extra dots removed ("q.l.t" gives ".qlt"), "<extension>_auto_file" for an
    // empty type, and no pairs at all for an empty program or an extension of only dots.
    for (const Case &c : cases)
        EXPECT_EQ(RegisterFileTypeValues(c.ext, c.type, "Quillotheque", c.icon, c.program), c.expected) << c.what;
}

TEST(RegisterFileType, ExecLineBringsAnyPathToTheProgramWhole)
{
    EXPECT_EQ(XdgFileTypeRegistry::execLine("/usr/bin/quillotheque"), "\"/usr/bin/quillotheque\" %f");
    EXPECT_EQ(XdgFileTypeRegistry::execLine("/a b/x\"y$z`w\\v%u"), "\"/a b/x\\\\\"y\\\\$z\\\\`w\\\\\\\\v%%u\" %f");
    for (const QString path : {"/opt/My Apps/quillotheque", "/o/\"quoted\"/q", "/o/$HOME/`id`/q", "/o/back\\slash/q",
                               "/o/100%/%f/q", "/o/';rm -rf ~;'/q", "/o/ä€/q", "/o/trailing /q "}) {
        const QString exec = XdgFileTypeRegistry::execLine(path);
        EXPECT_EQ(decodeExec(exec), QStringList({path, "<FILE>"})) << exec.toStdString();
    }
    // Paths holding a newline or a tab are expected to throw IoError rather than produce an Exec
    // line.
    EXPECT_THROW(XdgFileTypeRegistry::execLine("/o/new\nline"), qlt::IoError);
    EXPECT_THROW(XdgFileTypeRegistry::execLine(QString("/o/tab\tq")), qlt::IoError);
}

TEST(RegisterFileType, MimeappsDefaultIsAddedAndTakenAwayExactly)
{
    const QString mime = "application/x-qltfile";
    const QString ours = "quillotheque-qltfile.desktop";
    struct Case {
        const char *what, *before, *with;
    } cases[] = {
        {"no file", "", "[Default Applications]\napplication/x-qltfile=quillotheque-qltfile.desktop;\n"},
        {"other sections and defaults",
         "[Added Associations]\ntext/plain=ed.desktop;\n\n[Default Applications]\n# mine\ntext/html=web.desktop;\n\n[Other]\nx=y\n",
         "[Added Associations]\ntext/plain=ed.desktop;\n\n[Default Applications]\n# mine\ntext/html=web.desktop;\n"
         "application/x-qltfile=quillotheque-qltfile.desktop;\n\n[Other]\nx=y\n"},
        {"another program was the default",
         "[Default Applications]\napplication/x-qltfile=other.desktop;\n",
         "[Default Applications]\napplication/x-qltfile=quillotheque-qltfile.desktop;other.desktop;\n"},
        {"registered twice", "[Default Applications]\napplication/x-qltfile=quillotheque-qltfile.desktop;\n",
         "[Default Applications]\napplication/x-qltfile=quillotheque-qltfile.desktop;\n"},
    };
    for (const Case &c : cases) {
        // withDefault puts our entry first in the Default Applications list, creating the section
        // when there is none and keeping every other line.
        const QString with = XdgFileTypeRegistry::withDefault(c.before, mime, ours);
        EXPECT_EQ(with, c.with) << c.what;
        // When the entry was already ours, withoutDefault drops the whole line and the section it
        // leaves empty, giving an empty text instead of the input.
        const QString expectedAfter = QString(c.what) == QLatin1String("registered twice") ? QString() : QString(c.before);
        EXPECT_EQ(XdgFileTypeRegistry::withoutDefault(with, mime, ours), expectedAfter) << c.what;
    }
    // A default the user changed since is not ours to take away.
    const QString changed = "[Default Applications]\napplication/x-qltfile=other.desktop;\n";
    EXPECT_EQ(XdgFileTypeRegistry::withoutDefault(changed, mime, ours), changed);
}

TEST_F(XdgRegistryTest, WritesThePackageTheEntryAndTheDefault)
{
    registry().add(association());

    const QByteArray xml = get(data + "/mime/packages/quillotheque-qltfile.xml");
    EXPECT_TRUE(xml.contains("<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<mime-type type=\"application/x-qltfile\">"));
    EXPECT_TRUE(xml.contains("<comment>Quillotheque</comment>"));
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.qlt\"/>"));

    EXPECT_EQ(get(data + "/applications/quillotheque-qltfile.desktop"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Version=1.0\n"
              "Name=Quillotheque\n"
              "Exec=\"/opt/Quillo/quillotheque\" %f\n"
              "MimeType=application/x-qltfile;\n"
              "NoDisplay=true\n"
              "Terminal=false\n");
    EXPECT_EQ(get(config + "/mimeapps.list"), "[Default Applications]\napplication/x-qltfile=quillotheque-qltfile.desktop;\n");
    // Both helpers run once each, the mime one before the desktop one, each given its folder.
    EXPECT_EQ(runs, QStringList({"update-mime-database " + data + "/mime", "update-desktop-database " + data + "/applications"}));

    // Names with odd characters stay plain file and type names; the XML is escaped.
    const auto odd = *fileTypeAssociation(".q<t", "My Type/&", "A & B <x>", "", "/q");
    registry().add(odd);
    // The type becomes the file name lowercased, with the space, slash and ampersand each turned
    // into "-".
    EXPECT_TRUE(QFile::exists(data + "/applications/quillotheque-my-type--.desktop"));
    const QByteArray oddXml = get(data + "/mime/packages/quillotheque-my-type--.xml");
    EXPECT_TRUE(oddXml.contains("<comment>A &amp; B &lt;x&gt;</comment>")) << oddXml.toStdString();
    EXPECT_TRUE(oddXml.contains("<glob pattern=\"*.q&lt;t\"/>"));
}

TEST_F(XdgRegistryTest, IconIsAThemeNameOrAPictureFile)
{
    const QString png = root.filePath("icon.png");
    put(png, "png");
    struct Case {
        QString icon;
        // "a,3" drops the index after the comma; a bare name becomes a theme icon; an existing
        // picture file gives its path; the program file, a missing file or no icon gives no Icon
        // line.
        QString line; // empty for none
    } cases[] = {
        {"/opt/Quillo/quillotheque,0", ""}, // the program file is no picture
        {"quillotheque", "Icon=quillotheque\n"},
        {png + ",3", "Icon=" + png + "\n"},
        {root.filePath("missing.png"), ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        auto a = association();
        a.icon = c.icon;
        const QString entry = QString::fromUtf8(XdgFileTypeRegistry::desktopEntry(a));
        if (c.line.isEmpty())
            EXPECT_FALSE(entry.contains("Icon=")) << c.icon.toStdString();
        else
            EXPECT_TRUE(entry.contains(c.line)) << c.icon.toStdString() << entry.toStdString();
    }
}

TEST_F(XdgRegistryTest, RemovalLeavesExactlyWhatWasThereBefore)
{
    put(data + "/applications/other.desktop", "[Desktop Entry]\nName=Other\n");
    put(data + "/mime/packages/other.xml", "<mime-info/>");
    put(config + "/mimeapps.list", "[Default Applications]\ntext/plain=other.desktop;\n");
    // The registry's own files are added beside files that are not ours, which must survive
    // untouched.
    const auto before = snapshot(root.path());

    registry().add(association());
    EXPECT_NE(snapshot(root.path()), before);
    runs.clear();
    registry().remove("qltfile");
    EXPECT_EQ(snapshot(root.path()), before);
    // Removal runs both helpers again.
    EXPECT_EQ(runs.size(), 2);

    // With nothing else there, nothing of ours is left at all.
    QDir(data).removeRecursively();
    QDir(config).removeRecursively();
    registry().add(association());
    registry().remove("qltfile");
    // Only files are counted, so folders left empty do not show here.
    EXPECT_TRUE(snapshot(root.path()).empty());
    registry().remove("qltfile"); // removing again is harmless
}

TEST_F(XdgRegistryTest, ABadProgramPathWritesNothing)
{
    auto a = association();
    a.program = "/opt/new\nline";
    // The bad path must throw before any file is written or any helper runs.
    EXPECT_THROW(registry().add(a), qlt::IoError);
    EXPECT_TRUE(snapshot(root.path()).empty());
    EXPECT_TRUE(runs.isEmpty());
}

TEST_F(XdgRegistryTest, RegisterFileTypeUsesTheUsersXdgFolders)
{
    ScopedEnv dataEnv("XDG_DATA_HOME", QFile::encodeName(data));
    ScopedEnv configEnv("XDG_CONFIG_HOME", QFile::encodeName(config));
    // Empty folder arguments make the registry read XDG_DATA_HOME and XDG_CONFIG_HOME, which
    // ScopedEnv sets for this test and restores afterwards.
    XdgFileTypeRegistry fromEnvironment({}, {}, [this](const QString &p, const QStringList &) { runs << p; });
    qlt::setFileTypeRegistry(&fromEnvironment);

    // With no program nothing is written at all.
    RegisterFileType("qlt", "qltfile", "Quillotheque", "", "");
    EXPECT_TRUE(snapshot(root.path()).empty()); // no program: nothing at all
    RegisterFileType("qlt", "qltfile", "Quillotheque", "/opt/q,0", "/opt/q");
    EXPECT_EQ(get(data + "/applications/quillotheque-qltfile.desktop").contains("Exec=\"/opt/q\" %f\n"), true);
    EXPECT_TRUE(QFile::exists(data + "/mime/packages/quillotheque-qltfile.xml"));
    EXPECT_TRUE(QFile::exists(config + "/mimeapps.list"));
    // The extension here carries its dot, and removal still finds everything written.
    UnregisterFileType(".qlt", "qltfile");
    EXPECT_TRUE(snapshot(root.path()).empty());
    // The installed registry points at this local object, so it is cleared before the object goes
    // out of scope.
    qlt::setFileTypeRegistry(nullptr);
}

TEST_F(XdgRegistryTest, TheRealMimeDatabaseLearnsAndForgetsTheType)
{
    if (QStandardPaths::findExecutable("update-mime-database").isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    // The system registry: the user's folders and the installed helpers
    // (a helper that is missing is skipped).
    ScopedEnv dataEnv("XDG_DATA_HOME", QFile::encodeName(data));
    ScopedEnv configEnv("XDG_CONFIG_HOME", QFile::encodeName(config));
    // This registry runs the real helpers; update-mime-database builds the x-qltfile.xml entry
    // from the package.
    XdgFileTypeRegistry real;
    real.add(association());
    EXPECT_TRUE(QFile::exists(data + "/mime/application/x-qltfile.xml"));
    real.remove("qltfile");
    EXPECT_FALSE(QFile::exists(data + "/mime/application/x-qltfile.xml"));
    EXPECT_FALSE(QFile::exists(data + "/mime/packages/quillotheque-qltfile.xml"));
    EXPECT_FALSE(QFile::exists(data + "/applications/quillotheque-qltfile.desktop"));
    // mimeapps.list held only our default, so removal takes the file away too.
    EXPECT_FALSE(QFile::exists(config + "/mimeapps.list"));
}
