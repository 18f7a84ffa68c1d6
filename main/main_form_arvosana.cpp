// The rating strip of the main window: drawn from the skin's two pictures and
// set by clicking or dragging along it.
#include "main/main_form_arvosana.h"

#include "core/asetukset_form_code.h"
#include "core/kuvatiedosto.h"
#include "main/main_form_code.h"
#include "main/ulkoasu.h"
#include "platform/delphi.h"
#include "platform/interaction.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <algorithm>

// Whatever parseInt cannot read counts as 0 and the result is clamped, so "12" gives 10, "-3"
// gives 0 and "abc" gives 0.
int arvosanan_arvo(const QString &teksti)
{
    return std::clamp(qlt::parseInt(teksti).value_or(0), 0, 10);
}

int arvosanan_sarake(int arvosana)
{
    // Indexed by rating. For rating 3 the column is 34: koosta_arvosana takes pixels 0..33 from
    // Rating_empty and pixels 34 onward from Rating_full.
    static constexpr int sarakkeet[11] = {0, 12, 25, 34, 47, 57, 69, 78, 91, 101, 113};
    // The clamp keeps the index inside the table for any rating passed in.
    return sarakkeet[std::clamp(arvosana, 0, 10)];
}

int arvosana_kohdasta(int x)
{
    // The last x of each rating 0..9; from 103 on it is 10.
    static constexpr int ylarajat[10] = {5, 12, 25, 34, 47, 57, 69, 78, 91, 102};
    // The first upper bound at or beyond x wins. For x = 30 the bounds 5, 12 and 25 are passed and
    // 34 matches, so the rating is 3. Any negative x gives 0.
    for (int r = 0; r < 10; ++r)
        if (x <= ylarajat[r])
            return r;
    return 10;
}

QImage koosta_arvosana(const QImage &tyhja, const QImage &taysi, int sarake)
{
    // Both pictures are converted to one 3-byte-per-pixel format, so the byte offsets alku*3 and
    // leveys*3 mean the same pixels in both scanlines.
    QImage tulos = tyhja.convertToFormat(QImage::Format_RGB888);
    const QImage oikea = taysi.convertToFormat(QImage::Format_RGB888);
    const int leveys = std::min(tulos.width(), oikea.width());
    const int korkeus = std::min(tulos.height(), oikea.height());
    // Clamping to 0..leveys keeps the copy range from running backwards. A column past the common
    // width copies nothing and leaves the whole strip as Rating_empty.
    const int alku = std::clamp(sarake, 0, std::max(leveys, 0));
    for (int y = 0; y < korkeus; ++y) {
        uchar *kohde = tulos.scanLine(y);
        const uchar *lahde = oikea.constScanLine(y);
        // Only the area both pictures cover is copied. Rows or columns beyond the smaller picture
        // keep Rating_empty.
        std::copy(lahde + alku * 3, lahde + leveys * 3, kohde + alku * 3);
    }
    return tulos;
}

namespace {

class TArvosanaSuodin : public QObject {
public:
    explicit TArvosanaSuodin(TMain_form *f) : QObject(f), f(f) {}

    bool eventFilter(QObject *o, QEvent *e) override
    {
        // While the window is being destroyed its parts are no longer a main window.
        if (!qobject_cast<TMain_form *>(static_cast<QObject *>(f)) || o != f->arvosana_kuva)
            return false;
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseMove)
            return false;
        auto *me = static_cast<QMouseEvent *>(e);
        const int x = int(me->position().x());
        if (e->type() == QEvent::MouseButtonPress)
            qlt::guarded([&] { f->arvosana_kuvaMouseDown(me->buttons(), me->modifiers(), x); });
        else
            qlt::guarded([&] { f->arvosana_kuvaMouseMove(me->buttons(), me->modifiers(), x); });
        // False is returned even after handling, so the label still gets the press or move for its
        // own processing.
        return false;
    }

private:
    TMain_form *f;
};

} // namespace

void TMain_form::kytke_arvosana()
{
    // The filter's parent is the form, so it is deleted with the form.
    arvosana_kuva->installEventFilter(new TArvosanaSuodin(this));
    arvosana_kuva->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Other code, such as updatefields, redraws the strip through this hook without knowing this
    // file.
    koukut.piirra_arvosana = [this] { piirra_arvosana(); };
}

void TMain_form::piirra_arvosana()
{
    const TAsetukset &a = asetukset_form().asetukset;
    if (!isVisible() || a.Rating_empty.isEmpty() || a.Rating_full.isEmpty())
        return;
    // A current card outside 1..count-1 draws as rating 0.
    const int arvo = nykyinen_kortti >= 1 && nykyinen_kortti < korttilista.count()
                         ? arvosanan_arvo(korttilista[nykyinen_kortti].arvosana)
                         : 0;
    const QString skin = asetukset_form().button_dir.value();
    QImage kuvat[2];
    const QString nimet[2] = {a.Rating_empty, a.Rating_full};
    for (int i = 0; i < 2; ++i) {
        const QString polku = skin_polku(skin, nimet[i]);
        kuvat[i] = polku.isEmpty() ? QImage() : lue_kuvatiedosto(polku);
        if (kuvat[i].isNull()) {
            // Reported once per file; the strip keeps what it shows.
            const QString tunnus = polku.isEmpty() ? nimet[i] : polku;
            if (!m_arvosanavirheet.contains(tunnus)) {
                m_arvosanavirheet << tunnus;
                qlt::errorBox(QStringLiteral("Cannot open file \"") + tunnus + QStringLiteral("\"."));
            }
            return;
        }
    }
    arvosana_kuva->setPixmap(QPixmap::fromImage(koosta_arvosana(kuvat[0], kuvat[1], arvosanan_sarake(arvo))));
}

void TMain_form::arvosana_kuvaMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x)
{
    // A press is treated as a move, so one click at x sets the rating at once.
    arvosana_kuvaMouseMove(buttons, shift, x);
}

void TMain_form::arvosana_kuvaMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x)
{
    // The left button must be the only button held and no modifier pressed. Otherwise the drag is
    // ignored.
    if (buttons != Qt::LeftButton || shift != Qt::NoModifier)
        return;
    if (nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return;
    TKortti &k = korttilista[nykyinen_kortti];
    const QString uusi = QString::number(arvosana_kohdasta(x));
    // Only a changed rating marks the collection modified. The strip is redrawn either way.
    if (uusi != k.arvosana) {
        k.arvosana = uusi;
        korttilista.muutettu = true;
    }
    piirra_arvosana();
}
