#include "ui/widgets/Toast.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {
// The tip's ramps: a tenth of a second each, at the start of the fade-in and at the end of the
// one-second fade-out.
constexpr int ToastFadeMs = 100;
constexpr int ToastFadeOutMs = 1000;

// The application's shown main window, found among the top-level widgets so that no
// one has to register it (the program has one).
QWidget *shownMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(widget) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// The space kept between two tips shown at the same time.
constexpr int ToastGapPx = 6;

// Every tip still shown: a new one takes a place none of them covers.
QList<QPointer<Toast>> &shownToasts()
{
    static QList<QPointer<Toast>> toasts;
    return toasts;
}

// The space a tip keeps from the edges of its screen.
constexpr int ToastScreenMarginPx = 20;

// The available part of the screen holding the centre of `reference` (the primary one where none does).
QRect availableRoom(const QRect &reference)
{
    QScreen *screen = QGuiApplication::screenAt(reference.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect referenceGeometry(QWidget *parent)
{
    QWidget *reference = parent;
    if (!reference)
        reference = shownMainWindow();
    if (!reference)
        reference = QApplication::activeWindow();
    if (reference)
        return reference->geometry();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->geometry();
    return QRect();
}
}

Toast::Toast(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName("ToastClass");
    resize(211, 70);
    setWindowTitle(QCoreApplication::translate("ToastClass", "Form"));
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *layout = new QGridLayout(this);
    layout->setObjectName("gridLayout");
    textLabel = new QLabel(this);
    textLabel->setObjectName("label");
    textLabel->setMinimumSize(QSize(0, 52));
    textLabel->setMaximumSize(QSize(16777215, 52));
    textLabel->setCursor(QCursor(Qt::UpArrowCursor));
    textLabel->setLayoutDirection(Qt::LeftToRight);
    textLabel->setAlignment(Qt::AlignCenter);
    textLabel->setText(QCoreApplication::translate("ToastClass", "TextLabel"));
    textLabel->setStyleSheet("background-color: rgba(0,0,0,0.80);\n"
                             "border-radius: 26px;\n"
                             "color: #FFFFFF;\n"
                             "font-family: microsoft yahei;\n"
                             "font-size: 16px;\n"
                             "padding-left:25px;\n"
                             "padding-right:25px;");
    layout->addWidget(textLabel, 0, 0, 1, 1);
}

QPoint Toast::popupPosition(const QRect &reference, const QSize &popupSize)
{
    // Integer arithmetic truncating toward zero, as the layout expects.
    return QPoint(reference.left() + (reference.width() - popupSize.width()) / 2,
                  reference.top() + (reference.height() * 6) / 10);
}

QPoint Toast::freePlace(const QRect &reference, const QPoint &preferred, const QSize &popupSize,
                        const QList<QRect> &taken)
{
    auto covered = [&](const QRect &place) {
        for (const QRect &other : taken) {
            if (other.intersects(place))
                return &other;
        }
        return static_cast<const QRect *>(nullptr);
    };
    // Downwards from the usual place while there is room below it, else upwards.
    QRect place(preferred, popupSize);
    while (const QRect *other = covered(place))
        place.moveTop(other->bottom() + 1 + ToastGapPx);
    if (place.bottom() <= reference.bottom() || taken.isEmpty())
        return place.topLeft();
    place.moveTopLeft(preferred);
    while (const QRect *other = covered(place))
        place.moveBottom(other->top() - 1 - ToastGapPx);
    return place.topLeft();
}

QPoint Toast::clearOf(const QRect &tip, const QRect &dialog, const QRect &reference)
{
    if (!tip.intersects(dialog))
        return tip.topLeft();
    constexpr int Gap = 8;
    const int below = dialog.bottom() + 1 + Gap;
    if (below + tip.height() <= reference.bottom() + 1)
        return QPoint(tip.left(), below);
    const int above = dialog.top() - Gap - tip.height();
    if (above >= reference.top())
        return QPoint(tip.left(), above);
    // No room above or below: beside the dialog, on the side with more room.
    const int leftRoom = dialog.left() - reference.left();
    const int rightRoom = reference.right() - dialog.right();
    if (rightRoom >= leftRoom)
        return QPoint(dialog.right() + 1 + Gap, tip.top());
    return QPoint(dialog.left() - Gap - tip.width(), tip.top());
}

void Toast::moveClearOfDialogs()
{
    const QRect reference = referenceGeometry(parentWidget());
    QRect tip(pos(), size());
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget == this || !widget->isVisible() || !widget->isModal() || qobject_cast<Toast *>(widget))
            continue;
        tip.moveTopLeft(clearOf(tip, widget->frameGeometry(), reference));
    }
    if (tip.topLeft() != pos())
        move(tip.topLeft());
}

bool Toast::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && widget != this && qobject_cast<QDialog *>(widget))
            // The dialog is placed when it shows: look once it has its place.
            QTimer::singleShot(0, this, [this] { moveClearOfDialogs(); });
    }
    return false;
}

int Toast::holdTime(int ms)
{
    return ms < 1 ? 500 : ms;
}

void Toast::showTip(const QString &text, int ms, QWidget *parent)
{
    auto *toast = new Toast(parent);
    toast->setWindowFlags(toast->windowFlags() | Qt::WindowStaysOnTopHint);
    toast->textLabel->setText(text);
    toast->adjustSize();
    // A long text breaks into lines rather than running past the screen: the pill is no wider
    // than the screen it is shown on (less a margin) and grows in height for its lines instead.
    const QRect screenRoom = availableRoom(referenceGeometry(parent));
    const int widest = screenRoom.width() - 2 * ToastScreenMarginPx;
    if (widest > 0 && toast->width() > widest) {
        const int around = toast->width() - toast->textLabel->width();
        toast->textLabel->setWordWrap(true);
        toast->textLabel->setMaximumHeight(QWIDGETSIZE_MAX);
        toast->textLabel->setFixedWidth(widest - around);
        toast->textLabel->setMinimumHeight(std::max(52, toast->textLabel->heightForWidth(widest - around)));
        toast->adjustSize();
    }
    // Tips raised together are stacked, so each is readable for its whole time.
    QList<QRect> taken;
    QList<QPointer<Toast>> &shown = shownToasts();
    shown.removeAll(QPointer<Toast>());
    for (const QPointer<Toast> &other : shown) {
        if (other->isVisible())
            taken << other->frameGeometry();
    }
    const QRect reference = referenceGeometry(parent);
    toast->move(freePlace(reference, popupPosition(reference, toast->size()), toast->size(), taken));
    shown << toast;
    toast->moveClearOfDialogs();
    qApp->installEventFilter(toast);

    // Transparent to opaque over the first tenth of the second. Only the ramps are animated: an
    // animation held at full opacity would wake the GUI thread at the screen's rate for nothing.
    auto *fadeIn = new QPropertyAnimation(toast, "windowOpacity", toast);
    fadeIn->setDuration(ToastFadeMs);
    fadeIn->setStartValue(0);
    fadeIn->setEndValue(1);
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
    toast->show();

    toast->holdMs = holdTime(ms);
    // The one-second fade-out after the hold stays opaque for nine tenths of it, then ramps down.
    QTimer::singleShot(toast->holdMs + ToastFadeOutMs - ToastFadeMs, toast, [toast] { toast->startFadeOut(); });
}

void Toast::startFadeOut()
{
    // Opaque to gone over the last tenth of the fade-out's second.
    auto *fadeOut = new QPropertyAnimation(this, "windowOpacity", this);
    fadeOut->setDuration(ToastFadeMs);
    fadeOut->setStartValue(1);
    fadeOut->setEndValue(0);
    connect(fadeOut, &QPropertyAnimation::finished, this, [this] {
        close();
        deleteLater();
    });
    fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
}

void Toast::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 0));
    painter.drawRect(rect());
}
