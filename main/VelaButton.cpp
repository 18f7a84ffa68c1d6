/*
 * Draws a bitmap button whose face changes with the mouse, the keyboard and the enabled state,
 * with an optional cross-fade between the normal and lit images. The state lives in m_state (0
 * resting, 2 pressed) and m_mouseInside, and Paint picks the look from them: plain, lit, darkened
 * for disabled, or pressed, placed in m_shown for paintEvent. Lit and disabled looks shift the
 * pixel bytes by a fixed amount or by a greyscale light map found beside the loaded file, and a
 * pressed face can come from a side file too. Fades run on a TFadeThread that posts frames into a
 * locked mailbox, which is drained on the GUI thread. Every change of look first stops and joins
 * the running fade.
 */
#include "main/VelaButton.h"

#include "platform/interaction.h"
#include "platform/io_error.h"
#include "platform/stored_path.h"

#include <QBuffer>
#include <QDateTime>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>

namespace {

QImage as24Bit(const QImage &image)
{
    // RGB32 gives four-byte pixels, which the loops read directly as QRgb rows.
    return image.convertToFormat(QImage::Format_RGB32);
}

// Adds delta to the blue, green and red bytes of every pixel, each kept in
// 0..255; a map's pixel value replaces amount where it is given. Subtracting
// uses a negative sign.
QImage shiftBytes(const QImage &image, int amount, const QImage &map, int sign)
{
    QImage out = as24Bit(image);
    const bool useMap = !map.isNull();
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        // The map is read one byte per pixel, so it must be an 8-bit image the size of the button;
        // usableLightMap checks both before a map gets here.
        const uchar *mapRow = useMap ? map.constScanLine(y) : nullptr;
        for (int x = 0; x < out.width(); ++x) {
            // For example, amount 40 turns the pixel (250, 100, 0) into (255, 140, 40) with sign
            // +1, and into (210, 60, 0) with sign -1.
            const int delta = sign * (useMap ? int(mapRow[x]) : amount);
            const QRgb p = row[x];
            auto shift = [delta](int byte) { return std::clamp(byte + delta, 0, 255); };
            row[x] = qRgb(shift(qRed(p)), shift(qGreen(p)), shift(qBlue(p)));
        }
    }
    return out;
}

// Bits per pixel as the file stores them; a 4-bit BMP also loads as an
// 8-bit image, so BMP headers are read directly.
int storedDepth(const QString &path, const QImage &loaded)
{
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray head = f.read(30);
        if (head.size() == 30 && head.startsWith("BM")) {
            const auto *b = reinterpret_cast<const uchar *>(head.constData());
            // The info header's size is a little-endian 32-bit value at byte 14; its value tells
            // where the bit count is kept.
            const quint32 infoSize = b[14] | (b[15] << 8) | (b[16] << 16) | (quint32(b[17]) << 24);
            if (infoSize == 12) // the old core header keeps its bit count at 24
                return b[24] | (b[25] << 8);
            // Every other info header keeps its bit count at byte 28.
            return b[28] | (b[29] << 8);
        }
    }
    return loaded.depth();
}

// An existing side file next to a picture, found ignoring letter case.
QString sideFile(const QString &picturePath, const QString &suffix)
{
    const QFileInfo info(picturePath);
    const QString name = info.fileName();
    // Names shorter than four characters give no side file. Otherwise the last four characters are
    // replaced by the suffix: "play.bmp" with "_lm.bmp" looks for "play_lm.bmp".
    if (name.size() < 4)
        return {};
    const auto resolved = qlt::resolveStoredPath(info.absolutePath(), QStringView(name).left(name.size() - 4).toString() + suffix);
    if (resolved && QFileInfo(*resolved).isFile())
        return *resolved;
    return {};
}

} // namespace

// ---------------------------------------------------------------------------

TFadeThread::TFadeThread(const QImage &from, const QImage &to, int startStep, int pauseMs, Sink sink)
    : m_from(from), m_to(to), m_startStep(startStep), m_pauseMs(pauseMs), m_sink(std::move(sink))
{
}

TFadeThread::~TFadeThread()
{
    // Terminate cuts a pause short, and the join then waits for Execute to return, so the sink is
    // not called once the members are gone.
    Terminate();
    WaitFor();
}

void TFadeThread::Start()
{
    // A second Start does nothing while a thread is still held.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Execute(); });
}

void TFadeThread::Terminate()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The flag is set under the lock so that the worker cannot miss it between checking the
        // flag and starting its wait.
        m_terminated = true;
    }
    m_wake.notify_all();
}

void TFadeThread::WaitFor()
{
    if (m_thread.joinable())
        m_thread.join();
}

int TFadeThread::FirstStep(int startStep)
{
    // Steps run from 1 to 10. A start above 10 begins at 9, so at least the frames for 9 and 10
    // are shown.
    if (startStep < 1)
        return 1;
    if (startStep > 10)
        return 9;
    return startStep;
}

QImage TFadeThread::Frame(const QImage &from, const QImage &to, int step)
{
    const QImage a = as24Bit(from);
    QImage b = as24Bit(to);
    if (b.size() != a.size())
        b = b.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage frame(a.size(), QImage::Format_RGB32);
    // Step 3 gives the target 30 % and the source 70 %: source byte 200 and target byte 100 blend
    // to (200 × 70 + 100 × 30) / 100 = 170.
    const int toShare = 10 * step;
    const int fromShare = 100 - toShare;
    auto blend = [&](int x, int y) { return (x * fromShare + y * toShare) / 100; };
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        auto *rf = reinterpret_cast<QRgb *>(frame.scanLine(y));
        for (int x = 0; x < a.width(); ++x)
            rf[x] = qRgb(blend(qRed(ra[x]), qRed(rb[x])), blend(qGreen(ra[x]), qGreen(rb[x])), blend(qBlue(ra[x]), qBlue(rb[x])));
    }
    return frame;
}

void TFadeThread::Execute()
{
    const QImage from = as24Bit(m_from);
    QImage to = as24Bit(m_to);
    if (to.size() != from.size())
        to = to.scaled(from.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int step = FirstStep(m_startStep); step <= 10; ++step) {
        // Each frame is handed out before its pause, so the first one appears at once; step 10 is
        // exactly the target image.
        m_sink(step, Frame(from, to, step));
        std::unique_lock<std::mutex> guard(m_lock);
        // After the last frame the thread ends without pausing.
        if (m_terminated || step == 10)
            break;
        // Terminate wakes the wait early; the predicate keeps a spurious wake-up from ending it.
        m_wake.wait_for(guard, std::chrono::milliseconds(m_pauseMs), [this] { return m_terminated; });
        if (m_terminated)
            break;
    }
    m_finished = true;
}

// ---------------------------------------------------------------------------

TVelaButton::TVelaButton(QWidget *parent) : QWidget(parent)
{
    resize(50, 50);
    setMouseTracking(true);
    // Tab reaches the button, a click does not take the focus from a field.
    setFocusPolicy(Qt::TabFocus);
}

TVelaButton::~TVelaButton()
{
    StopFade();
}

void TVelaButton::setBitmap(const QImage &image)
{
    StopFade();
    m_bitmap = image;
    bitmapChanged();
}

void TVelaButton::setHilightBitmap(const QImage &image)
{
    StopFade();
    m_hilightBitmap = image;
}

void TVelaButton::bitmapChanged()
{
    // Setting the bounds again lets an auto-sized button take the new bitmap's size; the look for
    // the current state is then chosen.
    SetBounds(x(), y(), width(), height());
    Paint();
    update();
}

void TVelaButton::LoadFromFile(const QString &path)
{
    // The previous bitmap's side files are forgotten even when this load throws.
    m_lightMapPath.clear();
    m_pressedImagePath.clear();
    if (!QFileInfo(path).isFile())
        throw qlt::IoError(QStringLiteral("TVelabutton cannot find file ") + path);
    QImage image;
    if (!image.load(path))
        throw qlt::IoError(QStringLiteral("Bitmap image is not valid: ") + path);
    StopFade();
    m_bitmap = image;
    // The light map and the pressed face are files beside the picture; each path stays empty when
    // no such file exists.
    m_lightMapPath = sideFile(path, QStringLiteral("_lm.bmp"));
    m_pressedImagePath = sideFile(path, QStringLiteral("2.bmp"));
    bitmapChanged();
}

void TVelaButton::SetBounds(int left, int top, int width, int height)
{
    // With auto size, the bitmap's size overrides the one asked for; without a bitmap, the asked
    // size is kept.
    if (m_autoSize && !m_bitmap.isNull()) {
        width = m_bitmap.width();
        height = m_bitmap.height();
    }
    setGeometry(left, top, width, height);
}

void TVelaButton::setAutoSize(bool on)
{
    m_autoSize = on;
    SetBounds(x(), y(), width(), height());
}

QWidget *TVelaButton::OwnerForm() const
{
    return window();
}

bool TVelaButton::formActive() const
{
    const QWidget *form = OwnerForm();
    return form && form->isActiveWindow();
}

QImage TVelaButton::usableLightMap(MapUse use)
{
    if (m_lightMapPath.isEmpty())
        return {};
    const QFileInfo info(m_lightMapPath);
    if (!info.isFile())
        return {};
    QImage map(m_lightMapPath);
    QString problem;
    // Both the stored depth and the loaded depth are checked because a 4-bit file also loads as
    // 8-bit; only a file stored as 8-bit passes.
    if (map.isNull() || storedDepth(m_lightMapPath, map) != 8 || map.depth() != 8)
        problem = use == MapUse::Lit ? QStringLiteral("Button hilight map is in wrong format, it should be 256 color greyscale")
                                     : QStringLiteral("Hilight map in wrong format, disabling it");
    else if (map.size() != m_bitmap.size())
        problem = use == MapUse::Lit ? QStringLiteral("Button hilight map size is not correct, disabling it")
                                     : QStringLiteral("Hilight map is wrong size, disabling it");
    if (problem.isEmpty())
        return map;
    // A broken map is reported once per file version, not at every look.
    const QString key = info.absoluteFilePath() + u'|' + QString::number(info.size()) + u'|'
                        + QString::number(info.lastModified().toMSecsSinceEpoch());
    // Replacing or editing the file changes its size or time, which gives a new key, so the new
    // version is reported again.
    if (!m_reportedMaps.contains(key)) {
        m_reportedMaps.insert(key);
        qlt::ui().showMessage(problem);
    }
    return {};
}

QImage TVelaButton::LitLook(const QImage &image, int amount, const QImage &map)
{
    return shiftBytes(image, amount, map, +1);
}

QImage TVelaButton::DisabledLook(const QImage &image, int amount, const QImage &map)
{
    return shiftBytes(image, amount, map, -1);
}

QImage TVelaButton::PressedLook(const QImage &image)
{
    QImage out = as24Bit(image);
    const int w = out.width();
    const int h = out.height();
    if (w == 0 || h == 0)
        return out;
    // The top-left pixel, taken before darkening, is used as the background that later fills the
    // right and bottom edges.
    const QRgb background = out.pixel(0, 0);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Every byte drops by 40 and stops at 0.
            auto darker = [](int byte) { return std::max(byte - 40, 0); };
            row[x] = qRgb(darker(qRed(row[x])), darker(qGreen(row[x])), darker(qBlue(row[x])));
        }
    }
    // The face moves one pixel right and down: (1,1)-(w-2,h-2) onto (2,2)-(w-1,h-1),
    // right and bottom exclusive, copied from the darkened face as it was.
    if (w > 3 && h > 3) {
        const QImage before = out.copy();
        for (int y = 2; y <= h - 2; ++y) {
            const auto *src = reinterpret_cast<const QRgb *>(before.constScanLine(y - 1));
            auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
            std::copy(src + 1, src + w - 2, dst + 2);
        }
    }
    // Black top and left edges, with background-coloured right and bottom edges, make the face
    // look sunken.
    const QRgb black = qRgb(0, 0, 0);
    for (int x = 0; x < w; ++x)
        out.setPixel(x, 0, black);
    for (int y = 0; y < h; ++y)
        out.setPixel(0, y, black);
    for (int x = 0; x < w; ++x)
        out.setPixel(x, h - 1, background);
    for (int y = 0; y < h; ++y)
        out.setPixel(w - 1, y, background);
    return out;
}

bool TVelaButton::MakeHilightImage()
{
    // There is no lit look while the button is disabled, while its window is inactive, with a
    // hilight amount of 0, or without a bitmap; callers then show the resting look.
    if (!isEnabled() || !formActive() || m_hilightAmount == 0 || m_bitmap.isNull())
        return false;
    // m_work holds either the lit look or the disabled look; m_workIsLit records which one, and
    // FadeToNormal reads it.
    m_work = LitLook(m_bitmap, m_hilightAmount, usableLightMap(MapUse::Lit));
    m_workIsLit = true;
    return true;
}

void TVelaButton::MakeDisabledImage()
{
    m_work = DisabledLook(m_bitmap, m_hilightAmount, usableLightMap(MapUse::Disabled));
    m_workIsLit = false;
}

void TVelaButton::DrawPressed()
{
    StopFade();
    QImage image = PressedLook(m_bitmap);
    // A readable pressed side file replaces the computed look.
    if (!m_pressedImagePath.isEmpty() && QFileInfo(m_pressedImagePath).isFile()) {
        QImage ready(m_pressedImagePath);
        if (!ready.isNull())
            image = ready;
    }
    showLook(image);
}

void TVelaButton::FadeToHilight()
{
    StopFade();
    const bool lit = MakeHilightImage();
    // With fading on, a lit look fades in only when hilighting on mouse-over is set. Without
    // fading, a lit look is shown at once. In every other case the resting look is shown.
    if (m_useFading) {
        if (lit && m_hilightOnMouseOver) {
            startFade(m_bitmap, fadeLitImage(), FadeInPauseMs, 1);
            return;
        }
    } else if (lit) {
        showLook(m_work);
        return;
    }
    showLook(restingLook());
}

void TVelaButton::FadeToNormal()
{
    StopFade();
    if (!m_useFading || !formActive() || !isEnabled()) {
        showLook(restingLook());
        return;
    }
    // Fading back from the lit look that was shown; without one there is
    // nothing to fade from but the normal image itself.
    const QImage from = m_hilightBitmap.isNull() && !m_workIsLit ? m_bitmap : fadeLitImage();
    // The fade-out starts at 11 minus the step the fade-in reached, so it takes as many frames: a
    // fade-in stopped at step 4 fades out over steps 7 to 10.
    startFade(from, m_bitmap, FadeOutPauseMs, 11 - m_fadeStep);
}

void TVelaButton::Paint()
{
    // Any state other than 0 or 2 is treated as resting.
    if (m_state != 0 && m_state != 2)
        m_state = 0;
    if (!isEnabled()) {
        showLook(restingLook());
        return;
    }
    if (m_state == 0) {
        if (m_mouseInside)
            FadeToHilight();
        else
            showLook(m_bitmap);
    } else {
        // State 2 draws the pressed face whether or not the mouse is inside.
        DrawPressed();
    }
}

QImage TVelaButton::fadeLitImage() const
{
    // Without a ready-made lit image the fade targets m_work, so MakeHilightImage must have filled
    // it beforehand.
    if (m_hilightBitmap.isNull())
        return m_work;
    // A ready-made lit image of another size is fitted to the button.
    if (m_hilightBitmap.size() != m_bitmap.size())
        return m_hilightBitmap.scaled(m_bitmap.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_hilightBitmap;
}

QImage TVelaButton::restingLook()
{
    // The disabled look is computed again at each call and overwrites m_work.
    if (isEnabled())
        return m_bitmap;
    MakeDisabledImage();
    return m_work;
}

void TVelaButton::showLook(const QImage &image)
{
    StopFade();
    // Stopping the fade first keeps a late frame from an older fade from replacing this look.
    m_shown = image;
    update();
}

void TVelaButton::startFade(const QImage &from, const QImage &to, int pauseMs, int startStep)
{
    StopFade();
    // Each fade gets a new serial; frames carrying an older serial are dropped when drained.
    const quint64 serial = ++m_fadeSerial;
    // Runs on the worker thread. The button outlives the thread: its fade is
    // always stopped and joined before it goes away.
    auto sink = [this, serial](int step, const QImage &frame) {
        {
            std::lock_guard<std::mutex> guard(m_mailLock);
            m_mail.push_back({serial, step, frame});
        }
        // The queued call runs drainFrames on the button's own thread through its event queue;
        // invoking by name requires drainFrames to be a slot or invokable.
        QMetaObject::invokeMethod(this, "drainFrames", Qt::QueuedConnection);
    };
    m_fade = std::make_unique<TFadeThread>(from, to, startStep, pauseMs, sink);
    m_fade->Start();
}

void TVelaButton::drainFrames()
{
    std::vector<FadeFrame> arrived;
    {
        std::lock_guard<std::mutex> guard(m_mailLock);
        // Swapping under the lock takes every frame posted so far; the lock is not held while the
        // frames are shown.
        arrived.swap(m_mail);
    }
    for (const FadeFrame &f : arrived) {
        if (f.serial != m_fadeSerial || !m_fade)
            continue; // a frame of a fade that has been stopped
        m_fadeStep = f.step;
        m_shown = f.image;
        update();
        if (f.step == 10) {
            // The last frame: the thread is ending on its own.
            m_fade->WaitFor();
            m_fade.reset();
        }
    }
}

void TVelaButton::StopFade()
{
    if (!m_fade)
        return;
    m_fade->Terminate();
    m_fade->WaitFor();
    m_fade.reset();
    // Raising the serial and emptying the mailbox discard frames the stopped thread has already
    // posted, including those that queued drain calls would pick up later.
    ++m_fadeSerial;
    std::lock_guard<std::mutex> guard(m_mailLock);
    m_mail.clear();
}

void TVelaButton::WriteBitmapData(QIODevice &stream) const
{
    QImageWriter writer(&stream, "bmp");
    // The bitmap is written as BMP from its RGB32 form.
    writer.write(as24Bit(m_bitmap));
}

void TVelaButton::ReadBitmapData(QIODevice &stream)
{
    QImageReader reader(&stream, "bmp");
    // A failed read gives a null image, which setBitmap stores as it is.
    setBitmap(reader.read());
}

void TVelaButton::paintEvent(QPaintEvent *)
{
    if (m_shown.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_shown);
    if (hasFocus() && width() > 8 && height() > 8) {
        // A dotted frame inside the face, light on a dark face and dark on a light one.
        const QRect mark = rect().adjusted(3, 3, -4, -4);
        // Brightness is probed at the top middle of the focus frame, clamped into the shown image,
        // which can be smaller than the widget.
        const QPoint probe(std::min(mark.center().x(), m_shown.width() - 1), std::min(mark.top(), m_shown.height() - 1));
        const bool dark = qGray(m_shown.pixel(probe)) < 128;
        QPen pen(dark ? Qt::white : Qt::black, 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(mark);
    }
}

void TVelaButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_mouseInside = true;
    FadeToHilight();
}

void TVelaButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_mouseInside = false;
    // Leaving while pressed returns to the resting state at once instead of fading out.
    if (m_state != 0) {
        m_state = 0;
        Paint();
    } else {
        FadeToNormal();
    }
}

void TVelaButton::mousePressEvent(QMouseEvent *event)
{
    emit mouseDown(event->button(), event->modifiers(), event->position().toPoint());
    if (event->button() == Qt::LeftButton && isEnabled()) {
        // Only a left press on an enabled button arms a click; the click fires on release inside
        // the button.
        m_clickArmed = true;
        m_state = 2;
        Paint();
    }
}

void TVelaButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a press, but does not click again.
    emit mouseDown(event->button(), event->modifiers(), event->position().toPoint());
    if (event->button() == Qt::LeftButton && isEnabled()) {
        m_state = 2;
        Paint();
    }
}

void TVelaButton::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMove(event->modifiers(), event->position().toPoint());
}

void TVelaButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The click is emitted before mouseUp, and only when the release point lies inside the
    // button's rectangle.
    if (event->button() == Qt::LeftButton && m_clickArmed) {
        m_clickArmed = false;
        if (rect().contains(event->position().toPoint()))
            emit clicked();
    }
    emit mouseUp(event->button(), event->modifiers(), event->position().toPoint());
    if (m_state == 2) {
        m_state = 0;
        Paint();
    }
}

void TVelaButton::keyPressEvent(QKeyEvent *event)
{
    // Keypad keys still count as plain; with any other modifier, the key goes to QWidget.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!isEnabled() || !plain) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        // Space presses the button on its first non-repeated press and clicks on release in
        // keyReleaseEvent; Return and Enter click at once without a pressed look.
        if (!event->isAutoRepeat() && !m_spaceArmed) {
            m_spaceArmed = true;
            m_state = 2;
            Paint();
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat())
            emit clicked();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TVelaButton::keyReleaseEvent(QKeyEvent *event)
{
    // A space release whose press was not armed here, or one that is an auto-repeat, is passed on.
    if (event->key() != Qt::Key_Space || event->isAutoRepeat() || !m_spaceArmed) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    m_spaceArmed = false;
    m_state = 0;
    Paint();
    emit clicked();
}

void TVelaButton::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The repaint draws the focus frame; after focus leaves, the repaint removes it.
    update();
}

void TVelaButton::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Space held while the focus leaves presses nothing.
    if (m_spaceArmed) {
        m_spaceArmed = false;
        m_state = 0;
        Paint();
    }
    update();
}

void TVelaButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Enabling or disabling redraws the face in its new look.
    if (event->type() == QEvent::EnabledChange)
        Paint();
}
