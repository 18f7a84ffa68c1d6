/*
 * Builds the first-start dialog by hand and centres it on its screen each time it is shown. The
 * constructor places every widget at a fixed position within a width of kLeveys. FormCreate then
 * fills the language box from the entries of the program's data/lang folder through lisaa_kieli,
 * and the constructor sets the edit text only after that. After the dialog closes, the caller
 * reads the checkboxes and calls valittu_kieli.
 */
#include "app/first_time_startup_code.h"

#include "platform/ansi_case.h"
#include "platform/program_home.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

Tfirst_time_startup_form::Tfirst_time_startup_form(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("first_time_startup_form"));
    setWindowTitle(QStringLiteral("Welcome to quillotheque, select your language ..."));
    setFixedSize(kLeveys, 196);

    Label2 = new QLabel(QStringLiteral("Language:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(16, 18, 80, 21);
    languages = new QComboBox(this);
    languages->setObjectName(QStringLiteral("languages"));
    // The box is editable with no completer and NoInsert, so a typed name is never added as an
    // item. valittu_kieli matches typed text against the list afterwards.
    languages->setEditable(true);
    languages->setCompleter(nullptr);
    languages->setInsertPolicy(QComboBox::NoInsert);
    languages->setGeometry(104, 18, kLeveys - 120, 23);
    Bevel2 = new QFrame(this);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameShape(QFrame::HLine);
    Bevel2->setFrameShadow(QFrame::Sunken);
    Bevel2->setGeometry(16, 52, kLeveys - 32, 4);
    register_qlt = new QCheckBox(QStringLiteral("Associate .qlt to quillotheque (recommended)"), this);
    register_qlt->setObjectName(QStringLiteral("register_qlt"));
    register_qlt->setChecked(true);
    register_qlt->setGeometry(16, 64, 328, 20);
    open_example = new QCheckBox(QStringLiteral("Open example database"), this);
    open_example->setObjectName(QStringLiteral("open_example"));
    open_example->setChecked(true);
    open_example->setGeometry(16, 88, 328, 20);
    CheckBox1 = new QCheckBox(QStringLiteral("Apply language default settings"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    CheckBox1->setEnabled(false);
    CheckBox1->setToolTip(QStringLiteral("Not implemented yet"));
    CheckBox1->setGeometry(16, 112, 328, 20);
    Button1 = new QPushButton(QStringLiteral("Continue  >>"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(kLeveys - 128, 152, 112, 28);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { done(1); });

    FormCreate();
    // This must come after FormCreate, whose clear() would empty the edit text. The lower-case
    // spelling need not match an item, because valittu_kieli resolves the case.
    languages->setEditText(QStringLiteral("english"));
}

void Tfirst_time_startup_form::FormCreate()
{
    languages->clear();
    // Every entry of the language folder, as the folder listing gives them.
    const QDir dir(qlt::homePath(QStringLiteral("data/lang")));
    // AllEntries also lists "." and "..", which lisaa_kieli skips. The entries come sorted by
    // name.
    const QStringList entries = dir.entryList({QStringLiteral("*")}, QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : entries)
        lisaa_kieli(name);
}

void Tfirst_time_startup_form::lisaa_kieli(const QString &name)
{
    if (name == u"." || name == u"..")
        return;
    // Only the part before the first dot is kept, so "English.lang" gives "English".
    const qsizetype dot = name.indexOf(u'.');
    languages->addItem(dot < 0 ? QString() : name.left(dot));
}

QString Tfirst_time_startup_form::valittu_kieli() const
{
    const QString teksti = languages->currentText().trimmed();
    // The first item whose lower-cased text equals the trimmed input wins. For example, " ENGLISH
    // " returns "English" when that item is listed, while a name not in the list comes back as
    // typed.
    for (int i = 0; i < languages->count(); ++i)
        if (qlt::ansiLowerCase(languages->itemText(i)) == qlt::ansiLowerCase(teksti))
            return languages->itemText(i);
    return teksti;
}

void Tfirst_time_startup_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // screen() can be null, in which case the window is not moved. For an available area of
    // 1920×1040 at the origin (centre 959,519) and this 440×196 dialog (centre 219,97), the window
    // moves to 740,422.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}
